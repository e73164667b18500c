// The readers of the analyst's files: each form, encoding and quoting rule, the header decision, folding,
// every refusal with its line, and the shipped samples read alike in all three forms.

#include "import/kodowanie.hpp"
#include "import/sha256.hpp"
#include "import/wczytywanie.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zmowy;
using Pary = std::set<std::pair<std::string, std::string>>;

/// Who bid where, by display names.
Pary ParyOfert(const TabelaOfert& t) {
    // Builds the set of (display name, area name) pairs by turning each bidder's area indices into
    // names through Obszary. Being a set, it ignores order and repeats, so tests compare who bid
    // where and not how the table happened to order it.
    Pary p;
    for (std::size_t i = 0; i < t.Oferenci.size(); ++i)
        for (const auto a : t.ObszaryOferenta[i])
            p.emplace(t.Oferenci[i], t.Obszary[a]);
    return p;
}

/// The table's own invariants: parallel vectors, ascending distinct indices within range.
void SprawdzSpojnosc(const TabelaOfert& t) {
    // ASSERT only returns from this helper, not from the calling test, but it keeps the loop below
    // from indexing vectors of unequal length.
    ASSERT_EQ(t.Oferenci.size(), t.Identyfikatory.size());
    ASSERT_EQ(t.Oferenci.size(), t.ObszaryOferenta.size());
    std::uint64_t obecne = 0;
    for (const auto& o : t.ObszaryOferenta) {
        // greater_equal finds the first pair with a[i] >= a[i+1]. Finding none means the indices
        // strictly ascend, which also rules out repeats: in {0, 2, 2} the pair 2, 2 is found.
        EXPECT_TRUE(std::adjacent_find(o.begin(), o.end(), std::greater_equal<>()) == o.end());
        for (const auto a : o)
            EXPECT_LT(a, t.Obszary.size());
        obecne += o.size();
    }
    // Each offer read is either kept once as an index or counted in Duplikaty. In the order test
    // below, 3 kept plus 1 duplicate makes Oferty 4.
    EXPECT_EQ(obecne + t.Duplikaty, t.Oferty);
}

// Returns the BladWczytywania message. If the read succeeds, it returns a sentinel text that holds
// none of the fragments callers search for, so their find checks fail. Any other exception type
// propagates out of the test.
std::string Blad(std::string_view dane, const OpcjeWczytywania& opcje = {}) {
    try {
        WczytajDane(dane, "dane.csv", opcje);
    } catch (const BladWczytywania& e) {
        return e.what();
    }
    return "(wczytano bez błędu)";
}

// ---------------------------------------------------------------------------------------------------------
// CSV and TSV read right: form, separator, header decision, quoting, trimming and folding.

struct PrzypadekCsv {
    // One reading case: its trace name, the input text, the format asked for, the expected pairs,
    // the format name reported, the separator, the header flag and the duplicate count.
    const char* nazwa;
    std::string dane;
    FormatDanych format;
    Pary pary;
    std::string postac;
    char separator;
    bool naglowek;
    std::uint64_t duplikaty;
};

