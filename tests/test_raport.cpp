// The case report's content: the numbers it shows are the result's, the charts the exact law or the
// trials' tally, the pair table and the map in their orders, the reading follows the p-values, and every
// number has a decimal comma whatever the locale.

#include "behaviour/raport.hpp"
#include "behaviour/teksty_analizy.hpp"
#include "model/arytmetyka.hpp"
#include "numbers/czytelne.hpp"
#include "numbers/liczby.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace zmowy;

namespace {

/// Six bidders in two groups of three over eight areas, each group within its own four.
TabelaOfert Podzial() {
    TabelaOfert t;
    t.Oferenci = {"Alfa", "Beta", "Gamma", "Delta", "Epsilon", "Zeta sp. z o.o."};
    t.Identyfikatory = t.Oferenci;
    for (const char* o : {"o1", "o2", "o3", "o4", "o5", "o6", "o7", "o8"})
        t.Obszary.push_back(o);
    t.ObszaryOferenta = {{0, 1, 2}, {4, 5, 6}, {1, 2, 3}, {5, 6, 7}, {0, 2, 3}, {4, 6, 7}};
    t.Oferty = 18;
    t.Format = "long";
    t.Kodowanie = "UTF-8";
    t.Separator = ';';
    t.Sha256 = "3f525434497fd9e856a3e4d4b8a4c809f27b219ecde3c13bdc50e2a7c746cb00";
    return t;
}

const MetryczkaRaportu kMetryczka{"podzial.csv", "16.12.2026 18:40", "0.1.0"};

template <class T>
std::vector<const T*> Bloki(const TrescRaportu& r) {
    std::vector<const T*> w;
    for (const auto& b : r.Bloki)
        if (const T* t = std::get_if<T>(&b))
            w.push_back(t);
    return w;
}

std::string Pole(const TrescRaportu& r, const std::string& etykieta) {
    for (const auto* p : Bloki<PolaRaportu>(r))
        for (const auto& [e, v] : p->Pola)
            if (e == etykieta)
                return v;
    ADD_FAILURE() << "no field " << etykieta;
    return {};
}

bool Zawiera(const TrescRaportu& r, const std::string& tekst) {
    for (const auto* a : Bloki<AkapitRaportu>(r))
        if (a->Tekst.find(tekst) != std::string::npos)
            return true;
    return false;
}

class RaportTest : public ::testing::Test {
protected:
    // A point, so that a comma in the report can only come from the report's own rule.
    void SetUp() override { UstawSeparatorDziesietny("."); }
    void TearDown() override { UstawSeparatorDziesietny("."); }

    WynikAnalizy Analiza(std::int64_t proby = 4000) {
        OpcjeAnalizy o;
        o.Proby = proby;
        o.Ziarno = 31;
        return Analizuj(t, o);
    }

    TabelaOfert t = Podzial();
};

} // namespace

