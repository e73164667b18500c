// The distribution window's handlers over a window without widgets: what they show, what they refuse,
// and that the test answers from its own pruned programme whether or not the whole distributions fit.

#include "behaviour/formularz_rozkladu.hpp"
#include "behaviour/teksty_analizy.hpp"
#include "behaviour/teksty_rozkladu.hpp"
#include "behaviour/widok_rozkladu_pamieci.hpp"
#include "model/arytmetyka.hpp"
#include "model/rozklad.hpp"
#include "model/rynek.hpp"
#include "numbers/liczby.hpp"
#include "tests/oczekiwania.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

using namespace zmowy;

namespace {

class formularz_rozkladu : public ::testing::Test {
protected:
    void SetUp() override { UstawSeparatorDziesietny("."); }
    void TearDown() override { UstawSeparatorDziesietny("."); }

    void Otworz(std::int64_t A, std::int64_t F, std::int64_t k) {
        f.UstawRynek(A, F, k);
        f.LiczRozklady();
    }
    void Oblicz(const std::string& t, const std::string& c) {
        w.UstawTekst(PoleRozkladu::PoleKolizji, t);
        w.UstawTekst(PoleRozkladu::PoleObszarow, c);
        f.Oblicz();
    }
    const std::string& Napis(NapisRozkladu n) const { return w.Napis(n); }
    void BezWynikuTestu() const {
        EXPECT_FALSE(f.WynikTestu().has_value());
        EXPECT_EQ(Napis(NapisRozkladu::POgonaKolizji), "—");
        EXPECT_EQ(Napis(NapisRozkladu::POgonaObszarow), "—");
        EXPECT_EQ(Napis(NapisRozkladu::TekstTestu),
                  "Wpisz zaobserwowane liczby kolizji i obszarów konkurencyjnych i naciśnij „Oblicz”.");
    }

    WidokRozkladuPamieci w;
    FormularzRozkladu f{w};
};

} // namespace

TEST_F(formularz_rozkladu, market_moments_and_distributions) {
    f.UstawRynek(4, 2, 2);
    EXPECT_EQ(Napis(NapisRozkladu::Parametry),
              "Obszary działania A = 4, oferenci F = 2, ofert na oferenta k = 2.");
    // E = C(2,2) 2^2 / 4 = 1 for both; Var[collisions] = 4 * 4 / (16 * 3) = 1/3.
    EXPECT_EQ(Napis(NapisRozkladu::SredniaKolizji), "1");
    EXPECT_EQ(Napis(NapisRozkladu::SredniaObszarow), "1");
    EXPECT_EQ(Napis(NapisRozkladu::WariancjaKolizji), FloatToStr(DokladnaWariancjaKolizji(Rynek(4, 2, 2))));
    EXPECT_EQ(Napis(NapisRozkladu::WariancjaKolizji).rfind("0.333333333333", 0), 0u);
    EXPECT_EQ(Napis(NapisRozkladu::WariancjaObszarow), FloatToStr(DokladnaWariancjaObszarow(4, 2, 2)));
    BezWynikuTestu();
    // The market alone computes no distribution.
    EXPECT_TRUE(f.Rozklad().Kolizje.empty());
    EXPECT_EQ(f.Wykres(KtoryRozklad::Kolizje).Dokladny, nullptr);

    const int rysowania = w.Rysowania();
    f.LiczRozklady();
    EXPECT_GT(w.Rysowania(), rysowania);
    EXPECT_EQ(f.Odmowa(), "");
    ASSERT_EQ(f.Rozklad().Kolizje.size(), 3u);
    EXPECT_NEAR(static_cast<double>(f.Rozklad().Kolizje[1]), 2.0 / 3.0, 1e-18);
    EXPECT_EQ(f.Rozklad().ObszaryKonkurencyjne, f.Rozklad().Kolizje); // two bidders: one area per collision
    EXPECT_EQ(Napis(NapisRozkladu::OpisPartii), "Częstości względne: brak partii prób dla tych danych.");
    const WykresRozkladu wykres = f.Wykres(KtoryRozklad::Kolizje);
    EXPECT_EQ(wykres.Dokladny, &f.Rozklad().Kolizje);
    EXPECT_EQ(wykres.od, 0u);
    EXPECT_EQ(wykres.doo, 2u);
    EXPECT_FALSE(wykres.przyciety);
    EXPECT_TRUE(wykres.Czestosci->empty());

    // No bidder: the market has no k, the window's data still do.
    f.UstawRynek(9, 0, 3);
    EXPECT_EQ(f.OfertNaFirme(), 3);
    EXPECT_EQ(Napis(NapisRozkladu::Parametry),
              "Obszary działania A = 9, oferenci F = 0, ofert na oferenta k = 3.");

    // The number texts follow the user's separator.
    UstawSeparatorDziesietny(",");
    f.UstawRynek(4, 2, 2);
    EXPECT_EQ(Napis(NapisRozkladu::WariancjaKolizji).rfind("0,333333333333", 0), 0u);
}

