// The analysis window's behaviour over an in-memory view: what it shows after a table is read, the
// refusals of the boxes, a run, a stopped run, the JSON and the CSV it saves, and its texts.

#include "analysis/json_analizy.hpp"
#include "behaviour/formularz_analizy.hpp"
#include "behaviour/teksty_analizy.hpp"
#include "model/arytmetyka.hpp"
#include "numbers/czytelne.hpp"
#include "numbers/liczby.hpp"
#include "tests/oczekiwania.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>

using namespace zmowy;

namespace {

/// Four bidders over five seen areas, one name with a separator and a quote in it.
TabelaOfert Dane() {
    TabelaOfert t;
    t.Oferenci = {"Alfa", "Beta; \"B\"", "Gamma", "Delta"};
    t.Identyfikatory = t.Oferenci;
    t.Obszary = {"Kraków", "Gdańsk", "Łódź", "Poznań", "Wrocław"};
    t.ObszaryOferenta = {{0, 1}, {2, 3}, {0, 1, 4}, {2}};
    t.Duplikaty = 1;
    t.Oferty = 9;
    t.Format = "long";
    t.Kodowanie = "Windows-1250";
    t.Separator = ';';
    t.Naglowek = true;
    return t;
}

class FormularzAnalizyTest : public ::testing::Test {
protected:
    void SetUp() override { UstawSeparatorDziesietny("."); }
    void TearDown() override { UstawSeparatorDziesietny("."); }

    /// The table read, then a run with the given boxes.
    bool Uruchom(const std::string& A, const std::string& N, const std::string& ziarno,
                 const PostepAnalizy& postep = {}) {
        f.UstawDane(Dane(), "dane.csv");
        w.UstawTekst(PoleAnalizy::Obszary, A);
        w.UstawTekst(PoleAnalizy::Proby, N);
        w.UstawTekst(PoleAnalizy::Ziarno, ziarno);
        return f.Uruchom(postep);
    }

    WidokAnalizyPamieci w;
    FormularzAnalizy f{w};
};

} // namespace

TEST_F(FormularzAnalizyTest, a_table_read_shows_what_was_read) {
    f.UstawDane(Dane(), "dane.csv");
    EXPECT_EQ(w.Napis(NapisAnalizy::Plik), "Plik: dane.csv");
    EXPECT_EQ(w.Napis(NapisAnalizy::Wczytane),
              "Wczytane oferty: 9; oferenci: 4; obszary: 5; powtórzone oferty złożone w jedną: 1.\n"
              "Format: długi (oferent, obszar), separator „;”, kodowanie Windows-1250, wiersz nagłówka: "
              "rozpoznany.");
    ASSERT_EQ(w.Oferenci().size(), 4u);
    EXPECT_EQ(w.Oferenci()[2].Nazwa, "Gamma");
    EXPECT_EQ(w.Oferenci()[2].Oferty, "3");
    EXPECT_EQ(w.Tekst(PoleAnalizy::Obszary), "5");
    EXPECT_FALSE(w.WynikDostepny());
    EXPECT_EQ(f.Json(), "");
    EXPECT_EQ(f.Csv(), "");
}

TEST_F(FormularzAnalizyTest, refusals_are_messages_and_keep_the_last_result) {
    FormularzAnalizy pusty(w);
    EXPECT_FALSE(pusty.Uruchom());
    EXPECT_EQ(w.Komunikaty().back(), "Najpierw otwórz plik z danymi przetargowymi.");

    ASSERT_TRUE(Uruchom("7", "1000", "5"));
    const std::string json = f.Json();
    struct Przypadek {
        std::string A, N, ziarno, komunikat;
    };
    for (const auto& [A, N, ziarno, komunikat] : std::vector<Przypadek>{
             {"4", "1000", "1",
              "Liczba obszarów A musi być liczbą od 5 do 2147483647: w danych jest 5 obszarów, "
              "a każdy z nich należy do rynku; podano 4."},
             {"5", "0", "1", "Liczba prób N musi być liczbą od 1 do 2147483647; podano 0."},
             {"5x", "10", "1", "\"5x\" is an invalid integer"},
             {"5", "10", "-1", "Ziarno musi być liczbą od 0 do 4294967295; podano „-1”."},
             {"5", "10", "4294967296", "Ziarno musi być liczbą od 0 do 4294967295; podano „4294967296”."},
         }) {
        w.UstawTekst(PoleAnalizy::Obszary, A);
        w.UstawTekst(PoleAnalizy::Proby, N);
        w.UstawTekst(PoleAnalizy::Ziarno, ziarno);
        EXPECT_FALSE(f.Uruchom());
        EXPECT_EQ(w.Komunikaty().back(), komunikat);
        EXPECT_EQ(f.Json(), json) << "the last result stays";
    }
}

