// The bids table as the readers fill it: amounts, flags and dates as exports write them, columns chosen
// or found from headers, refusals naming line, column and text, the same bids from every form of the
// shipped samples, and the shared real data sets opened with --columns against a plain reading.

#include "import/kolumny.hpp"
#include "import/wartosci.hpp"
#include "import/wczytywanie.hpp"
#include "import/xlsx.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace zmowy;

std::string Plik(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string Blad(const std::string& dane, const OpcjeWczytywania& o = {}) {
    try {
        WczytajPrzetargi(dane, "oferty.csv", o);
    } catch (const BladWczytywania& e) {
        return e.what();
    }
    ADD_FAILURE() << "read without refusal: " << dane;
    return {};
}

// ---------------------------------------------------------------------------------------------------------
// Cells.

TEST(przetargi, amounts_as_exports_write_them) {
    struct Przypadek {
        const char* tekst;
        char dziesietny; // --decimal; 0 found from the cell
        bool poprawna;
        double wartosc;
        char wskazuje;
        bool dwuznaczna;
        const char* waluta;
    };
    const std::vector<Przypadek> przypadki = {
        {"1 234 567,89", 0, true, 1234567.89, ',', false, ""},
        {"1.234.567,89", 0, true, 1234567.89, ',', false, ""},
        {"1234567.89", 0, true, 1234567.89, '.', false, ""},
        {"1,234,567.89", 0, true, 1234567.89, '.', false, ""},
        {"1\xC2\xA0"
         "234\xC2\xA0"
         "567,89 zł",
         0, true, 1234567.89, ',', false, "PLN"},
        {"1\xE2\x80\xAF"
         "234,5 PLN",
         0, true, 1234.5, ',', false, "PLN"},
        {"€ 1.234,50", 0, true, 1234.5, ',', false, "EUR"},
        {"USD 12", 0, true, 12, 0, false, "USD"},
        {"-1 000 zł", 0, true, -1000, 0, false, "PLN"},
        {"1'234'567.50", 0, true, 1234567.5, '.', false, ""},
        {"1.234.567", 0, true, 1234567, ',', false, ""}, // the repeated point groups
        {"0,125", 0, true, 0.125, ',', false, ""},
        {"1234,567", 0, true, 1234.567, ',', false, ""},
        {"1,234", 0, true, 1234, 0, true, ""},
        {"1.234", 0, true, 1234, 0, true, ""},
        {"1,234", ',', true, 1.234, 0, false, ""},
        {"1,234", '.', true, 1234, 0, false, ""},
        {"1.5e-05", 0, true, 1.5e-05, '.', false, ""},
        {"100869169.08", 0, true, 100869169.08, '.', false, ""},
        {"1 234,5", '.', false, 0, 0, false, ""}, // contradicts --decimal
        {"1,23,4", 0, false, 0, 0, false, ""},
        {"12 34", 0, false, 0, 0, false, ""},
        {"1.234,5.6", 0, false, 0, 0, false, ""},
        {"abc", 0, false, 0, 0, false, ""},
        {"12zł3", 0, false, 0, 0, false, ""},
        {"1,", 0, false, 0, 0, false, ""},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.tekst);
        const auto k = CzytajKwote(p.tekst, p.dziesietny);
        EXPECT_EQ(k.Poprawna, p.poprawna);
        if (!p.poprawna)
            continue;
        EXPECT_EQ(k.Wartosc, p.wartosc);
        EXPECT_EQ(k.Wskazuje, p.wskazuje);
        EXPECT_EQ(k.Dwuznaczna, p.dwuznaczna);
        EXPECT_EQ(k.Waluta, std::string_view(p.waluta));
    }
    EXPECT_EQ(CzytajKwote("1.234", 0).WartoscDziesietna, 1.234);
}