TEST(wczytywanie, csv_forms_separators_headers_and_quoting) {
    // Worked cases: in "P;Q" the first row's bidder P appears again below, so the row is data. In
    // the trimming case " A\xC2\xA0; X\t" trims to A;X, so rows 2 and 3 repeat row 1, giving 2
    // duplicates. In the first matrix, "1,0" and "1" mark a bid, while "0", "0,0" and an empty
    // cell do not. In the last case, commas outnumber semicolons, so "a;b" stays one name.
    const std::vector<PrzypadekCsv> przypadki = {
        {"long, semicolon, no header",
         "A;X\nB;X\nA;Y\n",
         FormatDanych::Wykryj,
         {{"A", "X"}, {"B", "X"}, {"A", "Y"}},
         "long",
         ';',
         false,
         0},
        {"long, comma, column titles",
         "Oferent,Obszar\nA,X\nB,Y\n",
         FormatDanych::Wykryj,
         {{"A", "X"}, {"B", "Y"}},
         "long",
         ',',
         true,
         0},
        {"long, tab, Polish capital titles",
         "NAZWA WYKONAWCY\tCZĘŚĆ\nA\tX\nB\tY\n",
         FormatDanych::Wykryj,
         {{"A", "X"}, {"B", "Y"}},
         "long",
         '\t',
         true,
         0},
        {"long, unknown titles met nowhere below",
         "Podmiot;Lokalizacja\nA;X\nA;Y\nB;X\nB;Y\n",
         FormatDanych::Wykryj,
         {{"A", "X"}, {"A", "Y"}, {"B", "X"}, {"B", "Y"}},
         "long",
         ';',
         true,
         0},
        {"long, unique first row in data where nothing repeats is data",
         "A;X\nB;Y\nC;Z\n",
         FormatDanych::Wykryj,
         {{"A", "X"}, {"B", "Y"}, {"C", "Z"}},
         "long",
         ';',
         false,
         0},
        {"long, first row's bidder again below is data",
         "P;Q\nP;X\nA;X\nA;Y\nB;Y\nB;X\n",
         FormatDanych::Wykryj,
         {{"P", "Q"}, {"P", "X"}, {"A", "X"}, {"A", "Y"}, {"B", "Y"}, {"B", "X"}},
         "long",
         ';',
         false,
         0},
        {"quoted separator, doubled quotes, line break inside quotes",
         "\"Kowalski; Nowak\";\"Region \"\"Północ\"\"\"\n\"Firma\nDruga\";\"X\"\r\n",
         FormatDanych::Wykryj,
         {{"Kowalski; Nowak", "Region \"Północ\""}, {"Firma\nDruga", "X"}},
         "long",
         ';',
         false,
         0},
        {"CRLF, lone CR, empty lines and bare separators skipped",
         "A;X\r\n\r\n;\rB;Y\r\n\n",
         FormatDanych::Wykryj,
         {{"A", "X"}, {"B", "Y"}},
         "long",
         ';',
         false,
         0},
        {"trimmed of spaces, tabs and no-break spaces, then folded",
         "A;X\n A\xC2\xA0; X\t\nA;X\nB;X\n",
         FormatDanych::Wykryj,
         {{"A", "X"}, {"B", "X"}},
         "long",
         ';',
         false,
         2},
        {"names compared exactly after trimming",
         "a;X\nA;X\nA;x\n",
         FormatDanych::Wykryj,
         {{"a", "X"}, {"A", "X"}, {"A", "x"}},
         "long",
         ';',
         false,
         0},
        {"trailing empty columns of a long row",
         "A;X;;\nB;Y;\n",
         FormatDanych::Dlugi,
         {{"A", "X"}, {"B", "Y"}},
         "long",
         ';',
         false,
         0},
        {"matrix with decimal commas, counts and empty cells",
         ";X;Y;Z\nA;1,0;0;\nB;2;0,0;1\nC;0;;0\n",
         FormatDanych::Wykryj,
         {{"A", "X"}, {"B", "X"}, {"B", "Z"}},
         "matrix",
         ';',
         true,
         0},
        {"matrix, tab, a repeated bidder row merged",
         "firma\tX\tY\nA\t1\t0\nA\t1\t1\n",
         FormatDanych::Wykryj,
         {{"A", "X"}, {"A", "Y"}},
         "matrix",
         '\t',
         true,
         1},
        {"matrix of one area, forced",
         "firma,X\nA,1\nB,0\n",
         FormatDanych::Macierz,
         {{"A", "X"}},
         "matrix",
         ',',
         true,
         0},
        {"matrix with trailing separators after the titles",
         "x;X;Y;;\nA;1;1\n",
         FormatDanych::Wykryj,
         {{"A", "X"}, {"A", "Y"}},
         "matrix",
         ';',
         true,
         0},
        {"comma separated with semicolons in some names",
         "a;b,X\nc,Y\nd,X\n",
         FormatDanych::Wykryj,
         {{"a;b", "X"}, {"c", "Y"}, {"d", "X"}},
         "long",
         ',',
         false,
         0},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        // Options are built fresh for each case, so a forced format never carries over into the
        // next case.
        OpcjeWczytywania o;
        o.Format = p.format;
        const auto t = WczytajDane(p.dane, "dane.csv", o);
        SprawdzSpojnosc(t);
        EXPECT_EQ(ParyOfert(t), p.pary);
        EXPECT_EQ(t.Format, p.postac);
        EXPECT_EQ(t.Separator, p.separator);
        EXPECT_EQ(t.Naglowek, p.naglowek);
        EXPECT_EQ(t.Duplikaty, p.duplikaty);
        // The text forms have no separate id column, so the ids read equal the display names.
        EXPECT_EQ(t.Identyfikatory, t.Oferenci);
        // Every input here is ASCII or valid UTF-8 without a BOM.
        EXPECT_EQ(t.Kodowanie, "UTF-8");
    }
}

