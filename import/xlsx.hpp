#pragma once
// An .xlsx workbook read directly (libzip for the container, pugixml for its XML): one sheet as a bids
// table. Built only where both libraries are (ZMOWY_XLSX); elsewhere the workbook is refused saying to
// save it as CSV.

#include "import/tabela_przetargow.hpp"
#include "import/wczytywanie.hpp"

#include <string>
#include <string_view>

namespace zmowy {

/// Whether this build reads .xlsx.
bool XlsxDostepny();

/// The refusal of a workbook by a build without the libraries.
inline constexpr const char* kBrakXlsx =
    "ta wersja programu nie czyta skoroszytów .xlsx (zbudowano ją bez bibliotek libzip i pugixml, np. "
    "wersja dla Windows); zapisz arkusz jako CSV (UTF-8, rozdzielany średnikami) albo „Tekst Unicode” i "
    "otwórz ten plik.";

/// The first sheet (or opcje.Arkusz by name) as a bids table (CzytajTabele): text cells as written,
/// numbers as stored (the C locale's digits and point, so no decimal separator is guessed for them),
/// numbers whose format is a date as ISO 8601 dates (the workbook's 1900 or 1904 date system), booleans
/// as 1 and 0; a sheet's row number is the line of messages. A damaged container, a part that is not
/// XML or a sheet that does not exist is a BladWczytywania.
void CzytajXlsx(std::string_view dane, const std::string& nazwa, const OpcjeWczytywania& opcje,
                BudowaPrzetargow& budowa);

} // namespace zmowy