TEST(przetargi, flags_and_dates) {
    for (const auto* t : {"1", "1.0", "TAK", "tak", "Yes", "true", "X", "x"})
        EXPECT_EQ(CzytajFlage(t), 1) << t;
    for (const auto* t : {"0", "0.0", "NIE", "nie", "no", "FALSE"})
        EXPECT_EQ(CzytajFlage(t), 0) << t;
    EXPECT_EQ(CzytajFlage(""), -1);
    EXPECT_EQ(CzytajFlage("2"), -2);
    EXPECT_EQ(CzytajFlage("wybrana"), -2);

    struct Data {
        const char* tekst;
        bool poprawna;
        std::int64_t sekundy;
    };
    const std::int64_t dzien = 86400, d2024 = DniOdEpoki(2024, 3, 5) * dzien;
    for (const auto& d : std::vector<Data>{
             {"2024-03-05", true, d2024},
             {"05.03.2024", true, d2024},
             {"2024-03-05T10:30:15Z", true, d2024 + 37815},
             {"2024-03-05 10:30", true, d2024 + 37800},
             {"2024-03-05T10:30:00+01:00", true, d2024 + 34200},
             {"05.03.2024 10:30:15", true, d2024 + 37815},
             {"1980", true, DniOdEpoki(1980, 1, 1) * dzien},
             {"1274918400", true, 1274918400},
             {"366", true, 366},
             {"2024-02-29", true, DniOdEpoki(2024, 2, 29) * dzien},
             {"2023-02-29", false, 0},
             {"31.04.2024", false, 0},
             {"2024-13-01", false, 0},
             {"2024-03-05T25:00", false, 0},
             {"5 marca 2024", false, 0},
         }) {
        std::int64_t s = 0;
        EXPECT_EQ(CzytajDate(d.tekst, s), d.poprawna) << d.tekst;
        if (d.poprawna) {
            EXPECT_EQ(s, d.sekundy) << d.tekst;
        }
    }
    EXPECT_EQ(DniOdEpoki(1970, 1, 1), 0);
    char b[32];
    EXPECT_EQ(TekstDaty(d2024, b), "2024-03-05");
    EXPECT_EQ(TekstDaty(d2024 + 37815, b), "2024-03-05T10:30:15Z");
    EXPECT_EQ(TekstDaty(-dzien, b), "1969-12-31");

    // pandas' missing time written as seconds is no date, and the notes say how many cells had it.
    const auto t =
        WczytajPrzetargi("przetarg;oferent;kwota;data\nT;A;1;1274918400\nT;B;2;-9223372037\n", "daty.csv");
    ASSERT_EQ(t.Oferty.size(), 2u);
    EXPECT_EQ(t.Oferty[0].Data, 1274918400);
    EXPECT_EQ(t.Oferty[1].Data, kBrakDaty);
    EXPECT_NE(std::find_if(t.Ostrzezenia.begin(), t.Ostrzezenia.end(),
                           [](const std::string& u) { return u.find("(NaT)") != std::string::npos; }),
              t.Ostrzezenia.end());
}

TEST(przetargi, columns_option_items) {
    const auto w = CzytajWyborKolumn("tender=Numer postępowania,bidder=3,amount=Cena, brutto,winner=Wybrana");
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[0].Naglowek, "Numer postępowania");
    EXPECT_EQ(w[1].Klucz, KluczKolumny::Oferent);
    EXPECT_EQ(w[1].Numer, 3u);
    EXPECT_EQ(w[2].Naglowek, "Cena, brutto") << "a comma inside a header stays";
    EXPECT_EQ(w[3].Klucz, KluczKolumny::Zwyciezca);
    for (const auto* zle : {"", "kwota=Cena", "tender=", "tender=0", "tender=A,tender=B", "tender"})
        EXPECT_THROW(CzytajWyborKolumn(zle), BladWczytywania) << zle;
    EXPECT_EQ(NormalizujNaglowek("  Pre-Tender Estimate (PTE) "), "pre tender estimate (pte)");
    EXPECT_EQ(NormalizujNaglowek("BID_VALUE"), "bid value");
    EXPECT_EQ(NormalizujNaglowek("ZAMAWIAJĄCY"), "zamawiający");
}

// ---------------------------------------------------------------------------------------------------------
// Tables.