TEST(wczytywanie, order_of_first_appearance_and_counts) {
    // Trace: B comes first, then A. Areas appear as Y (0) and then X (1). B gets {0, 1} and A gets
    // {1}. The last row B;Y repeats the first, so Oferty counts all 4 rows and Duplikaty is 1.
    const auto t = WczytajDane("B;Y\nA;X\nB;X\nB;Y\n", "d.csv");
    EXPECT_EQ(t.Oferenci, (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(t.Obszary, (std::vector<std::string>{"Y", "X"}));
    // A bidder's indices are kept sorted, not in read order: B read Y(0) then X(1), and a later X
    // would still sit after 0.
    EXPECT_EQ(t.ObszaryOferenta, (std::vector<std::vector<std::uint32_t>>{{0, 1}, {1}}));
    EXPECT_EQ(t.Oferty, 4u);
    EXPECT_EQ(t.Duplikaty, 1u);
}

TEST(wczytywanie, header_decision_is_reported) {
    const auto tytuly = WczytajDane("firma;region\nA;X\n", "d.csv");
    // The header decision is always the first warning, for titles and for data alike. The count of
    // empty lines is checked as the last one.
    ASSERT_FALSE(tytuly.Ostrzezenia.empty());
    EXPECT_NE(tytuly.Ostrzezenia[0].find("uznano za nagłówek"), std::string::npos) << tytuly.Ostrzezenia[0];
    const auto dane = WczytajDane("A;X\nB;X\n", "d.csv");
    ASSERT_FALSE(dane.Ostrzezenia.empty());
    EXPECT_NE(dane.Ostrzezenia[0].find("uznano za dane"), std::string::npos) << dane.Ostrzezenia[0];
    // Two blank lines between the rows give a count of 2.
    const auto puste = WczytajDane("A;X\n\n\nB;X\n", "d.csv");
    EXPECT_NE(puste.Ostrzezenia.back().find("puste wiersze: 2"), std::string::npos)
        << puste.Ostrzezenia.back();
}

// ---------------------------------------------------------------------------------------------------------
// Encodings.

TEST(wczytywanie, encodings) {
    const auto bom = WczytajDane("\xEF\xBB\xBF"
                                 "Żuraw;Łódź\n",
                                 "d.csv");
    // The BOM is reported as a distinct encoding label and kept out of the first name, so the pair
    // reads "Żuraw" and not the BOM bytes.
    EXPECT_EQ(bom.Kodowanie, "UTF-8 (BOM)");
    EXPECT_EQ(ParyOfert(bom), (Pary{{"Żuraw", "Łódź"}}));

    // "Żuraw;Łódź", "Gęś „Ą”;Śląsk" in Windows-1250.
    const auto cp = WczytajDane("\xAFuraw;\xA3\xF3"
                                "d\x9F\nG\xEA\x9C \x84\xA5\x94;\x8Cl\xB9sk\n",
                                "d.csv");
    // These bytes are not valid UTF-8, so the reader decodes them as Windows-1250 and says so in
    // the first warning.
    EXPECT_EQ(cp.Kodowanie, "Windows-1250");
    EXPECT_EQ(ParyOfert(cp), (Pary{{"Żuraw", "Łódź"}, {"Gęś „Ą”", "Śląsk"}}));
    ASSERT_FALSE(cp.Ostrzezenia.empty());
    EXPECT_NE(cp.Ostrzezenia[0].find("Windows-1250"), std::string::npos);

    // A no-break space of Windows-1250 is trimmed like the UTF-8 one.
    EXPECT_EQ(ParyOfert(WczytajDane("\xA0\xAFuraw\xA0;X\n", "d.csv")), (Pary{{"Żuraw", "X"}}));

    // Every Polish letter of Windows-1250 decodes to its UTF-8 (the rest of the table was checked against
    // an independent codec when it was written).
    const std::string bajty = "\xA5\xB9\xC6\xE6\xCA\xEA\xA3\xB3\xD1\xF1\xD3\xF3\x8C\x9C\x8F\x9F\xAF\xBF";
    // Znak1250 maps one byte to its UTF-8 text. The byte string and the expected letters are in
    // matching order, one letter per byte.
    std::string utf8;
    for (const unsigned char b : bajty)
        utf8 += Znak1250(b);
    EXPECT_EQ(utf8, "ĄąĆćĘęŁłŃńÓóŚśŹźŻż");
    // An undefined position yields an empty string. A file holding such a byte is refused, as the
    // 0x81 refusal case shows.
    for (const int niezdefiniowany : {0x81, 0x83, 0x88, 0x90, 0x98})
        EXPECT_TRUE(Znak1250(static_cast<unsigned char>(niezdefiniowany)).empty());
}

// ---------------------------------------------------------------------------------------------------------
// Refusals: each names the file and the physical line, and says what is wrong.

struct PrzypadekBledu {
    // The message must hold every fragment, in any order, besides the file name checked in the
    // loop.
    const char* nazwa;
    std::string dane;
    FormatDanych format;
    std::vector<std::string> fragmenty;
};

TEST(wczytywanie, refusals_name_the_line) {
    // One character over kMaksDlugoscPola, used for a bare field and for a quoted one. Numbers in
    // messages are grouped with spaces, as the fragments "4 096", "1 000 000" and "wiersz 1 000
    // 001" show.
    const std::string dlugie(kMaksDlugoscPola + 1, 'x');
    const std::vector<PrzypadekBledu> przypadki = {
        {"invalid in both encodings", "A;X\nB;\x81\n", FormatDanych::Wykryj, {"wiersz 2", "Windows-1250"}},
        {"BOM then invalid UTF-8",
         "\xEF\xBB\xBF"
         "A;X\n\nB;\xC5\n",
         FormatDanych::Wykryj,
         {"wiersz 3", "BOM"}},
        {"a zero byte", std::string("A;X\nB;Y\0\n", 9), FormatDanych::Wykryj, {"wiersz 2", "bajt zerowy"}},
        {"unterminated quote", "A;X\n\"B;Y\nC;Z\n", FormatDanych::Wykryj, {"wiersz 2", "cudzysłów"}},
        {"lines count inside quotes",
         "A;\"X\nY\"\n\"B\r\nC\";\n",
         FormatDanych::Wykryj,
         {"wiersz 3", "pusta nazwa obszaru"}},
        {"text after a closing quote", "A;X\n\"B\"x;Y\n", FormatDanych::Wykryj, {"wiersz 2", "cudzysłowie"}},
        {"empty bidder", "A;X\n ;Y\n", FormatDanych::Wykryj, {"wiersz 2", "pusta nazwa oferenta"}},
        {"one column", "A;X\nB\n", FormatDanych::Wykryj, {"wiersz 2", "jedna kolumna"}},
        {"a third column in the long form", "A;X\nB;Y;Z\n", FormatDanych::Dlugi, {"wiersz 2", "kolumna 3"}},
        {"a word in a matrix cell",
         ";X;Y\nA;1;0\nB;1;tak\n",
         FormatDanych::Wykryj,
         {"wiersz 3", "kolumna 3", "„Y”", "„tak”"}},
        {"a long file with a third column, taken for a matrix",
         "Oferent;Obszar;Kwota\nA;X;100\n",
         FormatDanych::Wykryj,
         {"wiersz 2", "kolumna 2", "uznano za macierz"}},
        {"a fraction below 1 in a matrix cell",
         ";X;Y\nA;0,5;1\n",
         FormatDanych::Macierz,
         {"wiersz 2", "kolumna 2", "„0,5”"}},
        {"a negative matrix cell", ";X;Y\nA;-1;1\n", FormatDanych::Macierz, {"wiersz 2", "kolumna 2"}},
        {"a short matrix row", ";X;Y\nA;1;0\n\nB;1\n", FormatDanych::Wykryj, {"wiersz 4", "kolumn: 2"}},
        {"an empty area title", ";X;;Y\nA;1;0;1\n", FormatDanych::Macierz, {"wiersz 1", "kolumna 3"}},
        {"a field over the limit", "A;X\nB;" + dlugie + "\n", FormatDanych::Wykryj, {"wiersz 2", "4 096"}},
        {"a quoted field over the limit",
         "A;X\n\"" + dlugie + "\";Y\n",
         FormatDanych::Wykryj,
         {"wiersz 2", "4 096"}},
        {"no separator", "abc\ndef\n", FormatDanych::Wykryj, {"dane.csv", "separatora"}},
        {"an empty file", " \r\n\n", FormatDanych::Wykryj, {"dane.csv", "pusty"}},
        {"a header and nothing else", "Oferent;Obszar\n", FormatDanych::Wykryj, {"żadnego oferenta"}},
        {"JSON syntax",
         "{\"releases\": [\n{\"ocid\": \"a\",\n\"tender\": {,}}]}",
         FormatDanych::Wykryj,
         {"wiersz 3", "JSON"}},
        {"JSON that is not OCDS", "{\"a\": 1}", FormatDanych::Wykryj, {"wiersz 1", "OCDS"}},
        {"JSON Lines, error on the second line",
         "{\"ocid\":\"a\",\"tender\":{}}\n{\"ocid\":\n",
         FormatDanych::Wykryj,
         {"wiersz 2", "JSON"}},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        OpcjeWczytywania o;
        o.Format = p.format;
        const auto tekst = Blad(p.dane, o);
        // Every refusal names the file as it was passed in, quoted in Polish quotation marks.
        EXPECT_NE(tekst.find("Plik „dane.csv”"), std::string::npos) << tekst;
        for (const auto& f : p.fragmenty)
            EXPECT_NE(tekst.find(f), std::string::npos) << tekst << "\n  lacks: " << f;
    }
}

// Option words are matched exactly, in lower case. The refusal lists the accepted words.
TEST(wczytywanie, option_texts) {
    EXPECT_EQ(CzytajFormatDanych("long"), FormatDanych::Dlugi);
    EXPECT_EQ(CzytajFormatDanych("matrix"), FormatDanych::Macierz);
    EXPECT_EQ(CzytajFormatDanych("ocds"), FormatDanych::Ocds);
    EXPECT_EQ(CzytajKluczObszaru("lot"), KluczObszaru::Czesc);
    EXPECT_EQ(CzytajKluczObszaru("region"), KluczObszaru::Region);
    EXPECT_EQ(CzytajKluczObszaru("cpv"), KluczObszaru::Cpv);
    try {
        // "Long" is refused, which shows matching is case-sensitive.
        CzytajFormatDanych("Long");
        ADD_FAILURE();
    } catch (const BladWczytywania& e) {
        EXPECT_NE(std::string(e.what()).find("long, matrix, ocds"), std::string::npos) << e.what();
    }
    try {
        CzytajKluczObszaru("");
        ADD_FAILURE();
    } catch (const BladWczytywania& e) {
        EXPECT_NE(std::string(e.what()).find("lot, region, cpv"), std::string::npos) << e.what();
    }
    // CyfryCpv must lie in 1..8 unless it is 0. The OCDS cases use 0 for whole codes. The read
    // refuses -1 and 9 even for a CSV text with no CPV key, so options are checked whatever the
    // data.
    for (const int cyfry : {-1, 9}) {
        OpcjeWczytywania o;
        o.CyfryCpv = cyfry;
        EXPECT_THROW(SprawdzOpcje(o), BladWczytywania);
        EXPECT_NE(Blad("A;X\n", o).find("od 1 do 8"), std::string::npos);
    }
}

// ---------------------------------------------------------------------------------------------------------
// OCDS.

struct PrzypadekOcds {
    // One OCDS case: the area key, the number of CPV digits kept (0 for whole codes), the expected
    // pairs and the duplicate count.
    const char* nazwa;
    std::string dane;
    KluczObszaru klucz;
    int cyfry;
    Pary pary;
    std::uint64_t duplikaty;
};

TEST(wczytywanie, ocds_packages_bidders_and_area_keys) {
    // Two tenders: t1 with lots L1, L2, bids naming their lots (one bid without, so in both); t2 without
    // lots. Bidders by id, names from the tenderer, else parties[], else the id.
    const std::string pakiet = R"({"releases": [
      {"ocid": "t1", "buyer": {"id": "B1"},
       "parties": [{"id": "B1", "roles": ["buyer"], "address": {"region": "mazowieckie"}},
                   {"id": "F2", "name": "Druga z parties"}],
       "tender": {"id": "x1", "lots": [{"id": "L1"}, {"id": "L2"}],
                  "tenderers": [{"id": "F9", "name": "pominięta, bo są oferty"}],
                  "items": [{"classification": {"scheme": "cpv", "id": "45233120-6"},
                             "additionalClassifications": [{"scheme": "CPV", "id": "45112000-5"},
                                                           {"scheme": "CPVS", "id": "PA01-7"}]},
                            {"classification": {"scheme": "CPV", "id": "45233120-6"}}]},
       "bids": {"details": [{"tenderers": [{"id": "F1", "name": "Pierwsza"}], "relatedLots": ["L1"]},
                            {"tenderers": [{"id": "F2"}], "relatedLots": ["L2", "L2"]},
                            {"tenderers": [{"id": 3}]}]}},
      {"ocid": "t2", "buyer": {"id": "B2", "address": {"region": "śląskie"}},
       "tender": {"tenderers": [{"id": "F1", "name": "Pierwsza, inna pisownia"}, {"id": "F2"}],
                  "items": [{"classification": {"scheme": "CPV", "id": "45233000"}}]}}]})";
    // Lots: the area is ocid/lot id. Bid 2 names L2 twice yet adds one pair and no duplicate. Id 3
    // names no lot, so it bids on both lots. t2 has no lots, so its area is the ocid. t1 has bids,
    // so F9 from tender.tenderers is not used. Region comes from the parties entry matching buyer
    // B1 in t1 and from the buyer's own address in t2. For CPV, scheme "cpv" is matched like
    // "CPV", CPVS is left out, and the repeated item code adds nothing. With 4 digits, t2's
    // 45233000 becomes 4523, the same area as t1's, so Pierwsza and Druga each repeat a pair: 2
    // duplicates.
    const std::vector<PrzypadekOcds> przypadki = {
        {"lots",
         pakiet,
         KluczObszaru::Czesc,
         0,
         {{"Pierwsza", "t1/L1"},
          {"Druga z parties", "t1/L2"},
          {"3", "t1/L1"},
          {"3", "t1/L2"},
          {"Pierwsza", "t2"},
          {"Druga z parties", "t2"}},
         0},
        {"region through parties and in the buyer itself",
         pakiet,
         KluczObszaru::Region,
         0,
         {{"Pierwsza", "mazowieckie"},
          {"Druga z parties", "mazowieckie"},
          {"3", "mazowieckie"},
          {"Pierwsza", "śląskie"},
          {"Druga z parties", "śląskie"}},
         0},
        {"whole CPV codes, several per tender",
         pakiet,
         KluczObszaru::Cpv,
         0,
         {{"Pierwsza", "45233120-6"},
          {"Pierwsza", "45112000-5"},
          {"Druga z parties", "45233120-6"},
          {"Druga z parties", "45112000-5"},
          {"3", "45233120-6"},
          {"3", "45112000-5"},
          {"Pierwsza", "45233000"},
          {"Druga z parties", "45233000"}},
         0},
        {"first 4 digits of CPV",
         pakiet,
         KluczObszaru::Cpv,
         4,
         {{"Pierwsza", "4523"},
          {"Pierwsza", "4511"},
          {"Druga z parties", "4523"},
          {"Druga z parties", "4511"},
          {"3", "4523"},
          {"3", "4511"}},
         2},
        // The embedded releases of one ocid are one procedure, merged: the later list of tenderers replaces
        // the earlier one (each release used to be read as bids of its own, A staying in r2 and B counted
        // twice).
        {"record package: compiled release, else embedded releases merged",
         R"({"records": [{"ocid": "r1", "compiledRelease": {"ocid": "r1", "tender": {"tenderers": [{"id": "A"}]}},
                          "releases": [{"url": "https://example.org/r1.json"}]},
                         {"ocid": "r2", "releases": [{"ocid": "r2", "tender": {"tenderers": [{"id": "A"}, {"id": "B"}]}},
                                                     {"ocid": "r2", "tender": {"tenderers": [{"id": "B"}]}}]}]})",
         KluczObszaru::Czesc,
         0,
         {{"A", "r1"}, {"B", "r2"}},
         0},
        {"JSON Lines",
         "{\"ocid\": \"a\", \"tender\": {\"tenderers\": [{\"id\": \"A\"}]}}\n\n"
         "{\"ocid\": \"b\", \"tender\": {\"tenderers\": [{\"id\": \"A\"}, {\"id\": \"B\"}]}}\n",
         KluczObszaru::Czesc,
         0,
         {{"A", "a"}, {"A", "b"}, {"B", "b"}},
         0},
        {"a single release; tender.id when there is no ocid",
         R"({"tender": {"id": "p7", "tenderers": [{"name": "Bez id"}, {"id": "K"}]}})",
         KluczObszaru::Czesc,
         0,
         {{"Bez id", "p7"}, {"K", "p7"}},
         0},
        {"an array of releases",
         R"([{"ocid": "a", "tender": {"tenderers": [{"id": "A"}]}}])",
         KluczObszaru::Czesc,
         0,
         {{"A", "a"}},
         0},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        OpcjeWczytywania o;
        o.Klucz = p.klucz;
        o.CyfryCpv = p.cyfry;
        // The ".json" name plays no part in the choice; detection alone finds OCDS here.
        const auto t = WczytajDane(p.dane, "dane.json", o);
        SprawdzSpojnosc(t);
        EXPECT_EQ(ParyOfert(t), p.pary);
        EXPECT_EQ(t.Duplikaty, p.duplikaty);
        EXPECT_EQ(t.Format, "ocds");
        // OCDS has no separator, so 0 is reported.
        EXPECT_EQ(t.Separator, 0);
    }
    // Told apart by id: two spellings of F1 are one bidder, shown by its first name.
    const auto t = WczytajDane(pakiet, "dane.json");
    EXPECT_EQ(t.Identyfikatory, (std::vector<std::string>{"F1", "F2", "3"}));
    EXPECT_EQ(t.Oferenci, (std::vector<std::string>{"Pierwsza", "Druga z parties", "3"}));
}