TEST_F(FormularzAnalizyTest, a_run_shows_the_results_and_gives_the_same_json_as_the_analysis) {
    ASSERT_TRUE(Uruchom(" ", "2000", "77"));
    ASSERT_TRUE(w.WynikDostepny());
    EXPECT_EQ(w.Tekst(PoleAnalizy::Obszary), "5"); // empty A: the areas seen
    // Pairs sharing nothing: Alfa-Beta, Alfa-Delta, Beta-Gamma, Gamma-Delta; the C-score
    // (2 * 2 + 0 * 1 + 2 * 1 + 2 * 3 + 1 * 0 + 3 * 1) / 6 = 2.5.
    EXPECT_EQ(w.Napis(NapisAnalizy::Obserwacja), "A = 5, F = 4; kolizje: 3; obszary konkurencyjne: 3; pary "
                                                 "bez wspólnych obszarów (Z): 4; C-score: 2.5.");
    const WynikAnalizy& wynik = *f.Wynik();
    EXPECT_EQ(w.Napis(NapisAnalizy::TestKolizji),
              "P(liczba kolizji ≤ 3): dokładnie " +
                  TekstCzytelnyP(static_cast<double>(*wynik.DokladneKolizje)) + "; Monte Carlo " +
                  TekstCzytelnyP(wynik.McKolizje->p) + ", przedział 95 % [" +
                  TekstCzytelnyP(wynik.McKolizje->Dolna) + "; " + TekstCzytelnyP(wynik.McKolizje->Gorna) +
                  "] (" + std::to_string(wynik.McKolizje->b) + " z 2\u00A0000 prób, ziarno 77).");
    ASSERT_TRUE(wynik.Staly);
    const WynikModeluStalego& staly = *wynik.Staly;
    EXPECT_EQ(
        w.Napis(NapisAnalizy::TestStalego),
        "Model o stałych brzegach (każdy oferent z tyloma obszarami, a każdy obszar z tyloma oferentami, "
        "co w danych; kolizje i obszary konkurencyjne są w nim stałe): P(pary bez wspólnych obszarów ≥ "
        "4) = " +
            TekstCzytelnyP(staly.Rozlaczne.p) + ", przedział 95 % [" + TekstCzytelnyP(staly.Rozlaczne.Dolna) +
            "; " + TekstCzytelnyP(staly.Rozlaczne.Gorna) + "] (" + std::to_string(staly.Rozlaczne.b) +
            " z 2\u00A0000 próbek); P(C-score ≥ 2.5) = " + TekstCzytelnyP(staly.CScore.p) +
            ", przedział 95 % [" + TekstCzytelnyP(staly.CScore.Dolna) + "; " +
            TekstCzytelnyP(staly.CScore.Gorna) + "] (" + std::to_string(staly.CScore.b) +
            " z 2\u00A0000 próbek). Łańcuch: rozgrzewka 200 wymian, próbka co 20 wymian, wymieniający się "
            "oferenci: 4, ziarno 77.");
    EXPECT_EQ(w.Napis(NapisAnalizy::Pary),
              "Par oferentów: 6; podejrzanych (q < 0.05): 0 przy niezależnych oferentach, 0 przy stałych "
              "brzegach.");
    EXPECT_EQ(w.Napis(NapisAnalizy::Uwagi), kZastrzezenie);
    EXPECT_GE(w.ZmianyPar(), 2);

    std::ostringstream out;
    ZapiszJsonAnalizy(out, *f.Tabela(), wynik, "dane.csv");
    EXPECT_EQ(f.Json(), out.str());
    EXPECT_EQ(nlohmann::json::parse(f.Json())["mc"]["seed"], 77);
    EXPECT_EQ(nlohmann::json::parse(f.Json())["fixed"]["seed"], 77);

    // An empty seed box takes the tick count and shows it.
    w.UstawTekst(PoleAnalizy::Ziarno, "");
    ASSERT_TRUE(f.Uruchom());
    EXPECT_EQ(w.Tekst(PoleAnalizy::Ziarno), std::to_string(f.Wynik()->Ziarno));
}

