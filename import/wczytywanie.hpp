#pragma once
// Readers of the analyst's files: long and matrix CSV/TSV and OCDS JSON, into one TabelaOfert.
//
// Everything is read from one buffer in memory and nothing is returned from a half-read file: a row the
// reader cannot read, a byte sequence valid in neither encoding, or a limit passed is a
// BladWczytywania naming the file, the physical line and what is wrong.

#include "import/tabela_ofert.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zmowy {

/// Largest file read, in bytes; a bigger one is refused before it is read.
inline constexpr std::uint64_t kMaksRozmiarPliku = std::uint64_t{1} << 30;
/// Bid rows (matrix: cells present; OCDS: bidder-area pairs), counted before folding.
inline constexpr std::uint64_t kMaksOfert = 10'000'000;
/// Distinct bidders.
inline constexpr std::size_t kMaksOferentow = 1'000'000;
/// Distinct areas.
inline constexpr std::size_t kMaksObszarow = 1'000'000;
/// One field (a CSV cell, an OCDS name, id or code), in bytes of UTF-8 before trimming.
inline constexpr std::size_t kMaksDlugoscPola = 4096;
/// Nesting of JSON objects and arrays; a standard OCDS release nests less than 10 deep.
inline constexpr int kMaksGlebokoscJson = 64;

enum class FormatDanych { Wykryj, Dlugi, Macierz, Ocds };
/// The area of an OCDS bid: --area-key lot | region | cpv.
enum class KluczObszaru { Czesc, Region, Cpv };

struct OpcjeWczytywania {
    FormatDanych Format = FormatDanych::Wykryj;
    KluczObszaru Klucz = KluczObszaru::Czesc;
    /// 0: the whole CPV code as written; N in 1..8: its first N digits (--cpv-digits N).
    int CyfryCpv = 0;
    /// OCDS (--bid-status): the bid statuses counted, comma-separated, "all" for every one; empty: every
    /// bid made (the invited and the withdrawn left out). A bid without a status is always counted.
    std::string StatusyOfert;
    /// OCDS (--merge-by name): bidders told apart by name alone, not by legal identifier or party id.
    bool ScalajPoNazwie = false;
    /// OCDS (--encoding): the encoding of a JSON file that is not UTF-8; empty: UTF-8 alone is read.
    std::string Kodowanie;
};

/// A file that cannot be read: the Polish message names the file, the line (where there is one) and what
/// is wrong. Also a refused option value.
class BladWczytywania : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Reads a whole file (binary) and parses it; the name shown in messages is the path's file name. A file
/// above kMaksRozmiarPliku is refused without being read.
TabelaOfert WczytajPlik(const std::filesystem::path& sciezka, const OpcjeWczytywania& opcje = {});

/// Parses bytes already in memory; `nazwa` is the file name shown in messages. Reads nothing outside
/// `dane`.
TabelaOfert WczytajDane(std::string_view dane, const std::string& nazwa, const OpcjeWczytywania& opcje = {});

/// "long", "matrix" or "ocds"; anything else is a BladWczytywania listing the allowed values.
FormatDanych CzytajFormatDanych(std::string_view tekst);

/// "lot", "region" or "cpv"; anything else is a BladWczytywania listing the allowed values.
KluczObszaru CzytajKluczObszaru(std::string_view tekst);

/// Refuses (BladWczytywania naming the field and its range) a CyfryCpv outside 0..8.
void SprawdzOpcje(const OpcjeWczytywania& opcje);

} // namespace zmowy