TEST(wczytywanie, ocds_skipped_releases_are_reported) {
    OpcjeWczytywania o;
    o.Klucz = KluczObszaru::Region;
    // Release a has no buyer region, b has no tenderers, and c's second tenderer has neither id
    // nor name. Only A in c survives, giving A/R. Release b counts only as lacking bidders, since
    // the region count stays at 1.
    const auto t = WczytajDane(R"({"releases": [{"ocid": "a", "tender": {"tenderers": [{"id": "A"}]}},
        {"ocid": "b", "tender": {}},
        {"ocid": "c", "buyer": {"address": {"region": "R"}}, "tender": {"tenderers": [{"id": "A"}, {}]}}]})",
                               "d.json", o);
    EXPECT_EQ(ParyOfert(t), (Pary{{"A", "R"}}));
    // The warnings are joined into one text so the checks do not depend on their order.
    const auto wszystkie = [&] {
        std::string s;
        for (const auto& u : t.Ostrzezenia)
            s += u + "\n";
        return s;
    }();
    EXPECT_NE(wszystkie.find("bez oferentów (pominięte): 1"), std::string::npos) << wszystkie;
    EXPECT_NE(wszystkie.find("bez regionu zamawiającego (pominięte): 1"), std::string::npos) << wszystkie;
    EXPECT_NE(wszystkie.find("bez „id” i bez „name” (pominięci): 1"), std::string::npos) << wszystkie;
}