TEST_F(FormularzAnalizyTest, a_stopped_run_says_so) {
    int wywolania = 0;
    ASSERT_TRUE(Uruchom("5", "1000000", "1", [&](std::int64_t, std::int64_t wszystkie) {
        EXPECT_EQ(wszystkie, 2'000'000); // the trials, then the chain's samples
        return ++wywolania < 2;
    }));
    EXPECT_EQ(wywolania, 2);
    EXPECT_TRUE(f.Wynik()->Przerwana);
    EXPECT_NE(w.Napis(NapisAnalizy::Uwagi).find("Losowanie przerwano po "), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(f.Json())["mc"]["stopped"], true);
}

TEST_F(FormularzAnalizyTest, a_stop_during_the_exact_tails_ends_the_run_and_keeps_the_last_result) {
    ASSERT_TRUE(Uruchom("5", "1000", "1"));
    const std::string json = f.Json();

    // Told of the exact tails' share as they run, each share within 0 .. 1, the last one the whole.
    std::vector<double> udzialy;
    ASSERT_TRUE(f.Uruchom({}, [&](double u) {
        udzialy.push_back(u);
        return true;
    }));
    ASSERT_FALSE(udzialy.empty());
    for (const double u : udzialy) {
        EXPECT_GE(u, 0.0);
        EXPECT_LE(u, 1.0);
    }
    EXPECT_EQ(udzialy.back(), 1.0);
    EXPECT_EQ(f.Json(), json);

    // Stopped there: no trial starts, the run is refused with the exact part's message, and the result
    // shown before stays (not a case "beyond the budget" with a warning).
    int proby = 0;
    EXPECT_FALSE(f.Uruchom(
        [&](std::int64_t, std::int64_t) {
            ++proby;
            return true;
        },
        [](double) { return false; }));
    EXPECT_EQ(proby, 0);
    EXPECT_EQ(w.Komunikaty().back(), "Obliczenie dokładne przerwano.");
    EXPECT_EQ(f.Json(), json);
    EXPECT_TRUE(w.WynikDostepny());
    EXPECT_EQ(TekstPostepuDokladnego(0.379), "Obliczenie dokładne: 37 %");
}

TEST_F(FormularzAnalizyTest, pairs_csv_for_a_polish_spreadsheet) {
    ASSERT_TRUE(Uruchom("8", "100", "1"));
    const std::string csv = f.Csv();
    ASSERT_EQ(csv.rfind("\xEF\xBB\xBFOferent A;Oferent B;k A;k B;Wspólne obszary;Oczekiwane;", 0), 0u);
    // Seven lines, each ending in CRLF and no bare LF.
    std::size_t crlf = 0;
    for (std::size_t i = csv.find('\n'); i != std::string::npos; i = csv.find('\n', i + 1)) {
        EXPECT_EQ(csv[i - 1], '\r');
        ++crlf;
    }
    EXPECT_EQ(crlf, 7u);
    // The pair of Beta and Delta shares area 2: k 2 and 1, expected 2 * 1 / 8 = 0,25 with a comma whatever
    // the locale; the name with a separator is quoted, its quotes doubled.
    // Then the fixed-margins tails: two fractions and an empty mark.
    EXPECT_NE(csv.find("\"Beta; \"\"B\"\"\";Delta;2;1;1;0,25;1;1;;"), std::string::npos) << csv;
    EXPECT_NE(csv.find(";Podejrzana;P (stałe brzegi);q (stałe brzegi);Podejrzana (stałe brzegi)\r\n"),
              std::string::npos);
    UstawSeparatorDziesietny(",");
    EXPECT_EQ(f.Csv(), csv);
    UstawSeparatorDziesietny(".");

    // Without the fixed-margins null its columns are left out.
    w.UstawModele(ModeleZerowe::Niezalezni);
    ASSERT_TRUE(f.Uruchom());
    EXPECT_NE(f.Csv().find("\"Beta; \"\"B\"\"\";Delta;2;1;1;0,25;1;1;\r\n"), std::string::npos) << f.Csv();
    EXPECT_EQ(f.Csv().find("stałe brzegi"), std::string::npos);
}

