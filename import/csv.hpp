#pragma once
// CSV and TSV as spreadsheets write them: fields split by one separator, RFC 4180 quoting ("" for a quote
// inside; separators and line breaks allowed inside quotes), "\n", "\r\n" or "\r" ending a record.

#include "import/tabela_przetargow.hpp"

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace zmowy {

/// Reads records one at a time. Fields are trimmed of spaces, tabs and no-break spaces; they view the text
/// or, for a quoted field with doubled quotes, a buffer kept until the next record.
class CzytnikCsv {
public:
    CzytnikCsv(std::string_view tekst, char separator, const std::string& nazwa);
    /// The next record; false at the end of the text. A broken quote or an over-long field is a
    /// BladWczytywania naming its line.
    bool Nastepny();
    const std::vector<std::string_view>& Pola() const { return pola_; }
    /// The physical line the record starts on.
    std::size_t Wiersz() const { return wiersz_rekordu_; }
    /// Every field is empty (an empty line or a row of bare separators).
    bool Pusty() const;

private:
    std::string_view CzytajPole();
    std::string_view CzytajCytowane();
    void SprawdzDlugosc(std::size_t dlugosc, std::size_t wiersz) const;

    const char* p_;
    const char* koniec_;
    char sep_;
    const std::string& nazwa_;
    std::size_t wiersz_ = 1, wiersz_rekordu_ = 1;
    std::vector<std::string_view> pola_;
    std::deque<std::string> zapas_;
    std::size_t uzyte_zapasy_ = 0;
};

/// ASCII and the Polish capitals to lower case; other text as it is.
std::string MaleLitery(std::string_view s);

/// Spaces, tabs and no-break spaces cut from both ends.
std::string_view Przytnij(std::string_view s);

/// The separator of a CSV/TSV text: of ';', ',' and tab, the one found the same non-zero number of times
/// (outside quotes) in each of the first records, tab before ';' before ',' when several are; failing
/// that, the one found in most of them. None found is a BladWczytywania.
char WykryjSeparator(std::string_view tekst, const std::string& nazwa);

/// A matrix cell: an empty cell and a number equal to 0 are absence, a number of at least 1 is presence
/// (a decimal comma or point allowed, "1,0" being 1); anything else, 0 < x < 1 included, is nothing.
enum class Komorka { Brak, Jest, Zla };
Komorka CzytajKomorke(std::string_view pole);

/// True when the text's first non-empty record has more than 2 fields, not counting empty ones at its end:
/// a long row has two, so such a file is a matrix whose cells must then be numbers (the first that is
/// not is named by the matrix reader, not mistaken for a long row with a third column).
bool WygladaNaMacierz(std::string_view tekst, char separator, const std::string& nazwa);

/// The long form: one bid a row, bidder then area (a tender of the bids table); a header row is
/// recognised (see the README).
void CzytajDlugi(std::string_view tekst, char separator, const std::string& nazwa, BudowaPrzetargow& budowa);

/// The matrix: area names (tenders of the bids table) in the first row, a bidder's name and its cells in
/// each next row, a bid for each cell present. `wykryta`: the form was found from the content, so a bad
/// cell's message says why the file was taken for a matrix.
void CzytajMacierz(std::string_view tekst, char separator, const std::string& nazwa, BudowaPrzetargow& budowa,
                   bool wykryta);

} // namespace zmowy