TEST(wczytywanie, ocds_refusals) {
    OpcjeWczytywania cpv;
    cpv.Klucz = KluczObszaru::Cpv;
    cpv.CyfryCpv = 3;
    const auto krotki =
        Blad("{\"releases\": [\n{\"ocid\": \"a\", \"tender\": {\"tenderers\": [{\"id\": \"A\"}],\n"
             "\"items\": [{\"classification\": {\"scheme\": \"CPV\", \"id\": \"4a\"}}]}}]}",
             cpv);
    EXPECT_NE(krotki.find("wiersz 2"), std::string::npos) << krotki;
    EXPECT_NE(krotki.find("„4a”"), std::string::npos) << krotki;

    // This release has neither an ocid nor a tender.id to name it, so it is refused and the
    // message names the ocid field.
    const auto bez_nazwy = Blad(R"({"releases": [{"tender": {"tenderers": [{"id": "A"}]}}]})");
    EXPECT_NE(bez_nazwy.find("„ocid”"), std::string::npos) << bez_nazwy;

    // The field limit also holds for a JSON string, here a bidder id.
    const auto dluga = Blad(R"({"ocid": "a", "tender": {"tenderers": [{"id": ")" +
                            std::string(kMaksDlugoscPola + 1, 'x') + "\"}]}}");
    EXPECT_NE(dluga.find("4 096"), std::string::npos) << dluga;
}