TEST_F(FormularzAnalizyTest, the_null_models_burn_in_and_thinning_boxes) {
    f.UstawDane(Dane(), "dane.csv");
    w.UstawTekst(PoleAnalizy::Proby, "300");
    w.UstawTekst(PoleAnalizy::Ziarno, "5");
    struct Przypadek {
        std::string rozgrzewka, przerzedzenie, komunikat;
    };
    for (const auto& [rozgrzewka, przerzedzenie, komunikat] : std::vector<Przypadek>{
             {"-1", "",
              "Rozgrzewka łańcucha musi być liczbą wymian od 0 do 2147483647 (puste pole: "
              "domyślna); podano -1."},
             {"", "0",
              "Przerzedzenie łańcucha musi być liczbą wymian od 1 do 2147483647 (puste pole: "
              "domyślne); podano 0."},
         }) {
        w.UstawTekst(PoleAnalizy::Rozgrzewka, rozgrzewka);
        w.UstawTekst(PoleAnalizy::Przerzedzenie, przerzedzenie);
        EXPECT_FALSE(f.Uruchom());
        ASSERT_FALSE(w.Komunikaty().empty());
        EXPECT_EQ(w.Komunikaty().back(), komunikat);
    }
    EXPECT_FALSE(w.WynikDostepny());

    // Only the fixed-margins null, with the chain's steps typed: the independent tests say they were not
    // chosen, and the chain's text shows the steps.
    w.UstawModele(ModeleZerowe::Staly);
    w.UstawTekst(PoleAnalizy::Rozgrzewka, "0");
    w.UstawTekst(PoleAnalizy::Przerzedzenie, "$10");
    ASSERT_TRUE(f.Uruchom()) << w.Komunikaty().back();
    EXPECT_EQ(w.Napis(NapisAnalizy::TestKolizji), "Modelu niezależnych oferentów nie wybrano.");
    EXPECT_EQ(w.Napis(NapisAnalizy::TestObszarow), "");
    EXPECT_NE(w.Napis(NapisAnalizy::TestStalego).find("rozgrzewka 0 wymian, próbka co 16 wymian"),
              std::string::npos)
        << w.Napis(NapisAnalizy::TestStalego);
    const auto j = nlohmann::json::parse(f.Json());
    EXPECT_TRUE(j["mc"].is_null());
    EXPECT_EQ(j["fixed"]["thin"], 16);
    EXPECT_NE(f.Podsumowanie().find("Modelu niezależnych oferentów nie wybrano.\nModel o stałych brzegach ("),
              std::string::npos)
        << f.Podsumowanie();

    w.UstawModele(ModeleZerowe::Niezalezni);
    ASSERT_TRUE(f.Uruchom());
    EXPECT_EQ(w.Napis(NapisAnalizy::TestStalego), "Modelu o stałych brzegach nie wybrano.");
    EXPECT_TRUE(nlohmann::json::parse(f.Json())["fixed"].is_null());

    // The progress text follows the trials, then the chain's samples.
    OpcjeAnalizy o;
    o.Proby = 300;
    EXPECT_EQ(TekstPostepuAnalizy(o, 120), "Próby: 120 z 300.");
    EXPECT_EQ(TekstPostepuAnalizy(o, 420), "Próbki łańcucha (stałe brzegi): 120 z 300.");
    // Weighted draws for two tails beyond the budget sit between them.
    EXPECT_EQ(TekstPostepuAnalizy(o, 120, 1200), "Próby: 120 z 300.");
    EXPECT_EQ(TekstPostepuAnalizy(o, 420, 1200), "Losowanie ważone: 120 z 600.");
    EXPECT_EQ(TekstPostepuAnalizy(o, 1000, 1200), "Próbki łańcucha (stałe brzegi): 100 z 300.");
    o.Niezalezni = false;
    EXPECT_EQ(TekstPostepuAnalizy(o, 120), "Próbki łańcucha (stałe brzegi): 120 z 300.");
}