TEST_F(formularz_rozkladu, refused_market_changes_nothing) {
    Otworz(4, 2, 2);
    Oblicz("0", "1");
    const std::string parametry = Napis(NapisRozkladu::Parametry);
    const std::string p = Napis(NapisRozkladu::POgonaKolizji);
    struct Przypadek {
        std::int64_t A, F, k;
        const char* poczatek;
    };
    const Przypadek tabela[] = {
        {0, 2, 1, "Liczba obszarów działania A musi wynosić co najmniej 1; podano 0."},
        {5, 2, 6, "Liczba ofert składanych przez oferenta k musi należeć do przedziału od 0 do A = 5"},
        {5, 2, -1, "Liczba ofert składanych przez oferenta k musi należeć do przedziału od 0 do A = 5"},
        {3, 0, 5, "Liczba ofert składanych przez oferenta k musi należeć do przedziału od 0 do A = 3"},
        {5, -1, 2, "Liczba oferentów F nie może być ujemna"},
    };
    for (const auto& t : tabela) {
        const std::string blad = zmowy::testy::TekstBledu<BladDanych>([&] { f.UstawRynek(t.A, t.F, t.k); });
        EXPECT_EQ(blad.rfind(t.poczatek, 0), 0u) << blad;
        EXPECT_EQ(f.Rynek_().LiczbaObszarow(), 4);
        EXPECT_EQ(f.Rozklad().Kolizje.size(), 3u);
        EXPECT_TRUE(f.WynikTestu().has_value());
        EXPECT_EQ(Napis(NapisRozkladu::Parametry), parametry);
        EXPECT_EQ(Napis(NapisRozkladu::POgonaKolizji), p);
    }
}

TEST_F(formularz_rozkladu, lower_tail_test) {
    Otworz(4, 2, 2);
    struct Przypadek {
        const char* t;
        const char* c;
        double pKolizji, pObszarow; // exact for A = 4, F = 2, k = 2
    };
    const Przypadek tabela[] = {
        {"0", "0", 1.0 / 6, 1.0 / 6},
        {"1", "0", 5.0 / 6, 1.0 / 6},
        {"2", "1", 1.0, 5.0 / 6},
        {"1000", "$10", 1.0, 1.0}, // beyond the largest counts, typed as the window reads numbers
    };
    for (const auto& p : tabela) {
        Oblicz(p.t, p.c);
        ASSERT_TRUE(f.WynikTestu().has_value());
        const ObliczonyTest& wynik = *f.WynikTestu();
        EXPECT_EQ(wynik.t, StrToInt(p.t));
        EXPECT_EQ(wynik.c, StrToInt(p.c));
        // Within the budget nothing is estimated.
        EXPECT_TRUE(wynik.Dokladny());
        EXPECT_FALSE(wynik.SzacunekKolizji.has_value());
        EXPECT_FALSE(wynik.SzacunekObszarow.has_value());
        EXPECT_EQ(wynik.Odmowa, "");
        EXPECT_NEAR(static_cast<double>(wynik.PKolizji.value()), p.pKolizji, 1e-15) << p.t;
        EXPECT_NEAR(static_cast<double>(wynik.PObszarow.value()), p.pObszarow, 1e-15) << p.c;
        // The whole distribution's tails agree with the pruned programme.
        EXPECT_NEAR(static_cast<double>(PrawdopodobienstwoOgona(f.Rozklad().Kolizje, wynik.t)),
                    static_cast<double>(wynik.PKolizji.value()), 1e-15);
        EXPECT_EQ(Napis(NapisRozkladu::POgonaKolizji), FloatToStr(wynik.PKolizji.value()));
        EXPECT_EQ(Napis(NapisRozkladu::POgonaObszarow), FloatToStr(wynik.PObszarow.value()));
        EXPECT_EQ(Napis(NapisRozkladu::TekstTestu),
                  TekstTestuPodzialu(wynik.t, wynik.c, wynik.PKolizji.value(), wynik.PObszarow.value()));
    }
    // A new market clears the results and keeps the typed observations.
    f.UstawRynek(5, 2, 2);
    BezWynikuTestu();
    EXPECT_EQ(w.Tekst(PoleRozkladu::PoleObszarow), "$10");
}