TEST(przetargi, a_table_with_headers_found_and_its_notes) {
    // Polish headers, a lot column, a consortium's two rows in one tender, an extra column, X winners.
    const std::string csv = "Nr postępowania;Część;Wykonawca;Cena oferty;Wybrana;Data;Województwo;Uwagi\n"
                            "ZP/1;1;Alfa;1 200,50 zł;X;05.03.2024;mazowieckie;\n"
                            "ZP/1;1;Beta;1 300,00 zł;;05.03.2024;mazowieckie;spóźniona\n"
                            "ZP/1;2;Alfa;900 zł;;06.03.2024;mazowieckie;\n"
                            "ZP/1;2;Alfa;950 zł;X;06.03.2024;mazowieckie;wariant\n"
                            "ZP/2;;Gamma;2 000,00 zł;X;2024-04-01;łódzkie;\n";
    const auto t = WczytajPrzetargi(csv, "oferty.csv");
    EXPECT_EQ(t.Format, "table");
    ASSERT_EQ(t.Przetargi.size(), 3u);
    EXPECT_EQ(t.Przetargi[0].Nazwa, "ZP/1 / 1");
    EXPECT_EQ(t.Przetargi[1].Postepowanie, "ZP/1");
    EXPECT_EQ(t.Przetargi[1].Czesc, "2");
    EXPECT_EQ(t.Przetargi[2].Nazwa, "ZP/2");
    ASSERT_EQ(t.Oferty.size(), 5u);
    EXPECT_EQ(t.Oferty[0].Kwota, 1200.5);
    EXPECT_EQ(t.Oferty[2].Kwota, 900);
    EXPECT_EQ(t.Oferty[0].Zwyciezca, 1);
    EXPECT_EQ(t.Oferty[1].Zwyciezca, 0) << "an empty cell is a loss where winners are marked X";
    EXPECT_EQ(t.Oferty[4].Data, DniOdEpoki(2024, 4, 1) * 86400);
    EXPECT_EQ(t.Waluty, std::vector<std::string>{"PLN"});
    EXPECT_EQ(t.SeparatorDziesietny, ',');
    EXPECT_EQ(t.Oferty[4].Wiersz, 6u);
    ASSERT_EQ(t.Dodatkowe.size(), 1u);
    EXPECT_EQ(t.Dodatkowe[0].Naglowek, "Uwagi");
    EXPECT_EQ(t.Dodatkowe[0].Wartosci, (std::vector<std::string>{"spóźniona", "wariant"}));
    const auto uwagi = [&](const char* fragment) {
        for (const auto& u : t.Ostrzezenia)
            if (u.find(fragment) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(uwagi("Kolumny rozpoznane po nagłówkach: przetarg — kolumna 1 („Nr postępowania”)"));
    EXPECT_TRUE(uwagi("separator dziesiętny „,”"));
    EXPECT_TRUE(uwagi("znakiem X"));

    const auto s = PodsumujOdczyt(t);
    EXPECT_EQ(s.Powtorzone, 1u);
    EXPECT_EQ(s.Zwyciezcy, 3u);
    EXPECT_EQ(s.BezZwyciezcy, 0u);

    // Who bid where: Alfa's two bids in lot 2 count once; by procedure the lots merge; by a column.
    const auto w = WczytajDane(csv, "oferty.csv");
    EXPECT_EQ(w.Obszary, (std::vector<std::string>{"ZP/1 / 1", "ZP/1 / 2", "ZP/2"}));
    EXPECT_EQ(w.Oferty, 5u);
    EXPECT_EQ(w.Duplikaty, 1u);
    OpcjeWczytywania o;
    UstawKluczObszaru(o, "tender");
    EXPECT_EQ(WczytajDane(csv, "oferty.csv", o).Obszary, (std::vector<std::string>{"ZP/1", "ZP/2"}));
    UstawKluczObszaru(o, "region");
    EXPECT_EQ(WczytajDane(csv, "oferty.csv", o).Obszary,
              (std::vector<std::string>{"mazowieckie", "łódzkie"}));
    UstawKluczObszaru(o, "Data");
    EXPECT_EQ(WczytajDane(csv, "oferty.csv", o).Obszary,
              (std::vector<std::string>{"05.03.2024", "06.03.2024", "2024-04-01"}))
        << "a used column named as the area key is kept by its header too";
}

TEST(przetargi, columns_chosen_by_header_or_number) {
    const std::string csv = "a,b,c,d\nT1,F1,\"1,234.5\",1\nT1,F2,99,0\nT2,F1,7,1\n";
    OpcjeWczytywania o;
    o.Kolumny = "tender=a,bidder=2,amount=C,winner=4";
    const auto t = WczytajPrzetargi(csv, "x.csv", o);
    ASSERT_EQ(t.Oferty.size(), 3u);
    EXPECT_EQ(t.Oferty[0].Kwota, 1234.5);
    EXPECT_EQ(t.Oferenci, (std::vector<std::string>{"F1", "F2"}));
    ASSERT_EQ(t.Kolumny.size(), 4u);
    EXPECT_EQ(t.Kolumny[2].Naglowek, "c");
    EXPECT_EQ(t.Kolumny[2].Powod, "--columns");
    EXPECT_EQ(t.Dodatkowe.size(), 0u);
}

TEST(przetargi, refusals_name_line_column_and_text) {
    struct Przypadek {
        const char* nazwa;
        std::string dane;
        std::string kolumny;
        char dziesietny;
        std::vector<std::string> fragmenty;
    };
    const std::string n = "Przetarg;Oferent;Kwota;Wybrana;Data\n";
    const std::vector<Przypadek> przypadki = {
        {"a word as an amount",
         n + "T;A;100;1;2024\nT;B;sto;0;2024\n",
         "",
         0,
         {"wiersz 3", "kolumna 3", "„sto”"}},
        {"a bad winner", n + "T;A;100;może;2024\n", "", 0, {"wiersz 2", "kolumna 4", "„może”", "TAK/NIE"}},
        {"a bad date", n + "T;A;100;1;30.02.2024\n", "", 0, {"wiersz 2", "kolumna 5", "„30.02.2024”"}},
        {"an empty tender", n + "T;A;100;1;2024\n;B;1;0;2024\n", "", 0, {"wiersz 3", "pusty identyfikator"}},
        {"both readings fit",
         n + "T;A;1,234;1;2024\nT;B;2,500;0;2024\n",
         "",
         0,
         {"wiersz 2", "kolumna 3", "„1,234”", "--decimal"}},
        {"comma and point both decimal",
         n + "T;A;1,5;1;2024\nT;B;2.25;0;2024\n",
         "",
         0,
         {"„1,5”", "wiersz 2", "„2.25”", "wiersz 3"}},
        {"against --decimal", n + "T;A;1 234,5;1;2024\n", "", '.', {"wiersz 2", "„1 234,5”", "„.”"}},
        {"a cell past the header", n + "T;A;1;1;2024;x\n", "", 0, {"wiersz 2", "kolumna 6"}},
        {"--columns names no such header", "a;b;c\n1;2;3\n", "tender=x", 0, {"„x”", "„a”, „b”, „c”"}},
        {"--columns past the last column", "a;b;c\n1;2;3\n", "tender=4", 0, {"tender=4", "kolumn: 3"}},
        {"--columns without the tender", "a;b;c\n1;2;3\n", "bidder=a", 0, {"tender="}},
        {"no tender header found", "Oferent;Kwota;X\nA;1;2\n", "", 0, {"kolumny przetargu"}},
        {"--columns on the long form", "A;X\nB;Y\n", "tender=1", 0, {"--columns"}},
        {"an old workbook",
         std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "xxxx",
         "",
         0,
         {".xls", ".xlsx"}},
        {"a PDF", "%PDF-1.7\n", "", 0, {"PDF", "CSV"}},
        {"an ODS",
         std::string("PK\x03\x04", 4) + "mimetypeapplication/vnd.oasis.opendocument.spreadsheet",
         "",
         0,
         {".ods", "CSV"}},
        {"UTF-16 cut short",
         std::string("\xFF\xFE"
                     "A\0;",
                     5),
         "",
         0,
         {"nieparzysta"}},
        {"UTF-16 lone surrogate",
         std::string("\xFF\xFE"
                     "A\0\x00\xD8;\0",
                     8),
         "",
         0,
         {"surogat"}},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        OpcjeWczytywania o;
        o.Kolumny = p.kolumny;
        o.Dziesietny = p.dziesietny;
        if (p.kolumny == "tender=1")
            o.Format = FormatDanych::Dlugi;
        if (std::string(p.nazwa) == "no tender header found")
            o.Format = FormatDanych::Tabela;
        const auto tekst = Blad(p.dane, o);
        EXPECT_NE(tekst.find("Plik „oferty.csv”"), std::string::npos) << tekst;
        for (const auto& f : p.fragmenty)
            EXPECT_NE(tekst.find(f), std::string::npos) << tekst << "\n  lacks: " << f;
    }
}

TEST(przetargi, ambiguous_amounts_settled_by_the_column_or_by_the_option) {
    const std::string csv = "Przetarg;Kwota\nT;1,234\nT;2 000,5\n";
    EXPECT_EQ(WczytajPrzetargi(csv, "k.csv").Oferty[0].Kwota, 1.234) << "the other cell proves the comma";
    OpcjeWczytywania o;
    o.Dziesietny = '.';
    EXPECT_NE(Blad(csv, o).find("„2 000,5”"), std::string::npos);
    const std::string tysiace = "Przetarg;Kwota\nT;1.234\nT;1.000.000\n";
    EXPECT_EQ(WczytajPrzetargi(tysiace, "k.csv").Oferty[0].Kwota, 1234) << "the repeated point groups";
    EXPECT_EQ(WczytajPrzetargi("Przetarg;Kwota\nT;1,234\n", "k.csv",
                               [] {
                                   OpcjeWczytywania d;
                                   d.Dziesietny = ',';
                                   return d;
                               }())
                  .Oferty[0]
                  .Kwota,
              1.234);
}

TEST(przetargi, a_file_without_bidders_reads_and_the_allocation_says_why_not) {
    const std::string csv = "Tender,Bid_value,Winner,Date\n1,100.5,1.0,366\n1,120,0.0,366\n2,80,1,1098\n";
    const auto t = WczytajPrzetargi(csv, "bez.csv");
    EXPECT_EQ(t.Oferty[2].Data, 1098) << "four digits among other integers are seconds, not a year";
    EXPECT_EQ(WczytajPrzetargi("Tender,Bid_value,Date\n1,1,1998\n2,1,2001\n", "lata.csv").Oferty[1].Data,
              DniOdEpoki(2001, 1, 1) * 86400);
    EXPECT_EQ(t.Przetargi.size(), 2u);
    EXPECT_EQ(t.Oferty.size(), 3u);
    EXPECT_FALSE(t.MaOferentow());
    EXPECT_TRUE(t.MaKwoty());
    try {
        WczytajDane(csv, "bez.csv");
        ADD_FAILURE();
    } catch (const BladWczytywania& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("żadnego oferenta"), std::string::npos) << m;
        EXPECT_NE(m.find("oferty: 3"), std::string::npos) << m;
    }
}

// ---------------------------------------------------------------------------------------------------------
// The shipped samples: one set of tenders in every form.

using Oferty = std::vector<std::tuple<std::string, std::string, double, int, std::int64_t>>;

/// Per bid: tender, bidder id, amount, winner, date.
Oferty OfertyTabeli(const TabelaPrzetargow& t, const std::string& przedrostek = {}) {
    Oferty o;
    for (const auto& b : t.Oferty) {
        auto przetarg = t.Przetargi[b.Przetarg].Nazwa;
        if (!przedrostek.empty() && przetarg.rfind(przedrostek, 0) == 0)
            przetarg.erase(0, przedrostek.size());
        o.emplace_back(przetarg, b.Oferent == kBrak ? "" : t.Identyfikatory[b.Oferent], b.Kwota, b.Zwyciezca,
                       b.Data);
    }
    return o;
}

TEST(przetargi, samples_give_the_same_bids_in_every_form) {
    const std::filesystem::path k = ZMOWY_PRZYKLADY;
    const auto csv = WczytajPlikPrzetargow(k / "przetargi_pl.csv");
    EXPECT_EQ(csv.Kodowanie, "Windows-1250");
    EXPECT_EQ(csv.Separator, ';');
    ASSERT_EQ(csv.Oferty.size(), 35u);
    EXPECT_EQ(csv.Przetargi.size(), 8u);
    EXPECT_EQ(csv.Kolumny.size(), 10u) << "every column found from its Polish header";
    const auto oczekiwane = OfertyTabeli(csv);

    const auto unicode = WczytajPlikPrzetargow(k / "przetargi_unicode.txt");
    EXPECT_EQ(unicode.Kodowanie, "UTF-16 LE (BOM)");
    EXPECT_EQ(unicode.Separator, '\t');
    EXPECT_EQ(OfertyTabeli(unicode), oczekiwane);

    // UTF-16 BE and UTF-8 with a BOM of the same text.
    const auto le = Plik(k / "przetargi_unicode.txt");
    std::string be = le;
    for (std::size_t i = 0; i + 1 < be.size(); i += 2)
        std::swap(be[i], be[i + 1]);
    EXPECT_EQ(WczytajPrzetargi(be, "be.txt").Kodowanie, "UTF-16 BE (BOM)");
    EXPECT_EQ(OfertyTabeli(WczytajPrzetargi(be, "be.txt")), oczekiwane);

    if (XlsxDostepny()) {
        const auto xlsx = WczytajPlikPrzetargow(k / "przetargi.xlsx");
        EXPECT_EQ(OfertyTabeli(xlsx), oczekiwane);
        EXPECT_EQ(xlsx.Zamawiajacy, csv.Zamawiajacy);
        EXPECT_EQ(xlsx.KodyCpv, csv.KodyCpv);
        OpcjeWczytywania o;
        o.Arkusz = "Uwagi";
        EXPECT_NE(Blad(Plik(k / "przetargi.xlsx"), o).find("kolumny przetargu"), std::string::npos);
        o.Arkusz = "Brak";
        EXPECT_NE(Blad(Plik(k / "przetargi.xlsx"), o).find("„Oferty”, „Uwagi”"), std::string::npos);
    } else {
        EXPECT_NE(Blad(Plik(k / "przetargi.xlsx")).find("CSV"), std::string::npos);
    }

    // OCDS: the same bids (tenders named by their ocid, bidders by their party id, so compared by name),
    // amounts and winning bids.
    const auto ocds = WczytajPlikPrzetargow(k / "przetargi_ocds.json");
    using Cena = std::tuple<std::string, std::string, double, bool>;
    const auto Ceny = [](const TabelaPrzetargow& t, const std::string& przedrostek) {
        std::vector<Cena> c;
        for (const auto& b : t.Oferty) {
            auto przetarg = t.Przetargi[b.Przetarg].Nazwa;
            if (przetarg.rfind(przedrostek, 0) == 0)
                przetarg.erase(0, przedrostek.size());
            c.emplace_back(przetarg, t.Oferenci[b.Oferent], b.Kwota, b.Zwyciezca == 1);
        }
        std::sort(c.begin(), c.end());
        return c;
    };
    EXPECT_EQ(Ceny(ocds, "ocds-przyklad-"), Ceny(csv, ""));
}

// ---------------------------------------------------------------------------------------------------------
// The shared real data sets, opened with --columns, against a plain split of their lines.

struct ZbiorDanych {
    const char* plik;
    const char* kolumny;
    bool oferenci;
};

TEST(przetargi, shared_data_sets_open_with_columns_as_a_plain_reading_gives_them) {
    const std::filesystem::path katalog = ZMOWY_DANE;
    if (!std::filesystem::is_directory(katalog))
        GTEST_SKIP() << "no " << katalog;
    const std::vector<ZbiorDanych> zbiory = {
        {"DB_Collusion_Brazil_processed.csv",
         "tender=Tender,bidder=Competitors,amount=Bid_value,winner=Winner,date=Date,"
         "estimate=Pre-Tender Estimate (PTE),region=Brazilian State",
         true},
        {"DB_Collusion_America_processed.csv",
         "tender=Tender,bidder=Competitors,amount=Bid_value,winner=Winner,date=Date", true},
        {"DB_Collusion_Switzerland_GR_and_See-Gaster_processed.csv",
         "tender=Tender,amount=Bid_value,winner=Winner,date=Date,label=Collusive_competitor", false},
        {"DB_Collusion_Switzerland_Ticino_processed.csv",
         "tender=Tender,amount=Bid_value,winner=Winner,date=Date,label=Collusive_competitor", false},
    };
    for (const auto& z : zbiory) {
        SCOPED_TRACE(z.plik);
        OpcjeWczytywania o;
        o.Kolumny = z.kolumny;
        const auto t = WczytajPlikPrzetargow(katalog / z.plik, o);

        // The plain reading: one bid a line, fields split at every comma (the files quote nothing).
        const auto tekst = Plik(katalog / z.plik);
        const auto Pola = [](std::string_view linia) {
            std::vector<std::string_view> pola;
            for (std::size_t p = 0;;) {
                const auto q = linia.find(',', p);
                pola.push_back(linia.substr(p, q - p));
                if (q == std::string_view::npos)
                    return pola;
                p = q + 1;
            }
        };
        std::vector<std::string_view> linie;
        for (std::size_t p = 0; p < tekst.size();) {
            auto q = tekst.find('\n', p);
            if (q == std::string::npos)
                q = tekst.size();
            auto l = std::string_view(tekst).substr(p, q - p);
            if (!l.empty() && l.back() == '\r')
                l.remove_suffix(1);
            if (!l.empty())
                linie.push_back(l);
            p = q + 1;
        }
        std::map<std::string, std::size_t, std::less<>> kolumna;
        {
            const auto n = Pola(linie.at(0));
            for (std::size_t i = 0; i < n.size(); ++i)
                kolumna.emplace(std::string(n[i]), i);
        }
        Oferty oczekiwane;
        std::set<std::string_view> przetargi;
        for (std::size_t i = 1; i < linie.size(); ++i) {
            const auto pola = Pola(linie[i]);
            const auto pole = [&](const char* h) { return std::string(pola.at(kolumna.find(h)->second)); };
            przetargi.insert(pola.at(kolumna.find("Tender")->second));
            // pandas' missing time (NaT) as seconds, which the reader takes for no date.
            const auto data = std::strtoll(pole("Date").c_str(), nullptr, 10);
            oczekiwane.emplace_back(pole("Tender"), z.oferenci ? pole("Competitors") : "",
                                    std::strtod(pole("Bid_value").c_str(), nullptr),
                                    std::strtod(pole("Winner").c_str(), nullptr) == 1 ? 1 : 0,
                                    data == -9223372037 ? kBrakDaty : data);
        }
        auto odczytane = OfertyTabeli(t);
        // Dates: the USA's years (its only 4-digit integers) read as years; compared as the file writes
        // them.
        if (std::string(z.plik).find("America") != std::string::npos) {
            std::map<std::int64_t, std::int64_t> lata;
            for (int rok = 1900; rok < 2100; ++rok)
                lata[DniOdEpoki(rok, 1, 1) * 86400] = rok;
            for (auto& b : odczytane)
                if (const auto it = lata.find(std::get<4>(b)); it != lata.end())
                    std::get<4>(b) = it->second;
        }
        EXPECT_EQ(t.Przetargi.size(), przetargi.size());
        EXPECT_EQ(odczytane, oczekiwane);
        EXPECT_EQ(t.MaOferentow(), z.oferenci);
        EXPECT_EQ(t.SeparatorDziesietny, '.');
    }
}

} // namespace