TEST(teksty_analizy, tests_pairs_and_seeds) {
    UstawSeparatorDziesietny(",");
    PWartoscMonteCarlo mc{0, 99, 0.01, 0, 0.0366};
    EXPECT_EQ(
        TekstTestu("liczba kolizji", 0, std::nullopt, mc, 3),
        "P(liczba kolizji ≤ 0): dokładnie nie do policzenia w budżecie obliczeń dokładnych; Monte Carlo "
        "0,0100, przedział 95 % [0; 0,0366] (0 z 99 prób, ziarno 3).");
    EXPECT_EQ(TekstTestu("liczba kolizji", 2, 0.123456789L, std::nullopt, 3),
              "P(liczba kolizji ≤ 2): dokładnie 0,123; Monte Carlo nie policzono.");
    // The weighted estimate follows, labelled as an estimate with its interval; without a hit, none.
    SzacunekWazony is;
    is.p = 1.23456e-9L;
    is.BladWzgledny = 0.031L;
    is.Dolna = 1.16e-9L;
    is.Gorna = 1.31e-9L;
    is.Losowania = 99;
    is.Trafienia = 50;
    is.Theta = 2.1;
    EXPECT_EQ(
        TekstTestu("liczba kolizji", 0, std::nullopt, mc, 3, is),
        "P(liczba kolizji ≤ 0): dokładnie nie do policzenia w budżecie obliczeń dokładnych; Monte Carlo "
        "0,0100, przedział 95 % [0; 0,0366] (0 z 99 prób, ziarno 3); szacunek z losowania ważonego "
        "1,23·10⁻⁹ (błąd względny 3,1 %, przedział 95 % z przybliżenia normalnego [1,16·10⁻⁹; 1,31·10⁻⁹]; "
        "99 losowań, 50 w ogonie, θ = 2,1).");
    // An estimate below the doubles' range is shown by its bound, never as 0.
    is.p = 1e-400L;
    is.Gorna = 2e-400L;
    is.Dolna = 0;
    const auto maly = TekstSzacunkuWazonego(is);
    EXPECT_EQ(maly.rfind("szacunek z losowania ważonego < 10", 0), 0u) << maly;
    EXPECT_NE(maly.find("normalnego [0; < 10"), std::string::npos) << maly;
    is.p.reset();
    is.Trafienia = 0;
    EXPECT_EQ(TekstSzacunkuWazonego(is),
              "losowanie ważone: żadne z 99 losowań nie trafiło w ogon, więc szacunku brak");
    EXPECT_EQ(TekstP(1.0), "1");
    EXPECT_EQ(TekstP(0.012345678), "0,01235");
    EXPECT_EQ(TekstP(2.5e-7), "2,5E-7");
    UstawSeparatorDziesietny(".");

    WynikAnalizy w;
    // Expected 1 * 1 / 3 shared areas: four digits in the table, every digit in the CSV.
    TabelaOfert t;
    t.Oferenci = {"A", "B"};
    w.Dane.A = 3;
    w.Dane.k = {1, 1};
    const Para para{0, 1, 0, 2.0 / 3.0, 2.0 / 3.0};
    EXPECT_EQ(TekstKomorkiPary(t, w, para, KolumnaPary::Oczekiwane), "0.3333");
    EXPECT_EQ(TekstKomorkiPary(t, w, para, KolumnaPary::Oczekiwane, true), FloatToStr(1.0 / 3.0));
    EXPECT_EQ(TekstKomorkiPary(t, w, para, KolumnaPary::OferentB), "B");
    w.ParyPominiete = true;
    EXPECT_EQ(TekstPar(w), "Tabeli par nie policzono: oferentów jest zbyt wielu.");
    EXPECT_TRUE(Podejrzana(Para{0, 1, 0, 0.001, 0.049}));
    EXPECT_FALSE(Podejrzana(Para{0, 1, 0, 0.001, 0.05}));

    // The seed reads as every typed number does, only over 0 .. 2^32 - 1: "010" is ten, not C's eight.
    for (const auto& [tekst, ziarno] :
         std::vector<std::pair<std::string, std::uint32_t>>{{"0", 0},
                                                            {" \t42", 42},
                                                            {"+3", 3},
                                                            {"010", 10},
                                                            {"-0", 0},
                                                            {"4294967295", 4294967295u},
                                                            {"$FFFFFFFF", 4294967295u},
                                                            {"0x10", 16},
                                                            {"x7fffffff", 2147483647u},
                                                            {"$80000000", 2147483648u},
                                                            {"&777", 511},
                                                            {"%101", 5}})
        EXPECT_EQ(CzytajZiarno(tekst), ziarno) << tekst;
    // Not a number: the integer rule's own message.
    for (const std::string zly : {"", " ", "x", "1 2", "42 ", "1,5", "$", "0x", "--1"})
        EXPECT_EQ(testy::TekstBledu<EConvertError>([&] { CzytajZiarno(zly); }),
                  "\"" + zly + "\" is an invalid integer");
    // A number out of range: the field and the range.
    for (const std::string zly :
         {"-1", "-$1", "4294967296", "$100000000", "99999999999999999999", "-2147483648"})
        EXPECT_EQ(testy::TekstBledu<BladDanych>([&] { CzytajZiarno(zly); }),
                  "Ziarno musi być liczbą od 0 do 4294967295; podano „" + zly + "”.");
}