TEST_F(RaportTest, inputs_settings_and_the_market_tests_are_the_results) {
    const auto w = Analiza();
    const auto r = ZbudujRaport(t, w, kMetryczka);
    EXPECT_EQ(r.Tytul, "Raport z analizy danych przetargowych");
    EXPECT_EQ(Pole(r, "Plik"), "podzial.csv");
    EXPECT_EQ(Pole(r, "SHA-256"), t.Sha256);
    EXPECT_EQ(Pole(r, "Data raportu"), "16.12.2026 18:40");
    EXPECT_EQ(Pole(r, "Wersja programu"), "zmowy 0.1.0");
    EXPECT_EQ(Pole(r, "Liczba obszarów A"), "8 (obszary widziane w danych: 8)");
    EXPECT_EQ(Pole(r, "Liczba prób N"), "4000");
    EXPECT_EQ(Pole(r, "Ziarno generatora"), "31");
    EXPECT_NE(r.Stopka.find("SHA-256 3f525434497fd9e8…"), std::string::npos) << r.Stopka;

    const auto tabele = Bloki<TabelaRaportu>(r);
    ASSERT_EQ(tabele.size(), 3u); // the market tests, the fixed margins, the pairs
    const auto& testy = *tabele[0];
    ASSERT_EQ(testy.Wiersze.size(), 2u);
    for (const auto& wiersz : testy.Wiersze)
        ASSERT_EQ(wiersz.size(), testy.Naglowki.size());
    // Groups of three in four areas: every area holds three bidders of one group, two of which share it.
    EXPECT_EQ(w.Dane.Kolizje, 12);
    const auto& kol = testy.Wiersze[0];
    EXPECT_EQ(kol[1], "12");
    EXPECT_EQ(kol[2], "16,88"); // C(6, 2) pairs * 3 * 3 / 8 = 16.875
    EXPECT_EQ(kol[3], ZPrzecinkiem(TekstCzytelnyP(static_cast<double>(*w.DokladneKolizje))));
    EXPECT_EQ(kol[4], ZPrzecinkiem(TekstCzytelnyP(w.McKolizje->p)));
    EXPECT_EQ(kol[6], TekstLicznika(w.McKolizje->b) + " z 4\u00A0000");
    const auto& obs = testy.Wiersze[1];
    EXPECT_EQ(obs[1], FloatToStr(w.Dane.Obszary));
    EXPECT_EQ(obs[3], ZPrzecinkiem(TekstCzytelnyP(static_cast<double>(*w.DokladneObszary))));
    EXPECT_NE(obs[5].find(','), std::string::npos) << "a decimal comma: " << obs[5];

    // The fixed-margins null: its settings and its two upper tails.
    ASSERT_TRUE(w.Staly);
    const std::string model = Pole(r, "Model o stałych brzegach");
    EXPECT_NE(model.find("rozgrzewka " + FloatToStr(w.Staly->Rozgrzewka) + " wymian, próbka co " +
                         FloatToStr(w.Staly->Przerzedzenie) + " wymian, próbek 4000"),
              std::string::npos)
        << model;
    EXPECT_NE(model.find("ziarno 31"), std::string::npos);
    EXPECT_NE(Pole(r, "Model niezależnych oferentów").find("k_i"), std::string::npos);
    const auto& stale = *tabele[1];
    ASSERT_EQ(stale.Wiersze.size(), 2u);
    EXPECT_EQ(stale.Wiersze[0][1], FloatToStr(*w.Dane.Rozlaczne));
    EXPECT_EQ(stale.Wiersze[0][2], ZPrzecinkiem(TekstCzytelnyP(w.Staly->Rozlaczne.p)));
    EXPECT_EQ(stale.Wiersze[0][4], TekstLicznika(w.Staly->Rozlaczne.b) + " z 4\u00A0000");
    EXPECT_EQ(stale.Wiersze[1][2], ZPrzecinkiem(TekstCzytelnyP(w.Staly->CScore.p)));
}

TEST_F(RaportTest, only_the_fixed_margins_null_leaves_out_the_independent_tests) {
    OpcjeAnalizy o;
    o.Proby = 2000;
    o.Ziarno = 4;
    o.Niezalezni = false;
    const auto w = Analizuj(t, o);
    const auto r = ZbudujRaport(t, w, kMetryczka);
    EXPECT_TRUE(Bloki<WykresRaportu>(r).empty());
    EXPECT_TRUE(Zawiera(r, "Tego modelu nie wybrano: kolizji i obszarów konkurencyjnych nie testowano."));
    EXPECT_TRUE(Zawiera(r, "W modelu o stałych brzegach") || Zawiera(r, "Także w modelu o stałych brzegach"));
    EXPECT_FALSE(Zawiera(r, "Liczba kolizji ("));
    const auto tabele = Bloki<TabelaRaportu>(r);
    ASSERT_EQ(tabele.size(), 2u);
    EXPECT_EQ(tabele[1]->Naglowki.back(), "q stałe brzegi");
    for (std::size_t i = 0; i < tabele[1]->Wiersze.size(); ++i)
        EXPECT_EQ(tabele[1]->Wyroznione[i], PodejrzanaStala(w.Pary[i]));
}