/// A release with `glebokosc` levels of nesting in all, the deepest an array inside its own field.
std::string Zagniezdzone(int glebokosc) {
    // The package, its releases array and the release are three levels.
    const int tablice = glebokosc - 3;
    // For glebokosc 10: the package, the releases array and the release make 3 levels, then 7 '['
    // and 7 ']'. The tender branch goes only 3 levels into the release, so "x" holds the deepest
    // point.
    return R"({"releases": [{"ocid": "a", "tender": {"tenderers": [{"id": "A"}]}, "x": )" +
           std::string(static_cast<std::size_t>(tablice), '[') +
           std::string(static_cast<std::size_t>(tablice), ']') + "}]}";
}

TEST(wczytywanie, limit_of_json_nesting) {
    // Exactly kMaksGlebokoscJson levels are read; one more is refused.
    EXPECT_EQ(ParyOfert(WczytajDane(Zagniezdzone(kMaksGlebokoscJson), "d.json")), (Pary{{"A", "a"}}));
    EXPECT_NE(Blad(Zagniezdzone(kMaksGlebokoscJson + 1)).find("zagnieżdżenie"), std::string::npos);
    // Far past the limit is refused as soon as the limit is passed, not after building the whole depth.
    EXPECT_NE(Blad(std::string(10'000'000, '[')).find("zagnieżdżenie"), std::string::npos);
}