TEST_F(FormularzAnalizyTest, a_result_that_no_longer_matches_the_boxes_is_marked_and_cannot_be_saved) {
    EXPECT_EQ(f.PowodOdmowyZapisu(), kBrakWynikuDoZapisu);
    ASSERT_TRUE(Uruchom("7", "500", "5"));
    EXPECT_TRUE(f.WynikAktualny());
    EXPECT_EQ(f.PowodOdmowyZapisu(), "");
    EXPECT_EQ(w.Nieaktualny(), "");

    // A changed box marks it, naming the boxes; set back, it matches again.
    w.UstawTekst(PoleAnalizy::Proby, "600");
    f.OpcjeZmienione();
    EXPECT_FALSE(f.WynikAktualny());
    EXPECT_FALSE(w.WynikDostepny());
    EXPECT_EQ(w.Nieaktualny(), TekstNieaktualnego("liczba prób N"));
    EXPECT_EQ(f.PowodOdmowyZapisu(), w.Nieaktualny());
    w.UstawModele(ModeleZerowe::Staly);
    f.OpcjeZmienione();
    EXPECT_EQ(w.Nieaktualny(), TekstNieaktualnego("liczba prób N, model zerowy"));
    w.UstawTekst(PoleAnalizy::Proby, "500");
    w.UstawModele(ModeleZerowe::Oba);
    f.OpcjeZmienione();
    EXPECT_TRUE(f.WynikAktualny());
    EXPECT_TRUE(w.WynikDostepny());
    EXPECT_EQ(w.Nieaktualny(), "");

    // A refused A leaves the old result on screen, marked; the next run clears the mark.
    w.UstawTekst(PoleAnalizy::Obszary, "4");
    EXPECT_FALSE(f.Uruchom());
    EXPECT_NE(f.Wynik(), nullptr);
    EXPECT_EQ(w.Nieaktualny(), TekstNieaktualnego("liczba obszarów A"));
    EXPECT_FALSE(w.WynikDostepny());
    w.UstawTekst(PoleAnalizy::Obszary, "8");
    ASSERT_TRUE(f.Uruchom());
    EXPECT_TRUE(f.WynikAktualny());
    EXPECT_EQ(w.Nieaktualny(), "");

    // An empty seed is written back before the run, so the result matches the box it filled.
    w.UstawTekst(PoleAnalizy::Ziarno, "");
    ASSERT_TRUE(f.Uruchom());
    f.OpcjeZmienione();
    EXPECT_TRUE(f.WynikAktualny());
    // A new file drops the result and its mark.
    w.UstawTekst(PoleAnalizy::Proby, "9");
    f.OpcjeZmienione();
    f.UstawDane(Dane(), "inne.csv");
    EXPECT_EQ(w.Nieaktualny(), "");
    EXPECT_EQ(f.PowodOdmowyZapisu(), kBrakWynikuDoZapisu);
}