TEST_F(formularz_rozkladu, refused_observations_clear_the_results) {
    Otworz(4, 2, 2);
    struct Przypadek {
        const char* t;
        const char* c;
        const char* komunikat;
    };
    const Przypadek tabela[] = {
        {"x", "0", "\"x\" is an invalid integer"},
        {"1", "", "\"\" is an invalid integer"},
        {"-1", "0", "Liczba kolizji musi być liczbą od 0 do 2147483647; podano -1."},
        {"0", "-3", "Liczba obszarów konkurencyjnych musi być liczbą od 0 do 2147483647; podano -3."},
        {"2147483648", "0", "\"2147483648\" is an invalid integer"},
    };
    for (const auto& p : tabela) {
        Oblicz("0", "0");
        ASSERT_TRUE(f.WynikTestu().has_value());
        EXPECT_EQ(zmowy::testy::TekstBledu([&] { Oblicz(p.t, p.c); }), p.komunikat);
        BezWynikuTestu();
    }
}

TEST_F(formularz_rozkladu, beyond_the_budget_the_window_says_so_and_still_tests) {
    // A budget far below what the whole distributions of 60 / 10 / 5 need (about 25,000 states), and
    // enough for t = c = 0, which keep one state per bidder and a small binomial table.
    FormularzRozkladu skapy(w, LimitRozkladu{.MaksStanow = 5000});
    skapy.UstawRynek(60, 10, 5);
    skapy.LiczRozklady();
    std::string oczekiwana;
    try {
        LiczRozklad(Rynek(60, 10, 5), LimitRozkladu{.MaksStanow = 5000});
    } catch (const BladDanych& blad) {
        oczekiwana = blad.what();
    }
    ASSERT_NE(oczekiwana, "");
    EXPECT_EQ(skapy.Odmowa(), oczekiwana);
    EXPECT_TRUE(skapy.Rozklad().Kolizje.empty());
    EXPECT_EQ(skapy.Wykres(KtoryRozklad::Kolizje).Dokladny, nullptr);
    EXPECT_EQ(skapy.ZamiastWykresu(KtoryRozklad::Kolizje), oczekiwana);
    // The competitive areas' table is within the same budget: that distribution stays.
    EXPECT_EQ(skapy.Rozklad().ObszaryKonkurencyjne,
              LiczRozkladObszarowKonkurencyjnych(Rynek(60, 10, 5), LimitRozkladu{.MaksStanow = 5000}));
    EXPECT_NE(skapy.Wykres(KtoryRozklad::ObszaryKonkurencyjne).Dokladny, nullptr);
    EXPECT_EQ(skapy.ZamiastWykresu(KtoryRozklad::ObszaryKonkurencyjne), "");
    EXPECT_EQ(skapy.Odmowa(KtoryRozklad::ObszaryKonkurencyjne), "");
    EXPECT_EQ(w.Napis(NapisRozkladu::OpisPartii).rfind("Częstości względne: brak partii prób", 0), 0u);
    EXPECT_EQ(w.Napis(NapisRozkladu::SredniaKolizji), FloatToStr(DokladnaSredniaKolizji(Rynek(60, 10, 5))));

    w.UstawTekst(PoleRozkladu::PoleKolizji, "0");
    w.UstawTekst(PoleRozkladu::PoleObszarow, "0");
    skapy.Oblicz();
    ASSERT_TRUE(skapy.WynikTestu().has_value());
    const WynikTestuPodzialu pelny = TestPodzialuRynku(Rynek(60, 10, 5), 0, 0);
    EXPECT_EQ(skapy.WynikTestu()->PKolizji.value(), pelny.PKolizji);
    EXPECT_EQ(skapy.WynikTestu()->PObszarow.value(), pelny.PObszarow);
    EXPECT_GT(pelny.PKolizji, 0.0L);

    // A batch stands beside the distribution that is there only.
    const std::vector<std::int32_t> tally(226, 1);
    skapy.UstawPartie(PartiaRozkladu{Rynek(60, 10, 5), 226, &tally, &tally});
    EXPECT_EQ(skapy.ProbyPartii(), 226);
    EXPECT_EQ(skapy.Wykres(KtoryRozklad::Kolizje).Dokladny, nullptr);
    const WykresRozkladu obszary = skapy.Wykres(KtoryRozklad::ObszaryKonkurencyjne);
    ASSERT_NE(obszary.Czestosci, nullptr);
    EXPECT_EQ(obszary.Czestosci->size(), skapy.Rozklad().ObszaryKonkurencyjne.size());
    EXPECT_EQ(obszary.Czestosci->front(), 1.0 / 226.0);
}

