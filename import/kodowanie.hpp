#pragma once
// The text of a data file as UTF-8, whatever it was written in, and the places messages point to.

#include <cstddef>
#include <string>
#include <string_view>

namespace zmowy {

/// A file's text in UTF-8: `Tekst` views either the input itself (UTF-8, its BOM cut off) or `Bufor`
/// (decoded from Windows-1250 or UTF-16).
struct TekstPliku {
    std::string_view Tekst;
    std::string Bufor;
    /// "UTF-8", "UTF-8 (BOM)", "UTF-16 LE (BOM)", "UTF-16 BE (BOM)" or "Windows-1250".
    std::string Kodowanie;
    /// Why the file was read as Windows-1250 (the first line that is not UTF-8); empty otherwise.
    std::string Uwaga;
};

/// UTF-16 (little or big endian) when a BOM says so, as a spreadsheet's "Unicode text" is saved; else
/// UTF-8 when the bytes are valid UTF-8 (a BOM says so, and then they must be), else Windows-1250 when
/// they are valid in it; otherwise a BladWczytywania naming the line of the first byte valid in neither.
/// A zero byte is refused in UTF-8 and Windows-1250 (a binary or UTF-16 file without a BOM).
TekstPliku Dekoduj(std::string_view dane, const std::string& nazwa);

/// The UTF-8 text of one Windows-1250 byte; empty for the five bytes the code page leaves undefined.
std::string_view Znak1250(unsigned char bajt);

/// Physical line (from 1) of byte `pozycja`: "\n", "\r\n" and a lone "\r" each end a line.
std::size_t NumerWiersza(std::string_view tekst, std::size_t pozycja);

/// Counts lines forward through one text, for positions that only grow: the whole text is counted once.
class LicznikWierszy {
public:
    explicit LicznikWierszy(std::string_view tekst) : tekst_(tekst) {}
    std::size_t Wiersz(std::size_t pozycja);

private:
    std::string_view tekst_;
    std::size_t pozycja_ = 0;
    std::size_t wiersz_ = 1;
};

/// "Plik „nazwa”, wiersz N: " (without the line when `wiersz` is 0), the start of every message.
std::string Miejsce(const std::string& nazwa, std::size_t wiersz);

/// A value quoted for a message: „…”, cut to at most 40 bytes on a character boundary.
std::string Cytat(std::string_view wartosc);

/// A count as Polish text, thousands set apart by spaces: "10 000 000".
std::string TekstLiczby(unsigned long long n);

} // namespace zmowy
