#pragma once
// A bids table of any number of columns, one bid a row under a header row, from a CSV/TSV text or a
// spreadsheet's first sheet: the columns chosen by --columns or found from their headers, amounts,
// winners, dates and labels read as real exports write them, every other column kept by its header.

#include "import/csv.hpp"
#include "import/tabela_przetargow.hpp"
#include "import/wczytywanie.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zmowy {

/// Rows of a table one at a time, whatever holds them (a CSV text, a sheet of a workbook).
class ZrodloWierszy {
public:
    virtual ~ZrodloWierszy() = default;
    /// The next row; false at the end.
    virtual bool Nastepny() = 0;
    virtual const std::vector<std::string_view>& Pola() const = 0;
    /// The line (a sheet's row number) the row starts on, for messages.
    virtual std::size_t Wiersz() const = 0;
    /// The cell is a number as the workbook stores it (the C locale's digits and point), not a text.
    virtual bool Liczba(std::size_t /*pole*/) const { return false; }
};

/// The rows of a CSV/TSV text (see CzytnikCsv).
class ZrodloCsv : public ZrodloWierszy {
public:
    ZrodloCsv(std::string_view tekst, char separator, const std::string& nazwa)
        : cz_(tekst, separator, nazwa) {}
    bool Nastepny() override { return cz_.Nastepny(); }
    const std::vector<std::string_view>& Pola() const override { return cz_.Pola(); }
    std::size_t Wiersz() const override { return cz_.Wiersz(); }

private:
    CzytnikCsv cz_;
};

/// True when the text's first non-empty row names, by the headers of NaglowkiKlucza, a tender column and
/// a bidder, bidder id, amount or winner column (of two columns: a tender and an amount or winner one,
/// since a tender and a bidder are the long form's header): a bids table rather than a matrix.
bool WygladaNaTabele(std::string_view tekst, char separator, const std::string& nazwa);

/// Reads the bids: the first non-empty row is the header; the columns are opcje.Kolumny's, or found
/// from the headers (each named in the notes); a tender column is required. Amount and estimate columns
/// take their decimal separator from opcje.Dziesietny, else from all their cells (a column that fits
/// both readings is refused); winner and label columns read as CzytajFlage (an empty cell is 0 in a
/// column that marks winners with X, unknown otherwise); every cell that cannot be read is refused
/// naming the line, the column and the text. Columns not used are kept in Dodatkowe by header, and so
/// is a used one that opcje.KolumnaObszaru names.
void CzytajTabele(ZrodloWierszy& zrodlo, const std::string& nazwa, const OpcjeWczytywania& opcje,
                  BudowaPrzetargow& budowa);

} // namespace zmowy