TEST_F(FormularzAnalizyTest, the_verdict_has_a_line_per_test_and_the_reports_reading) {
    ASSERT_TRUE(Uruchom("5", "2000", "77"));
    ASSERT_TRUE(w.WerdyktPokazany());
    const Werdykt& v = *w.WerdyktPokazany();
    // Collisions, competitive areas, Z, C-score, the pairs.
    ASSERT_EQ(v.Wiersze.size(), 5u);
    const WynikAnalizy& r = *f.Wynik();
    EXPECT_EQ(v.Wiersze[0].P, TekstCzytelnyP(static_cast<double>(*r.DokladneKolizje)));
    EXPECT_EQ(v.Wiersze[0].PPelne, FloatToStr(static_cast<double>(*r.DokladneKolizje)));
    EXPECT_EQ(v.Wiersze[0].Rodzaj, "dokładnie");
    EXPECT_EQ(v.Wiersze[2].P, TekstCzytelnyP(r.Staly->Rozlaczne.p));
    EXPECT_EQ(v.Wiersze[3].Pytanie, "P(C-score ≥ 2.5)");
    EXPECT_EQ(v.Wiersze[4].Obserwowana, "0 z 6");
    EXPECT_FALSE(v.Wiersze[4].DoSprawdzenia) << "no pair suspicious";
    // The reading is the report's, before its general caveats.
    const auto raport = TekstInterpretacji(r);
    ASSERT_LE(v.Odczyt.size(), raport.size());
    EXPECT_TRUE(std::equal(v.Odczyt.begin(), v.Odczyt.end(), raport.begin()));
    f.UstawDane(Dane(), "dane.csv");
    EXPECT_FALSE(w.WerdyktPokazany());
}