/// `n` long rows, each a new bidder (or each a new area of one bidder).
std::string NoweWiersze(std::size_t n, bool oferenci) {
    // Rows look like "f0;X\n", "f1;X\n", … (new bidders) or "A;o0\n", "A;o1\n", … (new areas of
    // A). About 16 bytes per row is reserved up front.
    std::string s;
    s.reserve(n * 16);
    for (std::size_t i = 0; i < n; ++i)
        s.append(oferenci ? "f" : "A;o").append(std::to_string(i)).append(oferenci ? ";X\n" : "\n");
    return s;
}

// The limit itself is read, one more is refused (the first row being undecided as a header until the end
// lets it pass during the read).
TEST(wczytywanie, limit_of_bidders) {
    // Every row is a distinct bidder in area X, so the table holds exactly kMaksOferentow of them.
    EXPECT_EQ(WczytajDane(NoweWiersze(kMaksOferentow, true), "d.csv").Oferenci.size(), kMaksOferentow);
    EXPECT_NE(Blad(NoweWiersze(kMaksOferentow + 1, true)).find("1 000 000 różnych oferentów"),
              std::string::npos);
}

TEST(wczytywanie, limit_of_areas) {
    // The bids table holds more tenders than who bid where holds areas: a country split into markets.
    const auto t = WczytajPrzetargi(NoweWiersze(kMaksObszarow + 1, false), "dane.csv");
    EXPECT_EQ(t.Przetargi.size(), kMaksObszarow + 1);
    try {
        WidokDanych(t, {}, "dane.csv");
        ADD_FAILURE();
    } catch (const BladWczytywania& e) {
        EXPECT_NE(std::string(e.what()).find("1 000 000 różnych obszarów"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("wiersz 1 000 001"), std::string::npos) << e.what();
    }
}

TEST(wczytywanie, limit_of_bids) {
    // A matrix of 4 000 bidders x 2 501 areas, all present: 10 004 000 cells.
    std::string m = "x";
    // The header is "x;0;1;…;2500" and each row is "f<n>" followed by 2501 cells of ";1".
    for (int i = 0; i < 2501; ++i)
        (m += ';') += std::to_string(i);
    std::string wiersz;
    for (int i = 0; i < 2501; ++i)
        wiersz += ";1";
    for (int f = 0; f < 4000; ++f)
        m += "\nf" + std::to_string(f) + wiersz;
    const auto tekst = Blad(m);
    EXPECT_NE(tekst.find("10 000 000 ofert"), std::string::npos) << tekst;
    EXPECT_NE(tekst.find("wiersz 4 000"), std::string::npos) << tekst;
}

TEST(wczytywanie, limit_of_file_size) {
    // Refused before it is read: a sparse file takes no disk space.
    const auto sciezka = std::filesystem::temp_directory_path() / "zmowy_test_import_duzy.csv";
    { std::ofstream(sciezka) << "A;X\n"; }
    // The extended bytes are zeros, which the reader would refuse as a zero byte. Getting "za
    // duży" instead shows the size is checked before reading.
    std::filesystem::resize_file(sciezka, kMaksRozmiarPliku + 1);
    try {
        WczytajPlik(sciezka);
        ADD_FAILURE();
    } catch (const BladWczytywania& e) {
        EXPECT_NE(std::string(e.what()).find("za duży"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("zmowy_test_import_duzy.csv"), std::string::npos) << e.what();
    }
    // Reached even when no exception is thrown, since ADD_FAILURE does not stop the test.
    std::filesystem::remove(sciezka);
}

TEST(wczytywanie, file_read_and_named) {
    const auto sciezka = std::filesystem::temp_directory_path() / "zmowy_test_import.csv";
    { std::ofstream(sciezka, std::ios::binary) << "A;X\nB;\n"; }
    try {
        WczytajPlik(sciezka);
        ADD_FAILURE();
    } catch (const BladWczytywania& e) {
        // The full message has this layout: only the file's name (not its directory), then the
        // physical line, the fault and the column.
        EXPECT_EQ(std::string(e.what()),
                  "Plik „zmowy_test_import.csv”, wiersz 2: pusta nazwa obszaru (kolumna 2).");
    }
    { std::ofstream(sciezka, std::ios::binary) << "A;X\nB;Y\n"; }
    EXPECT_EQ(ParyOfert(WczytajPlik(sciezka)), (Pary{{"A", "X"}, {"B", "Y"}}));
    std::filesystem::remove(sciezka);
    // The file is gone by now, and a directory is not a readable file; both are refused with the
    // same error type.
    EXPECT_THROW(WczytajPlik(sciezka), BladWczytywania);
    EXPECT_THROW(WczytajPlik(std::filesystem::temp_directory_path()), BladWczytywania);
}

// ---------------------------------------------------------------------------------------------------------
// The digest of the bytes read.

TEST(sha256, standard_vectors_and_padding_boundaries) {
    // The three examples of FIPS 180-4, the empty message, and lengths around the padding's edges (one or
    // two final blocks), whose digests come from Python's hashlib.
    const struct {
        std::string dane;
        const char* skrot;
    } przypadki[] = {
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        {std::string(120, 'a'), "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
    };
    // 55 bytes plus the 0x80 byte and the 8-byte length fill one 64-byte block exactly (55 + 1 + 8
    // = 64), while 56 needs a second block. 119 and 120 test the same edge at 128. Traces show the
    // size, not the million-byte text.
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.dane.size());
        EXPECT_EQ(Sha256Hex(p.dane), p.skrot);
    }
    // Every byte value, high bits included.
    std::string bajty;
    // 3 × 256 = 768 bytes, exactly 12 blocks, so the padding takes a block of its own. The cast
    // makes 128..255 negative where char is signed, which the digest must still treat as unsigned
    // bytes.
    for (int r = 0; r < 3; ++r)
        for (int b = 0; b < 256; ++b)
            bajty.push_back(static_cast<char>(b));
    EXPECT_EQ(Sha256Hex(bajty), "f3a25aa93aa2fbba28d79260535bbd6a5eb0fc1c24a8b0f04e12b484c1dfe363");
}

TEST(sha256, table_holds_the_digest_of_the_bytes_read) {
    // The file's raw bytes, not the text decoded from them (a BOM kept, Windows-1250 letters as they
    // are); for the shipped sample, sha256sum's value.
    const std::filesystem::path katalog = ZMOWY_PRZYKLADY;
    EXPECT_EQ(WczytajPlik(katalog / "podzial_dlugi.tsv").Sha256,
              "3f525434497fd9e856a3e4d4b8a4c809f27b219ecde3c13bdc50e2a7c746cb00");
    const std::string cp1250 = "Firma \xa3\xf3"
                               "d\xbc;Mazowieckie\r\nB;X\r\n";
    // Decoding changes the text but not the digest, which matches that of the input bytes.
    EXPECT_EQ(WczytajDane(cp1250, "x.csv").Sha256, Sha256Hex(cp1250));
    const std::string bom = "\xef\xbb\xbf"
                            "A;X\n";
    EXPECT_EQ(WczytajDane(bom, "x.csv").Sha256, Sha256Hex(bom));
}

// ---------------------------------------------------------------------------------------------------------
// The shipped samples: each market reads the same in its three forms.

TEST(wczytywanie, samples_read_alike_in_all_forms) {
    const std::filesystem::path katalog = ZMOWY_PRZYKLADY;
    struct Probka {
        const char* dlugi;
        const char* macierz;
        const char* ocds;
        KluczObszaru klucz;
        std::string kodowanie;
        char separator;
    };
    // Each market comes as a long file, a matrix and OCDS. The OCDS read is given the key (region
    // or CPV) that the text forms use as areas, and the bidders' display names must match across
    // all three forms.
    for (const auto& p :
         {Probka{"losowy_dlugi.csv", "losowy_macierz.csv", "losowy.json", KluczObszaru::Region, "UTF-8", ','},
          Probka{"podzial_dlugi.tsv", "podzial_macierz.csv", "podzial.json", KluczObszaru::Cpv, "UTF-8",
                 '\t'},
          Probka{"polski_dlugi.csv", "polski_macierz.csv", "polski.jsonl", KluczObszaru::Region,
                 "Windows-1250", ';'}}) {
        SCOPED_TRACE(p.dlugi);
        const auto dlugi = WczytajPlik(katalog / p.dlugi);
        const auto macierz = WczytajPlik(katalog / p.macierz);
        OpcjeWczytywania o;
        o.Klucz = p.klucz;
        const auto ocds = WczytajPlik(katalog / p.ocds, o);
        EXPECT_EQ(dlugi.Format, "long");
        EXPECT_EQ(macierz.Format, "matrix");
        EXPECT_EQ(ocds.Format, "ocds");
        EXPECT_EQ(dlugi.Kodowanie, p.kodowanie);
        EXPECT_EQ(dlugi.Separator, p.separator);
        // Every sample market has 12 bidders and no repeated pair in its long form.
        EXPECT_EQ(dlugi.Oferenci.size(), 12u);
        EXPECT_EQ(dlugi.Duplikaty, 0u);
        EXPECT_EQ(ParyOfert(macierz), ParyOfert(dlugi));
        EXPECT_EQ(ParyOfert(ocds), ParyOfert(dlugi));
    }
    // The Polish matrix is also detected as Windows-1250, and a name with Polish letters comes out
    // decoded.
    const auto pl = WczytajPlik(katalog / "polski_macierz.csv");
    EXPECT_EQ(pl.Kodowanie, "Windows-1250");
    EXPECT_EQ(pl.Separator, ';');
    EXPECT_NE(
        std::find(pl.Oferenci.begin(), pl.Oferenci.end(), "Przedsiębiorstwo Budowlane Żuraw sp. z o.o."),
        pl.Oferenci.end());
    // This matrix starts with a BOM, while its long twin is plain UTF-8.
    EXPECT_EQ(WczytajPlik(katalog / "podzial_macierz.csv").Kodowanie, "UTF-8 (BOM)");

    // The planted split: three groups of four firms, each group within its own ten areas.
    const auto podzial = WczytajPlik(katalog / "podzial_macierz.csv");
    // With rows and columns in file order, bidders 0–3 hold areas 0–9, 4–7 hold 10–19, and 8–11
    // hold 20–29. For bidder 5 and area 13: 13 / 10 = 1 = 5 / 4.
    for (std::size_t i = 0; i < podzial.Oferenci.size(); ++i)
        for (const auto a : podzial.ObszaryOferenta[i])
            EXPECT_EQ(a / 10, i / 4) << podzial.Oferenci[i];
}

} // namespace