TEST_F(formularz_rozkladu, batch_frequencies_beside_the_exact_values) {
    Otworz(4, 2, 2);
    const std::vector<std::int32_t> kolizje{2, 5, 3}, obszary{2, 5, 3, 0, 0};
    struct Przypadek {
        const char* nazwa;
        PartiaRozkladu partia;
        std::int64_t proby;
    };
    const Przypadek tabela[] = {
        {"this market", {Rynek(4, 2, 2), 10, &kolizje, &obszary}, 10},
        {"other A", {Rynek(5, 2, 2), 10, &kolizje, &obszary}, 0},
        {"other F", {Rynek(4, 3, 2), 10, &kolizje, &obszary}, 0},
        {"other k", {Rynek(4, 2, 1), 10, &kolizje, &obszary}, 0},
        {"no trials", {Rynek(4, 2, 2), 0, &kolizje, &obszary}, 0},
        {"no tallies", {Rynek(4, 2, 2), 10, nullptr, &obszary}, 0},
    };
    for (const auto& p : tabela) {
        f.UstawPartie(p.partia);
        EXPECT_EQ(f.ProbyPartii(), p.proby) << p.nazwa;
        const WykresRozkladu wykres = f.Wykres(KtoryRozklad::Kolizje);
        if (p.proby > 0) {
            EXPECT_EQ(*wykres.Czestosci, (std::vector<double>{0.2, 0.5, 0.3})) << p.nazwa;
            // As long as the exact distribution: the tally's later entries are never drawn.
            EXPECT_EQ(f.Wykres(KtoryRozklad::ObszaryKonkurencyjne).Czestosci->size(), 3u);
            EXPECT_EQ(w.Napis(NapisRozkladu::OpisPartii), "Częstości względne z ostatniej partii: 10 prób.");
        } else {
            EXPECT_TRUE(wykres.Czestosci->empty()) << p.nazwa;
            EXPECT_EQ(w.Napis(NapisRozkladu::OpisPartii),
                      "Częstości względne: brak partii prób dla tych danych.");
        }
    }
    f.UstawPartie(PartiaRozkladu{Rynek(4, 2, 2), 10, &kolizje, &obszary});
    f.UstawPartie(std::nullopt);
    EXPECT_EQ(f.ProbyPartii(), 0);
    // A new market drops the batch.
    f.UstawPartie(PartiaRozkladu{Rynek(4, 2, 2), 10, &kolizje, &obszary});
    Otworz(4, 2, 2);
    EXPECT_EQ(f.ProbyPartii(), 0);
}

TEST_F(formularz_rozkladu, charts_leave_out_counts_too_rare_to_show) {
    Otworz(60, 10, 5);
    for (const auto ktory : {KtoryRozklad::Kolizje, KtoryRozklad::ObszaryKonkurencyjne}) {
        const WykresRozkladu z = f.Wykres(ktory);
        const auto& p = *z.Dokladny;
        const long double prog = *std::max_element(p.begin(), p.end()) * kProgWidocznosci;
        EXPECT_GE(p[z.od], prog);
        EXPECT_GE(p[z.doo], prog);
        for (std::size_t i = 0; i < p.size(); ++i)
            if (i < z.od || i > z.doo) {
                EXPECT_LT(p[i], prog) << i;
            }
        EXPECT_EQ(z.przyciety, z.od > 0 || z.doo + 1 < p.size());
    }
    // 26 competitive-area counts, of which the chart keeps those that can show.
    ASSERT_EQ(f.Rozklad().ObszaryKonkurencyjne.size(), 26u);
    EXPECT_TRUE(f.Wykres(KtoryRozklad::ObszaryKonkurencyjne).przyciety);
    EXPECT_NE(w.Napis(NapisRozkladu::OpisPartii).find(" Wykresy pomijają wartości"), std::string::npos);

    // A count the batch met is drawn however rare.
    std::vector<std::int32_t> tally(226, 0);
    tally[225] = 1;
    tally[0] = 1;
    f.UstawPartie(PartiaRozkladu{Rynek(60, 10, 5), 2, &tally, &tally});
    EXPECT_EQ(f.Wykres(KtoryRozklad::Kolizje).od, 0u);
    EXPECT_EQ(f.Wykres(KtoryRozklad::Kolizje).doo, 225u);
    EXPECT_EQ(f.Wykres(KtoryRozklad::ObszaryKonkurencyjne).od, 0u);
}