TEST_F(RaportTest, charts_show_the_exact_law_within_the_budget_and_the_trials_beyond_it) {
    const auto w = Analiza();
    const Rynek rynek(w.Dane.A, w.Dane.k);
    const auto dokladny = LiczRozklad(rynek);
    {
        const auto r = ZbudujRaport(t, w, kMetryczka);
        const auto wykresy = Bloki<WykresRaportu>(r);
        ASSERT_EQ(wykresy.size(), 2u);
        const auto& kol = *wykresy[0];
        EXPECT_TRUE(kol.Dokladny);
        EXPECT_EQ(kol.Obserwowana, 12);
        ASSERT_LE(kol.Od, 12);
        ASSERT_GT(kol.Od + static_cast<std::int64_t>(kol.Wartosci.size()), 12);
        for (std::size_t i = 0; i < kol.Wartosci.size(); ++i)
            EXPECT_EQ(kol.Wartosci[i], static_cast<double>(dokladny.Kolizje[kol.Od + i]));
        // Only bars below a ten-thousandth of the tallest are left out.
        EXPECT_NEAR(std::accumulate(kol.Wartosci.begin(), kol.Wartosci.end(), 0.0), 1.0, 1e-3);
        EXPECT_EQ(wykresy[1]->Obserwowana, w.Dane.Obszary);
    }
    {
        LimitRozkladu ciasny;
        ciasny.MaksKrokow = 10;
        const auto r = ZbudujRaport(t, w, kMetryczka, ciasny);
        const auto wykresy = Bloki<WykresRaportu>(r);
        ASSERT_EQ(wykresy.size(), 2u);
        const auto& kol = *wykresy[0];
        EXPECT_FALSE(kol.Dokladny);
        for (std::size_t i = 0; i < kol.Wartosci.size(); ++i)
            EXPECT_EQ(kol.Wartosci[i], w.ProbyKolizji[kol.Od + i] / 4000.0);
        EXPECT_NE(kol.Podpis.find("4000 prób"), std::string::npos);
        EXPECT_TRUE(
            Zawiera(r, "Rozkłady dokładne przekraczają budżet obliczeń raportu (10 kroków), więc wykresy "
                       "pokazują rozkłady z prób Monte Carlo."));
        // The trials' tally covers the law: the relative frequencies sum to one.
        EXPECT_NEAR(std::accumulate(kol.Wartosci.begin(), kol.Wartosci.end(), 0.0), 1.0, 1e-3);
        EXPECT_EQ(Bloki<TabelaRaportu>(r)[0]->Wiersze[1][2].back(), '*')
            << "the mean from the trials, marked";
        EXPECT_NE(Bloki<TabelaRaportu>(r)[0]->Podpis.find("* Średnia z prób Monte Carlo"), std::string::npos);
    }
}

TEST(raport, chart_trimmed_to_what_shows_and_to_the_observed_value) {
    const std::vector<long double> prawo = {1e-9L, 0.2L, 0.5L, 0.3L - 2e-9L, 1e-9L, 0, 0};
    struct Przypadek {
        std::int64_t obserwowana, od;
        std::size_t slupki;
    } przypadki[] = {{2, 1, 3}, {0, 0, 4}, {6, 1, 6}};
    for (const auto& p : przypadki) {
        const auto w = LiczWykres("t", "x", p.obserwowana, &prawo, {}, 0);
        EXPECT_EQ(w.Od, p.od) << p.obserwowana;
        EXPECT_EQ(w.Wartosci.size(), p.slupki) << p.obserwowana;
    }
    // A tally that ends before every trial: the rest are said to be off the chart.
    const auto w = LiczWykres("t", "x", 1, nullptr, {0, 3, 5}, 10);
    EXPECT_FALSE(w.Dokladny);
    EXPECT_EQ(w.Od, 1);
    EXPECT_EQ(w.Wartosci, (std::vector<double>{0.3, 0.5}));
    EXPECT_NE(w.Podpis.find("powyżej 2 (2) są poza wykresem"), std::string::npos) << w.Podpis;
}

