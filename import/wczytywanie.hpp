#pragma once
// Readers of the analyst's files: long and matrix CSV/TSV and OCDS JSON, into one TabelaOfert.
//
// Everything is read from one buffer in memory and nothing is returned from a half-read file: a row the
// reader cannot read, a byte sequence valid in neither encoding, or a limit passed is a
// BladWczytywania naming the file, the physical line and what is wrong.

#include "import/tabela_ofert.hpp"
#include "import/tabela_przetargow.hpp"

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
/// Distinct areas of who bid where.
inline constexpr std::size_t kMaksObszarow = 1'000'000;
/// Distinct tenders of a bids table (WczytajPrzetargi): a country's year of tenders split into markets,
/// each market's who bid where keeping kMaksObszarow; no more than its bids can name.
inline constexpr std::size_t kMaksPrzetargow = kMaksOfert;
/// One field (a CSV cell, an OCDS name, id or code), in bytes of UTF-8 before trimming.
inline constexpr std::size_t kMaksDlugoscPola = 4096;
/// Nesting of JSON objects and arrays; a standard OCDS release nests less than 10 deep.
inline constexpr int kMaksGlebokoscJson = 64;

/// The form of a file: found from its content, or forced by --format long | matrix | ocds | table.
enum class FormatDanych { Wykryj, Dlugi, Macierz, Ocds, Tabela };
/// What makes an area of who bid where (--area-key): lot — each tender, or each lot of it where the
/// file has lots; region; cpv; tender — the procedure, its lots together; buyer; a column by its header.
enum class KluczObszaru { Czesc, Region, Cpv, Przetarg, Zamawiajacy, Kolumna };

struct OpcjeWczytywania {
    FormatDanych Format = FormatDanych::Wykryj;
    KluczObszaru Klucz = KluczObszaru::Czesc;
    /// 0: the whole CPV code as written; N in 1..8: its first N digits (--cpv-digits N).
    int CyfryCpv = 0;
    /// KluczObszaru::Kolumna: the column's header.
    std::string KolumnaObszaru;
    /// --columns as typed ("tender=Numer postępowania,bidder=3,…"); empty: found from the headers.
    std::string Kolumny;
    /// --decimal: ',' or '.' for every amount column; 0: found per column from its cells.
    char Dziesietny = 0;
    /// --sheet: the workbook's sheet to read; empty: the first.
    std::string Arkusz;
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

/// Every bid of a file in any form: a bids table (CSV/TSV with named columns, an .xlsx workbook), the
/// long form, the matrix, OCDS. UTF-8 with or without a BOM, UTF-16 with a BOM and Windows-1250 are read;
/// an .xls, .ods, PDF or other binary file is refused saying what it is and what to save it as. A file
/// without bidders reads (its tenders and amounts); nothing is returned from a half-read file.
TabelaPrzetargow WczytajPrzetargi(std::string_view dane, const std::string& nazwa,
                                  const OpcjeWczytywania& opcje = {});

/// WczytajPrzetargi of a whole file (binary); the name shown in messages is the path's file name. A file
/// above kMaksRozmiarPliku is refused without being read.
TabelaPrzetargow WczytajPlikPrzetargow(const std::filesystem::path& sciezka,
                                       const OpcjeWczytywania& opcje = {});

/// Who bid where in a bids table, by the area key of `opcje` (--area-key; the long form and the matrix
/// know only their areas, so every key but a column's reads them). A table without a bidder is refused:
/// the allocation analysis needs them.
TabelaOfert WidokDanych(const TabelaPrzetargow& tabela, const OpcjeWczytywania& opcje,
                        const std::string& nazwa);

/// Reads a whole file (binary) and gives who bid where in it: WidokDanych of WczytajPlikPrzetargow.
TabelaOfert WczytajPlik(const std::filesystem::path& sciezka, const OpcjeWczytywania& opcje = {});

/// Parses bytes already in memory (WidokDanych of WczytajPrzetargi); `nazwa` is the file name shown in
/// messages. Reads nothing outside `dane`.
TabelaOfert WczytajDane(std::string_view dane, const std::string& nazwa, const OpcjeWczytywania& opcje = {});

/// "long", "matrix", "ocds" or "table"; anything else is a BladWczytywania listing the allowed values.
FormatDanych CzytajFormatDanych(std::string_view tekst);

/// "lot", "region", "cpv", "tender" or "buyer"; anything else is a BladWczytywania listing the allowed
/// values.
KluczObszaru CzytajKluczObszaru(std::string_view tekst);

/// --area-key into `opcje`: one of CzytajKluczObszaru's words, else (not empty) a column's header.
void UstawKluczObszaru(OpcjeWczytywania& opcje, std::string_view tekst);

/// --decimal: "," or "."; anything else is a BladWczytywania.
char CzytajSeparatorDziesietny(std::string_view tekst);

/// Refuses (BladWczytywania naming the field and its range) a CyfryCpv outside 0..8.
void SprawdzOpcje(const OpcjeWczytywania& opcje);

} // namespace zmowy