TEST_F(formularz_rozkladu, distributions_computed_elsewhere) {
    // While another thread computes: a note in place of the charts, and the test answers.
    f.UstawRynek(4, 2, 2);
    Oblicz("0", "0");
    f.RozpocznijLiczenie();
    EXPECT_TRUE(f.Liczone());
    EXPECT_EQ(f.Wykres(KtoryRozklad::Kolizje).Dokladny, nullptr);
    EXPECT_EQ(f.ZamiastWykresow().rfind("Trwa liczenie dokładnych rozkładów", 0), 0u);
    EXPECT_TRUE(f.WynikTestu().has_value());
    Oblicz("1", "0");
    EXPECT_NEAR(static_cast<double>(f.WynikTestu()->PKolizji.value()), 5.0 / 6, 1e-15);

    // Data changed meanwhile: the distributions of the old market are not taken in.
    RozkladyRynku stare = LiczRozkladyRynku(f.Rynek_(), f.Limit());
    f.UstawRynek(5, 2, 2);
    f.RozpocznijLiczenie();
    EXPECT_FALSE(f.UstawRozklady(stare));
    EXPECT_TRUE(f.Liczone());
    EXPECT_TRUE(f.Rozklad().Kolizje.empty());

    RozkladyRynku nowe = LiczRozkladyRynku(f.Rynek_(), f.Limit());
    EXPECT_EQ(nowe.odmowa, "");
    EXPECT_TRUE(f.UstawRozklady(nowe));
    EXPECT_FALSE(f.Liczone());
    EXPECT_EQ(f.ZamiastWykresow(), "");
    EXPECT_EQ(f.Rozklad().Kolizje, LiczRozklad(Rynek(5, 2, 2)).Kolizje);
    EXPECT_EQ(Napis(NapisRozkladu::OpisPartii), "Częstości względne: brak partii prób dla tych danych.");

    // A refusal computed elsewhere is what LiczRozklady keeps.
    const RozkladyRynku odmowa = LiczRozkladyRynku(Rynek(60, 10, 5), LimitRozkladu{.MaksStanow = 5000});
    EXPECT_EQ(odmowa.odmowa.rfind("Dokładnego rozkładu", 0), 0u);
    EXPECT_TRUE(odmowa.rozklad.Kolizje.empty());
}

namespace {

/// The budget's refusal of one tail, as the model words it.
std::string OdmowaOgona(const Rynek& r, std::int64_t t, std::int64_t c, const LimitRozkladu& limit) {
    return zmowy::testy::TekstBledu<BladDanych>([&] { TestPodzialuRynku(r, t, c, limit); });
}

} // namespace