TEST_F(RaportTest, pair_table_and_map_in_their_orders) {
    const auto w = Analiza();
    const auto r = ZbudujRaport(t, w, kMetryczka);
    const auto& pary = *Bloki<TabelaRaportu>(r)[2];
    ASSERT_EQ(pary.Wiersze.size(), 15u); // every pair of six: fewer than the report's twenty
    ASSERT_EQ(pary.Wyroznione.size(), 15u);
    for (std::size_t i = 0; i < 15; ++i) {
        EXPECT_EQ(pary.Wiersze[i][0], std::to_string(i + 1));
        EXPECT_EQ(pary.Wiersze[i][1], t.Oferenci[w.Pary[i].a]);
        EXPECT_EQ(pary.Wiersze[i][2], t.Oferenci[w.Pary[i].b]);
        EXPECT_EQ(pary.Wiersze[i][5], std::to_string(w.Pary[i].Wspolne));
        EXPECT_EQ(pary.Wyroznione[i], PodejrzanaWWyniku(w, w.Pary[i]));
        ASSERT_EQ(pary.Wiersze[i].size(), 11u);
        EXPECT_EQ(pary.Wiersze[i][10], ZPrzecinkiem(TekstCzytelnyP(w.Pary[i].QDolnyStaly)));
    }
    EXPECT_EQ(pary.Wiersze[0][6], "1,125"); // 3 * 3 / 8

    const auto mapy = Bloki<MapaRaportu>(r);
    ASSERT_EQ(mapy.size(), 1u);
    ASSERT_EQ(mapy[0]->Nazwy.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(mapy[0]->Nazwy[i], t.Oferenci[w.Mapa->Kolejnosc[i]]);
    // The two groups (even and odd table indices) as two blocks.
    const auto& k = w.Mapa->Kolejnosc;
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(k[i] % 2, k[0] % 2) << i;
}

TEST(raport, reading_follows_the_p_values_and_always_carries_the_caveats) {
    struct Przypadek {
        std::optional<long double> dokladne;
        double mc;
        std::optional<long double> wazony; // the weighted estimate, when one was made
        const char* zdanie;
        const char* p;
    } przypadki[] = {
        {0.004L, 0.3, std::nullopt, "znacznie rzadziej", "prawdopodobieństwem 0,00400."}, // exact decides
        {std::nullopt, 0.002, std::nullopt, "znacznie rzadziej", "prawdopodobieństwem 0,00200."},
        {0.03L, 0.03, std::nullopt, "odchylenie jest umiarkowane", "(prawdopodobieństwo 0,0300)"},
        {0.4L, 0.001, std::nullopt, "nie wskazują na podział rynku", "(prawdopodobieństwo 0,400)"},
        // Beyond the exact budget the estimate, said to be one, comes before the trials' bound.
        {std::nullopt, 0.09, 2e-9L, "znacznie rzadziej",
         "prawdopodobieństwem około 2,00·10⁻⁹ (szacunek z losowania ważonego)."},
        {0.02L, 0.09, 2e-9L, "odchylenie jest umiarkowane", "(prawdopodobieństwo 0,0200)"},
    };
    for (const auto& p : przypadki) {
        WynikAnalizy w;
        w.Dane.Kolizje = 5;
        w.DokladneKolizje = p.dokladne;
        w.McKolizje = PWartosc(0, 10);
        w.McKolizje->p = p.mc;
        w.McObszary = PWartosc(3, 10);
        if (p.wazony) {
            w.WazoneKolizje.emplace();
            w.WazoneKolizje->p = p.wazony;
        }
        const auto a = TekstInterpretacji(w);
        std::string wszystko;
        for (const auto& s : a)
            wszystko += s + "\n";
        EXPECT_NE(a.front().find(p.zdanie), std::string::npos) << a.front();
        EXPECT_NE(a.front().find(p.p), std::string::npos) << a.front();
        EXPECT_NE(wszystko.find(kZastrzezenie), std::string::npos);
        EXPECT_NE(wszystko.find("z uczciwych powodów"), std::string::npos);
        EXPECT_NE(wszystko.find("jednakowo atrakcyjny"), std::string::npos);
        EXPECT_NE(wszystko.find("Żadna para"), std::string::npos) << "no pairs, none suspicious";
    }
    WynikAnalizy w;
    w.McObszary = PWartosc(3, 10);
    w.Przerwana = true;
    w.Pary = {Para{0, 1, 0, 0.001, 0.01}, Para{0, 2, 1, 0.2, 0.3}};
    std::string wszystko;
    for (const auto& s : TekstInterpretacji(w))
        wszystko += s + "\n";
    EXPECT_NE(wszystko.find("q < 0,05): 1."), std::string::npos) << wszystko;
    EXPECT_NE(wszystko.find("Losowanie przerwano"), std::string::npos);
    EXPECT_NE(wszystko.find("Testu liczby kolizji nie dało się"), std::string::npos);
}

TEST_F(RaportTest, without_a_file_or_a_map_the_report_says_so) {
    t.Sha256.clear();
    auto w = Analiza(100);
    w.Mapa.reset();
    w.Ostrzezenia.push_back("Oferentów jest wielu, więc mapy par nie narysowano.");
    const auto r = ZbudujRaport(t, w, kMetryczka);
    EXPECT_EQ(Pole(r, "SHA-256"), "brak (dane nie z pliku)");
    EXPECT_EQ(r.Stopka.find("SHA"), std::string::npos);
    EXPECT_TRUE(Bloki<MapaRaportu>(r).empty());
    EXPECT_TRUE(Zawiera(r, "Mapy par nie narysowano (zob. uwagi)."));
    EXPECT_TRUE(Zawiera(r, "Oferentów jest wielu"));
}