TEST(werdykt, lines_and_the_reconciling_reading) {
    UstawSeparatorDziesietny(",");
    // Too few competitive areas under independent bidding, none under fixed margins: areas of unequal pull.
    WynikAnalizy w;
    w.Dane.Kolizje = 1441;
    w.Dane.Obszary = 23;
    w.Dane.Rozlaczne = 9;
    w.Dane.CScore = 11.17;
    w.McKolizje = PWartoscMonteCarlo{100000, 100000, 1.0, 0.99996, 1};
    w.DokladneObszary = 2.35e-24L;
    w.McObszary = PWartoscMonteCarlo{0, 100000, 1e-5, 0, 3.69e-5};
    w.StalyZamowiony = true;
    w.Staly.emplace();
    w.Staly->Rozlaczne = PWartoscMonteCarlo{43000, 100000, 0.43, 0.42, 0.44};
    w.Staly->CScore = PWartoscMonteCarlo{38000, 100000, 0.38, 0.37, 0.39};
    Werdykt v = LiczWerdykt(w);
    ASSERT_EQ(v.Wiersze.size(), 4u) << "no pairs, no pairs' line";
    EXPECT_EQ(
        TekstWierszaWerdyktu(v.Wiersze[0]),
        "Liczba kolizji (niezależni oferenci): 1\u00A0441; P(kolizji ≤ 1\u00A0441) = 1 (Monte Carlo) — " +
            std::string(kZnakSpokoju));
    EXPECT_EQ(
        TekstWierszaWerdyktu(v.Wiersze[1]),
        "▲ Obszary konkurencyjne (niezależni oferenci): 23; P(obszarów ≤ 23) = 2,35·10⁻²⁴ (dokładnie) — "
        "warto przyjrzeć się bliżej");
    EXPECT_FALSE(v.Wiersze[2].DoSprawdzenia);
    std::string odczyt;
    for (const auto& a : v.Odczyt)
        odczyt += a + "\n";
    EXPECT_NE(odczyt.find("wyjaśnia więc sama różna atrakcyjność obszarów"), std::string::npos) << odczyt;

    // The pairs avoid each other under fixed margins though the market's counts look ordinary: the reading
    // says which null decides, and that no pair alone passes the threshold.
    w.DokladneObszary = 0.4L;
    w.Staly->Rozlaczne.p = 1e-5;
    w.Staly->CScore.p = 1e-5;
    w.Pary.push_back(Para{0, 1, 0, 0.2, 0.3, 0.1, 0.2});
    v = LiczWerdykt(w);
    ASSERT_EQ(v.Wiersze.size(), 5u);
    EXPECT_TRUE(v.Wiersze[2].DoSprawdzenia);
    EXPECT_EQ(v.Wiersze[2].P, "1,00·10⁻⁵");
    EXPECT_FALSE(v.Wiersze[4].DoSprawdzenia);
    odczyt.clear();
    for (const auto& a : v.Odczyt)
        odczyt += a + "\n";
    EXPECT_NE(odczyt.find("rozstrzyga tu model o stałych brzegach"), std::string::npos) << odczyt;
    EXPECT_NE(odczyt.find("z których żadna osobno nie przekracza progu"), std::string::npos) << odczyt;

    // A result beyond every estimate: no p-value, no mark.
    WynikAnalizy pusty;
    pusty.McObszary = PWartoscMonteCarlo{1, 10, 0.2, 0.1, 0.3};
    v = LiczWerdykt(pusty);
    EXPECT_EQ(v.Wiersze[0].P, "—");
    EXPECT_FALSE(v.Wiersze[0].DoSprawdzenia);
    EXPECT_EQ(TekstWierszaWerdyktu(v.Wiersze[0]), "Liczba kolizji (niezależni oferenci): 0; P(kolizji ≤ 0)");
    UstawSeparatorDziesietny(".");
}

TEST(teksty_analizy, file_names_tsv_and_column_notes) {
    EXPECT_EQ(NazwaProponowana("/dane/przetargi 2024.csv", "_raport", ".pdf"), "przetargi 2024_raport.pdf");
    EXPECT_EQ(NazwaProponowana("C:\\dane\\a.b.tsv", "_wynik", ".json"), "a.b_wynik.json");
    EXPECT_EQ(NazwaProponowana("", "_pary", ".csv"), "analiza_pary.csv");
    EXPECT_EQ(NazwaProponowana(".ukryty", "_mapa", ".png"), ".ukryty_mapa.png");
    EXPECT_EQ(ZRozszerzeniem("/tmp/raport_okno", ".pdf"), "/tmp/raport_okno.pdf");
    EXPECT_EQ(ZRozszerzeniem("/tmp/RAPORT.PDF", ".pdf"), "/tmp/RAPORT.PDF");
    EXPECT_EQ(ZRozszerzeniem("/tmp/raport.pdf.txt", ".pdf"), "/tmp/raport.pdf.txt.pdf");
    EXPECT_EQ(ZRozszerzeniem(".pdf", ".pdf"), ".pdf.pdf");
    for (const auto& opis : kOpisyKolumnPar)
        EXPECT_FALSE(opis.empty());

    UstawSeparatorDziesietny(",");
    TabelaOfert t = Dane();
    t.Oferenci[0] = "Alfa\tA";
    WynikAnalizy w;
    w.Dane.A = 5;
    w.Dane.k = {2, 2, 3, 1};
    w.Pary = {Para{0, 1, 0, 0.0123456789, 0.5, 1, 1}, Para{2, 3, 1, 0.5, 1, 1, 1}};
    EXPECT_EQ(TsvPar(t, w, {1, 0}, {KolumnaPary::OferentA, KolumnaPary::Wspolne, KolumnaPary::PDolny}),
              "Oferent A\tWspólne obszary\tP(wspólnych ≤ obs.)\n"
              "Gamma\t1\t0,5\n"
              "\"Alfa\tA\"\t0\t0,0123456789\n");
    UstawSeparatorDziesietny(".");
}