TEST_F(formularz_rozkladu, beyond_the_budget_a_tail_is_estimated_and_marked_as_such) {
    // Small budgets that refuse the competitive-area tail (first case) or both tails (second); what is
    // left exact must stay exact, and what is estimated must say so and bracket the value the default
    // budget computes.
    struct Przypadek {
        Rynek rynek;
        std::int64_t t, c;
        std::size_t stany;
        bool kolizje_dokladnie, obszary_dokladnie;
    };
    const Przypadek tabela[] = {
        {Rynek(100, 20, 5), 20, 12, 800, true, false},
        {Rynek(60, 15, 3), 5, 3, 200, false, false},
    };
    for (const auto& p : tabela) {
        SCOPED_TRACE(p.t);
        const LimitRozkladu limit{.MaksStanow = p.stany};
        const WynikTestuPodzialu dokladny = TestPodzialuRynku(p.rynek, p.t, p.c);
        ASSERT_GT(dokladny.PKolizji, 0.0L);
        ASSERT_LT(dokladny.PKolizji, 1e-3L);
        ASSERT_LT(dokladny.PObszarow, 1e-3L);

        WidokRozkladuPamieci widok;
        FormularzRozkladu skapy(widok, limit, UstawieniaSzacunku{.Losowania = 20'000, .Ziarno = 5489});
        skapy.UstawRynek(p.rynek.LiczbaObszarow(), p.rynek.LiczbaFirm(), p.rynek.OfertNaFirme());
        widok.UstawTekst(PoleRozkladu::PoleKolizji, std::to_string(p.t));
        widok.UstawTekst(PoleRozkladu::PoleObszarow, std::to_string(p.c));
        skapy.Oblicz();
        ASSERT_TRUE(skapy.WynikTestu().has_value());
        const ObliczonyTest& wynik = *skapy.WynikTestu();
        EXPECT_FALSE(wynik.Dokladny());
        const std::string& tekst = widok.Napis(NapisRozkladu::TekstTestu);
        EXPECT_NE(tekst.find("Wartości oznaczone „≈” to szacunki, nie wartości dokładne."), std::string::npos)
            << tekst;

        const auto Sprawdz = [&](const char* co, bool dokladnie, const std::optional<long double>& p_dokladne,
                                 const std::optional<SzacunekWazony>& szacunek, long double wzorzec,
                                 NapisRozkladu napis, std::int64_t t, std::int64_t c) {
            SCOPED_TRACE(co);
            if (dokladnie) {
                ASSERT_TRUE(p_dokladne.has_value());
                EXPECT_EQ(*p_dokladne, wzorzec);
                EXPECT_FALSE(szacunek.has_value());
                EXPECT_EQ(widok.Napis(napis), FloatToStr(wzorzec));
                return;
            }
            EXPECT_FALSE(p_dokladne.has_value());
            ASSERT_TRUE(szacunek.has_value());
            ASSERT_TRUE(szacunek->p.has_value());
            EXPECT_EQ(szacunek->Losowania, 20'000);
            EXPECT_LE(szacunek->Dolna, wzorzec);
            EXPECT_GE(szacunek->Gorna, wzorzec);
            EXPECT_EQ(widok.Napis(napis).rfind("≈ ", 0), 0u) << widok.Napis(napis);
            EXPECT_NE(widok.Napis(napis).find("szacunek z losowania ważonego"), std::string::npos);
            // The refusal's reason stays in the text beside the estimate, and so does the estimate's line.
            const std::string odmowa = OdmowaOgona(p.rynek, t, c, limit);
            ASSERT_EQ(odmowa.rfind("Dokładnego rozkładu", 0), 0u) << odmowa;
            EXPECT_NE(wynik.Odmowa.find(odmowa), std::string::npos) << wynik.Odmowa;
            // Without the refusal's advice to take the batch's estimate, since the estimate is there.
            ASSERT_GT(odmowa.size(), std::string(kRadaSymulacji).size());
            EXPECT_EQ(odmowa.substr(odmowa.size() - std::string(kRadaSymulacji).size()), kRadaSymulacji);
            EXPECT_NE(tekst.find(odmowa.substr(0, odmowa.size() - std::string(kRadaSymulacji).size())),
                      std::string::npos)
                << tekst;
            EXPECT_EQ(tekst.find(kRadaSymulacji), std::string::npos) << tekst;
            EXPECT_NE(tekst.find(TekstSzacunkuWazonego(*szacunek) + ", ziarno 5489."), std::string::npos)
                << tekst;
        };
        Sprawdz("kolizje", p.kolizje_dokladnie, wynik.PKolizji, wynik.SzacunekKolizji, dokladny.PKolizji,
                NapisRozkladu::POgonaKolizji, p.t, -1);
        Sprawdz("obszary", p.obszary_dokladnie, wynik.PObszarow, wynik.SzacunekObszarow, dokladny.PObszarow,
                NapisRozkladu::POgonaObszarow, -1, p.c);

        // Reproducible from the seed: the same settings give the same text, another seed another one.
        const std::string pierwszy = tekst;
        skapy.Oblicz();
        EXPECT_EQ(widok.Napis(NapisRozkladu::TekstTestu), pierwszy);
        WidokRozkladuPamieci inny;
        FormularzRozkladu inne_ziarno(inny, limit, UstawieniaSzacunku{.Losowania = 20'000, .Ziarno = 1});
        inne_ziarno.UstawRynek(p.rynek.LiczbaObszarow(), p.rynek.LiczbaFirm(), p.rynek.OfertNaFirme());
        inny.UstawTekst(PoleRozkladu::PoleKolizji, std::to_string(p.t));
        inny.UstawTekst(PoleRozkladu::PoleObszarow, std::to_string(p.c));
        inne_ziarno.Oblicz();
        EXPECT_NE(inny.Napis(NapisRozkladu::TekstTestu), pierwszy);
        EXPECT_NE(inny.Napis(NapisRozkladu::TekstTestu).find("ziarno 1."), std::string::npos);
    }
}

TEST_F(formularz_rozkladu, estimate_reports_its_draws_and_a_stop_leaves_no_result) {
    // Both tails beyond a tiny budget: the draws of both count as one run of 2 N, told from 0 up.
    const Rynek rynek(60, 15, 3);
    const LimitRozkladu limit{.MaksStanow = 200};
    const UstawieniaSzacunku szacunek{.Losowania = 5'000, .Ziarno = 5489};
    std::vector<std::pair<std::int64_t, std::int64_t>> postep;
    const ObliczonyTest caly =
        LiczTestPodzialu(rynek, 5, 3, limit, szacunek, [&](std::int64_t a, std::int64_t b) {
            postep.emplace_back(a, b);
            return true;
        });
    ASSERT_FALSE(postep.empty());
    EXPECT_EQ(postep.front().first, 0);
    EXPECT_TRUE(std::all_of(postep.begin(), postep.end(), [](const auto& p) { return p.second == 10'000; }));
    EXPECT_TRUE(std::is_sorted(postep.begin(), postep.end()));
    EXPECT_GT(postep.back().first, 5'000);
    ASSERT_TRUE(caly.SzacunekKolizji && caly.SzacunekObszarow);

    // A stop in the second tail's draws: no result at all, as a stop of the exact test leaves none.
    EXPECT_THROW(LiczTestPodzialu(rynek, 5, 3, limit, szacunek,
                                  [](std::int64_t wykonane, std::int64_t) { return wykonane < 6'000; }),
                 ObliczeniePrzerwane);
    // A stop of the exact programme is not taken for the budget's refusal.
    LimitRozkladu przerwany;
    przerwany.Postep = [](double) { return false; };
    bool szacowano = false;
    EXPECT_THROW(LiczTestPodzialu(Rynek(300, 30, 10), 126, 72, przerwany, szacunek,
                                  [&](std::int64_t, std::int64_t) { return szacowano = true; }),
                 ObliczeniePrzerwane);
    EXPECT_FALSE(szacowano);

    // The window's path: a refusal (here the stop) shown through OdrzucTest clears what stood.
    w.UstawTekst(PoleRozkladu::PoleKolizji, "0");
    w.UstawTekst(PoleRozkladu::PoleObszarow, "0");
    f.UstawRynek(60, 15, 3);
    f.PokazTest(caly);
    ASSERT_TRUE(f.WynikTestu().has_value());
    f.OdrzucTest();
    BezWynikuTestu();
}

TEST_F(formularz_rozkladu, each_distribution_on_its_own_and_the_observations_marked) {
    // Both refused by a budget too small for either: the first refusal is the competitive areas'.
    const RozkladyRynku obie = LiczRozkladyRynku(Rynek(60, 10, 5), LimitRozkladu{.MaksStanow = 10});
    EXPECT_TRUE(obie.rozklad.Kolizje.empty());
    EXPECT_TRUE(obie.rozklad.ObszaryKonkurencyjne.empty());
    EXPECT_NE(obie.odmowa_kolizji, "");
    EXPECT_NE(obie.odmowa_obszarow, "");
    EXPECT_EQ(obie.odmowa, obie.odmowa_obszarow);

    // The last test's t and c go with the charts until the test is cleared.
    f.UstawRynek(20, 5, 3);
    f.LiczRozklady();
    EXPECT_FALSE(f.Wykres(KtoryRozklad::Kolizje).obserwacja);
    w.UstawTekst(PoleRozkladu::PoleKolizji, "4");
    w.UstawTekst(PoleRozkladu::PoleObszarow, "2");
    const int rysowania = w.Rysowania();
    f.Oblicz();
    EXPECT_GT(w.Rysowania(), rysowania);
    EXPECT_EQ(f.Wykres(KtoryRozklad::Kolizje).obserwacja, std::optional<std::int64_t>(4));
    EXPECT_EQ(f.Wykres(KtoryRozklad::ObszaryKonkurencyjne).obserwacja, std::optional<std::int64_t>(2));
    w.UstawTekst(PoleRozkladu::PoleKolizji, "x");
    EXPECT_ANY_THROW(f.Oblicz());
    EXPECT_FALSE(f.Wykres(KtoryRozklad::Kolizje).obserwacja);
}

TEST_F(formularz_rozkladu, results_of_other_data_than_the_main_windows_are_marked) {
    f.UstawRynek(20, 5, 3);
    f.PorownajZDanymi(20, 5, 3);
    EXPECT_FALSE(f.Nieaktualny());
    EXPECT_EQ(Napis(NapisRozkladu::Nieaktualne), "");
    // Any of the three differing, a market of no bidder's k included.
    for (const auto& [A, F, k] : {std::tuple{21, 5, 3}, {20, 6, 3}, {20, 5, 2}}) {
        f.PorownajZDanymi(A, F, k);
        EXPECT_TRUE(f.Nieaktualny());
        EXPECT_NE(Napis(NapisRozkladu::Nieaktualne)
                      .find("A = " + std::to_string(A) + ", F = " + std::to_string(F) +
                            ", k = " + std::to_string(k)),
                  std::string::npos)
            << Napis(NapisRozkladu::Nieaktualne);
    }
    f.UstawRynek(1, 0, 1);
    f.PorownajZDanymi(1, 0, 0);
    EXPECT_TRUE(f.Nieaktualny());
    // Taking the main window's data in clears the mark.
    f.UstawRynek(1, 0, 0);
    EXPECT_FALSE(f.Nieaktualny());
    EXPECT_EQ(Napis(NapisRozkladu::Nieaktualne), "");
}

TEST(teksty_postepu, a_stage_and_both_shares) {
    // Whole percents rounded down; without the whole run's share the bar is said to follow the stage.
    EXPECT_EQ(TekstPostepuEtapu({2, 3, "Próby: 66386 z 100000.", 0.66386}, 0.8799),
              "Etap 2 z 3. Próby: 66386 z 100000.\nTen etap: 66 %, całość: 87 % (pasek: całość).");
    EXPECT_EQ(TekstPostepuEtapu({1, 0, "Obliczenie dokładne: 37 %", 0.375}, std::nullopt),
              "Etap 1. Obliczenie dokładne: 37 %\nTen etap: 37 % (pasek: ten etap).");
    EXPECT_EQ(TekstPostepuEtapu({1, 1, "x", 1.5}, -0.5),
              "Etap 1 z 1. x\nTen etap: 100 %, całość: 0 % (pasek: całość).");
}

TEST(teksty_postepu, the_analysis_stage_of_a_count) {
    // 1000 trials, 2000 weighted draws, 1000 samples of the chain: 4000 counted steps after the exact tails.
    OpcjeAnalizy o;
    o.Niezalezni = true;
    o.Staly = true;
    o.Proby = 1000;
    struct Przypadek {
        std::int64_t wykonane, wszystkie;
        int numer, etapow;
        double udzial;
    };
    for (const Przypadek& p : {Przypadek{250, 4000, 2, 4, 0.25},
                               {1000, 4000, 3, 4, 0.0},
                               {2500, 4000, 3, 4, 0.75},
                               {3500, 4000, 4, 4, 0.5},
                               {500, 2000, 2, 3, 0.5},
                               {1500, 2000, 3, 3, 0.5}}) {
        const EtapPostepu e = EtapAnalizy(o, p.wykonane, p.wszystkie);
        EXPECT_EQ(e.Numer, p.numer) << p.wykonane << " / " << p.wszystkie;
        EXPECT_EQ(e.Etapow, p.etapow) << p.wykonane << " / " << p.wszystkie;
        EXPECT_DOUBLE_EQ(e.Udzial, p.udzial) << p.wykonane << " / " << p.wszystkie;
        EXPECT_EQ(e.Opis, TekstPostepuAnalizy(o, p.wykonane, p.wszystkie));
    }
    o.Niezalezni = false;
    const EtapPostepu lancuch = EtapAnalizy(o, 300, 1000);
    EXPECT_EQ(lancuch.Numer, 1);
    EXPECT_EQ(lancuch.Etapow, 1);
    EXPECT_DOUBLE_EQ(lancuch.Udzial, 0.3);
}
