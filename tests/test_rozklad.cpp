#include "model/arytmetyka.hpp"
#include "tests/dane_testowe.hpp"
#include "model/generator.hpp"
#include "model/model_zmowy.hpp"
#include "model/rozklad.hpp"
#include "model/rozklad_wspolne.hpp"
#include "model/symulacja.hpp"
#include "reference/rozklad_kolizji_mapa.hpp"
#include "tests/oczekiwania.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace zmowy;
using zmowy::testy::TekstBledu;

namespace {

struct Parametry {
    std::int64_t A, F, k;
};

std::string Opis(const Parametry& p) {
    return "A=" + std::to_string(p.A) + " F=" + std::to_string(p.F) + " k=" + std::to_string(p.k);
}

/// Every elementary event counted: each bidder's k-subset runs over all C(A, k) subsets, independently.
struct Wyliczenie {
    std::vector<std::int64_t> kolizje, obszary; // events per count
    std::int64_t omega = 0;
    std::int64_t sumaKol = 0, sumaKol2 = 0, sumaObs = 0, sumaObs2 = 0;

    explicit Wyliczenie(const Parametry& p)
        : Wyliczenie(p.A, std::vector<std::int64_t>(static_cast<std::size_t>(p.F), p.k)) {}

    /// Bidder f takes oferty[f] areas.
    Wyliczenie(std::int64_t A, const std::vector<std::int64_t>& oferty) {
        const auto F = oferty.size();
        std::vector<std::vector<std::uint32_t>> podzbiory(F);
        for (std::size_t f = 0; f < F; ++f)
            for (std::uint32_t m = 0; m < (1u << A); ++m)
                if (std::popcount(m) == oferty[f])
                    podzbiory[f].push_back(m);
        std::vector<std::size_t> wybor(F, 0);
        for (;;) {
            std::int64_t kol = 0, obs = 0;
            for (std::int64_t a = 0; a < A; ++a) {
                std::int64_t n = 0;
                for (std::size_t f = 0; f < F; ++f)
                    n += (podzbiory[f][wybor[f]] >> a) & 1u;
                kol += n * (n - 1) / 2;
                obs += n > 1 ? 1 : 0;
            }
            if (kolizje.size() <= static_cast<std::size_t>(kol))
                kolizje.resize(static_cast<std::size_t>(kol) + 1, 0);
            if (obszary.size() <= static_cast<std::size_t>(obs))
                obszary.resize(static_cast<std::size_t>(obs) + 1, 0);
            ++kolizje[static_cast<std::size_t>(kol)];
            ++obszary[static_cast<std::size_t>(obs)];
            ++omega;
            sumaKol += kol;
            sumaKol2 += kol * kol;
            sumaObs += obs;
            sumaObs2 += obs * obs;
            std::size_t f = 0; // next event: odometer over the bidders' subsets
            while (f < F && ++wybor[f] == podzbiory[f].size())
                wybor[f++] = 0;
            if (f == F)
                break;
        }
    }
};

/// Exact mean and variance from integer sums (both well inside 2^63 for the cases enumerated).
long double Srednia(std::int64_t suma, std::int64_t omega) {
    return static_cast<long double>(suma) / static_cast<long double>(omega);
}
long double Wariancja(std::int64_t suma, std::int64_t suma2, std::int64_t omega) {
    const std::int64_t licznik = omega * suma2 - suma * suma;
    return static_cast<long double>(licznik) /
           (static_cast<long double>(omega) * static_cast<long double>(omega));
}

void OczekujWzgl(long double wynik, long double wzor, long double tol, const std::string& co) {
    EXPECT_LE(std::fabs(wynik - wzor), tol * std::max(std::fabs(wzor), 1e-300L))
        << co << ": " << static_cast<double>(wynik) << " vs " << static_cast<double>(wzor);
}

/// Each P(X = i) against events / Omega, to 1e-15 relative; counts that no event has must be exactly 0.
void OczekujZgodnosci(const std::vector<long double>& rozklad, const std::vector<std::int64_t>& zdarzenia,
                      std::int64_t omega, const std::string& co) {
    for (std::size_t i = 0; i < rozklad.size(); ++i) {
        const std::int64_t n = i < zdarzenia.size() ? zdarzenia[i] : 0;
        if (n == 0) {
            EXPECT_EQ(rozklad[i], 0.0L) << co << " i=" << i;
        } else {
            OczekujWzgl(rozklad[i], static_cast<long double>(n) / static_cast<long double>(omega), 1e-15L,
                        co + " i=" + std::to_string(i));
        }
    }
    for (std::size_t i = rozklad.size(); i < zdarzenia.size(); ++i)
        EXPECT_EQ(zdarzenia[i], 0) << co << " count " << i
                                   << " is possible but missing from the distribution";
}

long double Suma(const std::vector<long double>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0L);
}

} // namespace

TEST(rozklad, matches_enumeration_of_all_elementary_events) {
    const Parametry tabela[] = {
        {1, 3, 1}, {2, 2, 1}, {2, 5, 1}, {3, 2, 2}, {3, 5, 1},  {4, 2, 2},  {4, 3, 2},
        {4, 4, 1}, {4, 3, 4}, {5, 3, 2}, {5, 4, 2}, {5, 2, 4},  {6, 3, 3},  {6, 4, 2},
        {7, 3, 3}, {7, 2, 5}, {8, 3, 4}, {9, 2, 3}, {10, 3, 2}, {12, 2, 1},
    };
    for (const auto& p : tabela) {
        const Wyliczenie w(p);
        const auto r = LiczRozklad(p.A, p.F, p.k);
        const auto co = Opis(p);
        ASSERT_EQ(r.Kolizje.size(), static_cast<std::size_t>(p.F * (p.F - 1) / 2 * p.k + 1)) << co;
        ASSERT_EQ(r.ObszaryKonkurencyjne.size(), static_cast<std::size_t>(std::min(p.A, p.F * p.k / 2) + 1))
            << co;
        OczekujZgodnosci(r.Kolizje, w.kolizje, w.omega, co + " collisions");
        OczekujZgodnosci(r.ObszaryKonkurencyjne, w.obszary, w.omega, co + " competitive");

        // The closed forms against the exact moments of the enumeration: this is what confirms that
        // the overlaps of different pairs of bidders are uncorrelated (the collision variance is C(F,2)
        // times one pair's), and the two-area formula of the competitive variance.
        OczekujWzgl(DokladnaSredniaKolizji(p.A, p.F, p.k), Srednia(w.sumaKol, w.omega), 1e-15L,
                    co + " E[col]");
        OczekujWzgl(DokladnaWariancjaKolizji(p.A, p.F, p.k), Wariancja(w.sumaKol, w.sumaKol2, w.omega),
                    1e-15L, co + " Var[col]");
        OczekujWzgl(DokladnaSredniaObszarow(p.A, p.F, p.k), Srednia(w.sumaObs, w.omega), 1e-15L,
                    co + " E[comp]");
        OczekujWzgl(DokladnaWariancjaObszarow(p.A, p.F, p.k), Wariancja(w.sumaObs, w.sumaObs2, w.omega),
                    1e-14L, co + " Var[comp]");
    }
}

TEST(rozklad, unequal_offers_match_enumeration) {
    // Bidders with different numbers of offers, bidders with none among them, and their order mixed.
    struct Przypadek {
        std::int64_t A;
        std::vector<std::int64_t> oferty;
    };
    const Przypadek tabela[] = {
        {4, {1, 2}},    {4, {1, 3, 2}},       {5, {2, 0, 3}},    {5, {1, 1, 4, 2}}, {6, {3, 1, 2, 2}},
        {6, {0, 6, 1}}, {7, {1, 2, 3, 1, 2}}, {8, {4, 1, 3, 2}}, {9, {1, 5, 2}},
    };
    for (const auto& p : tabela) {
        const Rynek rynek(p.A, p.oferty);
        const Wyliczenie w(p.A, p.oferty);
        std::string co = "A=" + std::to_string(p.A) + " k=";
        for (const auto k : p.oferty)
            co += std::to_string(k) + ",";
        const auto r = LiczRozklad(rynek);
        // The longest collision count: the sum over pairs of min(k_i, k_j).
        std::int64_t R = 0;
        for (std::size_t i = 0; i < p.oferty.size(); ++i)
            for (std::size_t j = i + 1; j < p.oferty.size(); ++j)
                R += std::min(p.oferty[i], p.oferty[j]);
        EXPECT_EQ(r.Kolizje.size(), static_cast<std::size_t>(R + 1)) << co;
        OczekujZgodnosci(r.Kolizje, w.kolizje, w.omega, co + " collisions");
        OczekujZgodnosci(r.ObszaryKonkurencyjne, w.obszary, w.omega, co + " competitive");
        OczekujWzgl(DokladnaSredniaKolizji(rynek), Srednia(w.sumaKol, w.omega), 1e-15L, co + " E[col]");
        OczekujWzgl(DokladnaWariancjaKolizji(rynek), Wariancja(w.sumaKol, w.sumaKol2, w.omega), 1e-15L,
                    co + " Var[col]");
        // The pruned test: every threshold's tail equals the enumerated count of events at or below it.
        for (std::int64_t t = -1; t <= R + 1; ++t) {
            const auto test = TestPodzialuRynku(rynek, t, t);
            std::int64_t kol = 0, obs = 0;
            for (std::int64_t i = 0; i <= t; ++i) {
                kol += static_cast<std::size_t>(i) < w.kolizje.size() ? w.kolizje[static_cast<std::size_t>(i)]
                                                                      : 0;
                obs += static_cast<std::size_t>(i) < w.obszary.size() ? w.obszary[static_cast<std::size_t>(i)]
                                                                      : 0;
            }
            const auto omega = static_cast<long double>(w.omega);
            OczekujWzgl(test.PKolizji, static_cast<long double>(kol) / omega, 1e-15L,
                        co + " tail t=" + std::to_string(t));
            OczekujWzgl(test.PObszarow, static_cast<long double>(obs) / omega, 1e-15L,
                        co + " tail c=" + std::to_string(t));
        }
    }
    // The equal market written out bidder by bidder is the same market, to the bit.
    const auto rowny = LiczRozklad(Rynek(7, 3, 3));
    const auto wypisany = LiczRozklad(Rynek(7, std::vector<std::int64_t>{3, 3, 3}));
    EXPECT_EQ(rowny.Kolizje, wypisany.Kolizje);
    EXPECT_EQ(rowny.ObszaryKonkurencyjne, wypisany.ObszaryKonkurencyjne);
    // A bidder with more offers than areas is named.
    EXPECT_EQ(TekstBledu<BladDanych>([] {
                  LiczRozklad(Rynek(5, std::vector<std::int64_t>{1, 2, 6}));
              }),
              "Liczba ofert oferenta nr 3 musi należeć do przedziału od 0 do A = 5; podano 6.");
}

TEST(rozklad, degenerate_cases_are_certain) {
    // k = 0, F = 0 and F = 1: one outcome, no collision and no competitive area.
    for (const Parametry& p : {Parametry{5, 0, 2}, Parametry{5, 1, 3}, Parametry{5, 4, 0}, Parametry{1, 1, 1},
                               Parametry{7, 1, 7}}) {
        const auto r = LiczRozklad(p.A, p.F, p.k);
        EXPECT_EQ(r.Kolizje, std::vector<long double>{1.0L}) << Opis(p);
        EXPECT_EQ(r.ObszaryKonkurencyjne, std::vector<long double>{1.0L}) << Opis(p);
        // Zero, and a positive one: the window shows a negative zero as "-0".
        for (const long double m :
             {DokladnaSredniaKolizji(p.A, p.F, p.k), DokladnaWariancjaKolizji(p.A, p.F, p.k),
              DokladnaSredniaObszarow(p.A, p.F, p.k), DokladnaWariancjaObszarow(p.A, p.F, p.k)}) {
            EXPECT_EQ(m, 0.0L) << Opis(p);
            EXPECT_FALSE(std::signbit(m)) << Opis(p);
        }
    }
    // A market with no bidder at all, and bidders who all make no offer.
    for (const auto& oferty : {std::vector<std::int64_t>{}, std::vector<std::int64_t>{0, 0, 0}}) {
        const Rynek r(5, oferty);
        for (const long double m : {DokladnaSredniaKolizji(r), DokladnaWariancjaKolizji(r)}) {
            EXPECT_EQ(m, 0.0L) << oferty.size();
            EXPECT_FALSE(std::signbit(m)) << oferty.size();
        }
    }
    // k = A: everybody everywhere, C(F,2)*A collisions and A competitive areas for sure.
    for (const Parametry& p : {Parametry{1, 6, 1}, Parametry{4, 3, 4}, Parametry{10, 5, 10}}) {
        const auto r = LiczRozklad(p.A, p.F, p.k);
        EXPECT_EQ(r.Kolizje.back(), 1.0L) << Opis(p);
        EXPECT_EQ(r.ObszaryKonkurencyjne.back(), 1.0L) << Opis(p);
        EXPECT_EQ(static_cast<std::int64_t>(r.ObszaryKonkurencyjne.size()) - 1, p.A) << Opis(p);
        EXPECT_EQ(DokladnaWariancjaKolizji(p.A, p.F, p.k), 0.0L) << Opis(p);
        EXPECT_EQ(DokladnaWariancjaObszarow(p.A, p.F, p.k), 0.0L) << Opis(p);
    }
}

TEST(rozklad, competitive_variance_when_nearly_every_area_is_competitive) {
    // One area in A left out by every bidder and many bidders: an area is non-competitive with
    // probability u of about 10^-13, and the variance, about A u, must keep its digits. Against the
    // variance of the exact distribution itself, whose terms are small there.
    for (const auto& p : {Parametry{30, 10, 29}, Parametry{23, 10, 22}, Parametry{40, 8, 38}}) {
        const auto r = LiczRozkladObszarowKonkurencyjnych(p.A, p.F, p.k);
        // E and Var from the distribution, about the top end so that nothing cancels.
        long double e = 0.0L, v = 0.0L;
        const auto top = static_cast<long double>(r.size() - 1);
        for (std::size_t i = 0; i < r.size(); ++i)
            e += (top - static_cast<long double>(i)) * r[i];
        for (std::size_t i = 0; i < r.size(); ++i) {
            const long double d = top - static_cast<long double>(i) - e;
            v += d * d * r[i];
        }
        OczekujWzgl(DokladnaWariancjaObszarow(p.A, p.F, p.k), v, 1e-12L, Opis(p) + " Var[comp]");
    }
}

TEST(rozklad, closed_form_moments_and_total_mass) {
    // Beyond enumeration: the moments of the distributions against the closed forms, across both
    // branches of the competitive variance (F*k/A above and below 1) and both blocks of the binomials
    // (A much larger than F*k).
    const Parametry tabela[] = {
        {30, 10, 5},  {60, 10, 1}, {45, 8, 5}, {20, 10, 5}, {12, 9, 4},   {50, 20, 2},     {200, 40, 1},
        {100, 30, 1}, {2, 40, 1},  {1, 30, 1}, {40, 2, 20}, {1000, 6, 5}, {1000000, 4, 3}, {1000000000, 3, 2},
    };
    for (const auto& p : tabela) {
        const auto r = LiczRozklad(p.A, p.F, p.k);
        const auto co = Opis(p);
        EXPECT_NEAR(static_cast<double>(Suma(r.Kolizje)), 1.0, 1e-12) << co;
        EXPECT_NEAR(static_cast<double>(Suma(r.ObszaryKonkurencyjne)), 1.0, 1e-12) << co;
        OczekujWzgl(SredniaRozkladu(r.Kolizje), DokladnaSredniaKolizji(p.A, p.F, p.k), 1e-13L,
                    co + " E[col]");
        OczekujWzgl(WariancjaRozkladu(r.Kolizje), DokladnaWariancjaKolizji(p.A, p.F, p.k), 1e-12L,
                    co + " Var[col]");
        OczekujWzgl(SredniaRozkladu(r.ObszaryKonkurencyjne), DokladnaSredniaObszarow(p.A, p.F, p.k), 1e-13L,
                    co + " E[comp]");
        OczekujWzgl(WariancjaRozkladu(r.ObszaryKonkurencyjne), DokladnaWariancjaObszarow(p.A, p.F, p.k),
                    1e-11L, co + " Var[comp]");
    }
}

TEST(rozklad, extreme_probabilities_are_kept) {
    // All bidders in the same k areas: C(A,k)^-(F-1), far below double's smallest normal for these.
    // No collision: the sets pairwise disjoint, prod_j C(A - j k, k) / C(A, k).
    const Parametry tabela[] = {{60, 10, 5}, {40, 10, 3}, {1000000000, 3, 2}};
    for (const auto& p : tabela) {
        const auto r = LiczRozklad(p.A, p.F, p.k);
        long double cAk = 1.0L;
        for (std::int64_t j = 0; j < p.k; ++j)
            cAk = cAk * static_cast<long double>(p.A - j) / static_cast<long double>(j + 1);
        OczekujWzgl(r.Kolizje.back(), std::pow(cAk, -static_cast<long double>(p.F - 1)), 1e-15L,
                    Opis(p) + " all same");
        long double bez = 1.0L;
        for (std::int64_t f = 1; f < p.F; ++f)
            for (std::int64_t j = 0; j < p.k; ++j) // C(A - f k, k) / C(A, k) as a product of ratios
                bez *= static_cast<long double>(p.A - f * p.k - j) / static_cast<long double>(p.A - j);
        OczekujWzgl(r.Kolizje[0], bez, 1e-15L, Opis(p) + " no collision");
        EXPECT_EQ(r.Kolizje[0], r.ObszaryKonkurencyjne[0]) << Opis(p);
    }
}

namespace {

/// Pearson's statistic of observed tallies against a distribution, with neighbouring counts pooled so
/// that every pooled cell expects at least 5 trials. Returns the statistic and the degrees of freedom.
std::pair<double, int> ChiKwadrat(const std::vector<std::int32_t>& obserwowane,
                                  const std::vector<long double>& p, std::int64_t N) {
    std::vector<std::pair<long double, long double>> komorki; // (observed, expected)
    long double obs = 0.0L, oczek = 0.0L;
    const std::size_t n = std::max(obserwowane.size(), p.size());
    for (std::size_t i = 0; i < n; ++i) {
        obs += i < obserwowane.size() ? obserwowane[i] : 0;
        oczek += (i < p.size() ? p[i] : 0.0L) * static_cast<long double>(N);
        if (oczek >= 5.0L) {
            komorki.emplace_back(obs, oczek);
            obs = oczek = 0.0L;
        }
    }
    if (!komorki.empty()) { // a thin tail joins the last cell
        komorki.back().first += obs;
        komorki.back().second += oczek;
    }
    double chi = 0.0;
    for (const auto& [o, e] : komorki)
        chi += static_cast<double>((o - e) * (o - e) / e);
    return {chi, static_cast<int>(komorki.size()) - 1};
}

/// Upper 1e-6 quantile of the chi-square law (Wilson-Hilferty).
double KwantylChi(int df) {
    const double z = 4.753;
    const double a = 2.0 / (9.0 * df);
    return df * std::pow(1.0 - a + z * std::sqrt(a), 3.0);
}

zmowy::testy::DanePartii Symuluj(const Parametry& p, std::int64_t N, std::uint32_t ziarno) {
    auto m = zmowy::testy::Dane(p.A, p.F, p.k);
    Generator g(ziarno);
    zmowy::testy::UruchomPartie(m, g, N);
    return m;
}

} // namespace

TEST(rozklad, agrees_with_long_simulation) {
    const std::int64_t N = 200000;
    const Parametry tabela[] = {{9, 3, 3}, {20, 6, 3}, {15, 10, 2}, {60, 10, 1}};
    for (const auto& p : tabela) {
        const auto m = Symuluj(p, N, 20240607u);
        const auto r = LiczRozklad(p.A, p.F, p.k);
        const auto [chiK, dfK] = ChiKwadrat(m.Kolizje, r.Kolizje, N);
        const auto [chiO, dfO] = ChiKwadrat(m.ObszaryKonkurencyjne, r.ObszaryKonkurencyjne, N);
        ASSERT_GE(dfK, 2) << Opis(p);
        ASSERT_GE(dfO, 2) << Opis(p);
        EXPECT_LT(chiK, KwantylChi(dfK)) << Opis(p) << " collisions, df " << dfK;
        EXPECT_LT(chiO, KwantylChi(dfO)) << Opis(p) << " competitive, df " << dfO;

        // The same tallies reject the distribution of a neighbouring market, so the check has teeth.
        const auto obok = LiczRozklad(p.A + 1, p.F, p.k);
        const auto [chiX, dfX] = ChiKwadrat(m.Kolizje, obok.Kolizje, N);
        EXPECT_GT(chiX, KwantylChi(dfX)) << Opis(p) << " against A+1";
    }
}

TEST(rozklad, lower_tail) {
    // A = 4, F = 2, k = 2: the overlap of two 2-subsets of 4 areas is 0, 1 or 2 with probabilities
    // 1/6, 4/6, 1/6, and both counts equal the overlap.
    const auto w0 = TestPodzialuRynku(4, 2, 2, 0, 1);
    EXPECT_NEAR(static_cast<double>(w0.PKolizji), 1.0 / 6.0, 1e-17);
    EXPECT_NEAR(static_cast<double>(w0.PObszarow), 5.0 / 6.0, 1e-17);
    const auto w1 = TestPodzialuRynku(4, 2, 2, -1, 2);
    EXPECT_EQ(w1.PKolizji, 0.0L);
    EXPECT_EQ(w1.PObszarow, 1.0L);

    // Partial sums of the distribution; 0 below the support, 1 (never above) beyond it.
    const auto r = LiczRozklad(20, 6, 3);
    for (const auto* v : {&r.Kolizje, &r.ObszaryKonkurencyjne}) {
        long double s = 0.0L;
        for (std::size_t i = 0; i < v->size(); ++i) {
            s += (*v)[i];
            EXPECT_EQ(PrawdopodobienstwoOgona(*v, static_cast<std::int64_t>(i)), std::min(s, 1.0L)) << i;
        }
        EXPECT_EQ(PrawdopodobienstwoOgona(*v, -5), 0.0L);
        EXPECT_LE(PrawdopodobienstwoOgona(*v, INT64_MAX), 1.0L);
        EXPECT_NEAR(static_cast<double>(PrawdopodobienstwoOgona(*v, INT64_MAX)), 1.0, 1e-15);
    }
    const auto t = TestPodzialuRynku(20, 6, 3, 7, 5);
    EXPECT_EQ(t.PKolizji, PrawdopodobienstwoOgona(r.Kolizje, 7));
    EXPECT_EQ(t.PObszarow, PrawdopodobienstwoOgona(r.ObszaryKonkurencyjne, 5));
    // One bidder: nothing to collide with, whatever was observed.
    const auto jeden = TestPodzialuRynku(10, 1, 3, 0, 0);
    EXPECT_EQ(jeden.PKolizji, 1.0L);
    EXPECT_EQ(jeden.PObszarow, 1.0L);
}

TEST(rozklad, refuses_invalid_parameters) {
    struct Zle {
        std::int64_t A, F, k;
        const char* fragment;
    };
    const Zle tabela[] = {
        {0, 3, 0, "obszarów działania A"}, {-4, 3, 1, "co najmniej 1"}, {5, -1, 2, "oferentów F"},
        {5, 2, 6, "od 0 do A = 5"},        {5, 2, -1, "oferenta k"},
    };
    for (const auto& z : tabela) {
        const auto co =
            "A=" + std::to_string(z.A) + " F=" + std::to_string(z.F) + " k=" + std::to_string(z.k);
        const std::string tekst = TekstBledu<BladDanych>([&] { SprawdzParametryRozkladu(z.A, z.F, z.k); });
        EXPECT_NE(tekst.find(z.fragment), std::string::npos) << co << ": " << tekst;
        EXPECT_THROW(LiczRozkladKolizji(z.A, z.F, z.k), BladDanych) << co;
        EXPECT_THROW(LiczRozkladObszarowKonkurencyjnych(z.A, z.F, z.k), BladDanych) << co;
        EXPECT_THROW(DokladnaWariancjaKolizji(z.A, z.F, z.k), BladDanych) << co;
        EXPECT_THROW(DokladnaWariancjaObszarow(z.A, z.F, z.k), BladDanych) << co;
        EXPECT_THROW(TestPodzialuRynku(z.A, z.F, z.k, 0, 0), BladDanych) << co;
    }
}

namespace {
/// Runs `licz` and expects the refusal over the limit, with its pointer to the simulation estimate.
template <class Licz>
void OczekujOdmowy(Licz licz, const std::string& co) {
    const std::string tekst = TekstBledu<BladDanych>(licz);
    EXPECT_NE(tekst.find("limitu obliczeń"), std::string::npos) << co << ": " << tekst;
    EXPECT_NE(tekst.find("oszacowania z symulacji"), std::string::npos) << co << ": " << tekst;
}
} // namespace

TEST(rozklad, refuses_beyond_the_limit) {
    LimitRozkladu stany;
    stany.MaksStanow = 200;
    LimitRozkladu kroki;
    kroki.MaksKrokow = 5000;
    LimitRozkladu pamiec;
    pamiec.MaksPamieci = 8192;
    // (30, 8, 4) needs more than 200 collision states, more than 5000 steps and more than 8 KiB.
    for (const auto& [limit, co] :
         {std::pair{stany, "states"}, std::pair{kroki, "steps"}, std::pair{pamiec, "memory"}})
        OczekujOdmowy([&] { LiczRozkladKolizji(30, 8, 4, limit); }, std::string("collisions, ") + co);
    OczekujOdmowy([&] { LiczRozkladObszarowKonkurencyjnych(30, 8, 4, kroki); }, "competitive, steps");
    LimitRozkladu komorki;
    komorki.MaksStanow = 50; // the (a1, a>=2) table of (30, 8, 4) has 31 * 17 cells
    OczekujOdmowy([&] { LiczRozkladObszarowKonkurencyjnych(30, 8, 4, komorki); }, "competitive, cells");
    // Thresholds past the largest counts prune nothing, so the test needs the whole programme.
    OczekujOdmowy([&] { TestPodzialuRynku(30, 8, 4, 200, 30, stany); }, "test");
    // The same case within the limits it needs.
    LimitRozkladu dosc;
    dosc.MaksStanow = 200000;
    EXPECT_NO_THROW(LiczRozklad(30, 8, 4, dosc));

    // Refused at once with the default limits: too many bidders to step through, a result vector too
    // long, a binomial table too wide.
    OczekujOdmowy([] { LiczRozkladObszarowKonkurencyjnych(60, 2'000'000'000, 1); }, "F huge");
    OczekujOdmowy([] { LiczRozkladKolizji(1, 100000, 1); }, "C(F,2) huge");
    OczekujOdmowy([] { LiczRozkladKolizji(3'000'000, 3, 2'000'000); }, "k huge");
    OczekujOdmowy([] { LiczRozkladObszarowKonkurencyjnych(3'000'000, 3, 2'000'000); }, "k huge, competitive");
    // The closed forms need no programme and answer for any size.
    EXPECT_NEAR(static_cast<double>(DokladnaSredniaKolizji(60, 2'000'000'000, 1)), 2e9 * (2e9 - 1) / 2 / 60,
                1e6);
}

namespace {
/// P(no two bidders share an area) = prod_{j=0}^{F-1} C(A - j k, k) / C(A, k), in long double.
long double BezKolizji(std::int64_t A, std::int64_t F, std::int64_t k) {
    long double p = 1.0L;
    for (std::int64_t j = 0; j < F; ++j) {
        if (A - j * k < k)
            return 0.0L;
        // C(A - jk, k) / C(A, k) as a product of k ratios, so nothing overflows.
        for (std::int64_t i = 0; i < k; ++i)
            p *= static_cast<long double>(A - j * k - i) / static_cast<long double>(A - i);
    }
    return p;
}
} // namespace

TEST(rozklad, pruned_test_equals_tails_of_whole_distribution) {
    struct Przypadek {
        std::int64_t A, F, k;
    };
    const Przypadek tabela[] = {{4, 2, 2},  {7, 3, 3}, {12, 4, 3}, {20, 6, 3},
                                {30, 8, 4}, {9, 5, 9}, {40, 10, 2}};
    for (const auto& p : tabela) {
        const auto r = LiczRozklad(p.A, p.F, p.k);
        const auto maksT = static_cast<std::int64_t>(r.Kolizje.size()) - 1;
        const auto maksC = static_cast<std::int64_t>(r.ObszaryKonkurencyjne.size()) - 1;
        // Below the support, its first points, the middle, the last point and past it.
        const std::int64_t progi[] = {-3,        -1,        0,         1,        2,
                                      maksT / 3, maksT / 2, maksT - 1, maksT,    maksT + 5,
                                      maksC / 2, maksC - 1, maksC,     INT64_MAX};
        for (const std::int64_t t : progi) {
            const std::int64_t c = t == INT64_MAX ? t : t - 1; // a different threshold for the other count
            const auto co = "A=" + std::to_string(p.A) + " F=" + std::to_string(p.F) +
                            " k=" + std::to_string(p.k) + " t=" + std::to_string(t) +
                            " c=" + std::to_string(c);
            const auto w = TestPodzialuRynku(p.A, p.F, p.k, t, c);
            const long double oczekK = PrawdopodobienstwoOgona(r.Kolizje, t);
            const long double oczekO = PrawdopodobienstwoOgona(r.ObszaryKonkurencyjne, c);
            EXPECT_NEAR(static_cast<double>(w.PKolizji), static_cast<double>(oczekK),
                        static_cast<double>(1e-15L + 1e-13L * oczekK))
                << co;
            EXPECT_NEAR(static_cast<double>(w.PObszarow), static_cast<double>(oczekO),
                        static_cast<double>(1e-15L + 1e-13L * oczekO))
                << co;
            EXPECT_LE(w.PKolizji, 1.0L) << co;
            EXPECT_LE(w.PObszarow, 1.0L) << co;
            if (t < 0) {
                EXPECT_EQ(w.PKolizji, 0.0L) << co;
            }
            if (c < 0) {
                EXPECT_EQ(w.PObszarow, 0.0L) << co;
            }
            if (t >= maksT) {
                EXPECT_NEAR(static_cast<double>(w.PKolizji), 1.0, 1e-15) << co;
            }
            if (c >= maksC) {
                EXPECT_NEAR(static_cast<double>(w.PObszarow), 1.0, 1e-15) << co;
            }
        }
    }
}

TEST(rozklad, pruned_test_answers_beyond_the_whole_distribution) {
    // No collision and no competitive area are the same event, P = the product formula. Each case is
    // refused as a whole distribution within its budget, but with the threshold 0 only one state per
    // bidder is left.
    struct Przypadek {
        std::int64_t A, F, k;
        LimitRozkladu limit;
    };
    LimitRozkladu ciasny;
    ciasny.MaksStanow = 1000; // (60, 10, 5) needs about 25,000 collision states and 51 * 26 cells
    ciasny.MaksKrokow = 100000;
    const Przypadek tabela[] = {
        {60, 10, 5, ciasny},
        {300, 40, 3, ciasny},
        {1, 100000, 1, {}}, // C(F,2) too long a result vector; two bidders in one area always collide
        {4, 3, 2, ciasny},  // three 2-subsets of 4 areas cannot be disjoint
    };
    for (const auto& p : tabela) {
        const auto co =
            "A=" + std::to_string(p.A) + " F=" + std::to_string(p.F) + " k=" + std::to_string(p.k);
        if (p.A > 4) {
            OczekujOdmowy([&] { LiczRozkladKolizji(p.A, p.F, p.k, p.limit); }, co + ", collisions");
            OczekujOdmowy([&] { LiczRozkladObszarowKonkurencyjnych(p.A, p.F, p.k, p.limit); },
                          co + ", competitive");
        }
        const auto w = TestPodzialuRynku(p.A, p.F, p.k, 0, 0, p.limit);
        const long double wzor = BezKolizji(p.A, p.F, p.k);
        EXPECT_NEAR(static_cast<double>(w.PKolizji), static_cast<double>(wzor),
                    1e-14 * static_cast<double>(wzor))
            << co;
        EXPECT_NEAR(static_cast<double>(w.PObszarow), static_cast<double>(wzor),
                    1e-14 * static_cast<double>(wzor))
            << co;
    }
    // A small positive threshold still fits the tight budget, and adds mass to the threshold 0.
    const auto t0 = TestPodzialuRynku(60, 10, 5, 0, 0, ciasny);
    const auto t2 = TestPodzialuRynku(60, 10, 5, 2, 1, ciasny);
    EXPECT_GT(t2.PKolizji, t0.PKolizji);
    EXPECT_GT(t2.PObszarow, t0.PObszarow);
    // And against the whole distribution computed with the default budget.
    const auto r = LiczRozklad(60, 10, 5);
    EXPECT_NEAR(static_cast<double>(t2.PKolizji), static_cast<double>(PrawdopodobienstwoOgona(r.Kolizje, 2)),
                1e-13 * static_cast<double>(t2.PKolizji));
    EXPECT_NEAR(static_cast<double>(t2.PObszarow),
                static_cast<double>(PrawdopodobienstwoOgona(r.ObszaryKonkurencyjne, 1)),
                1e-13 * static_cast<double>(t2.PObszarow));
    // The pruned computation is still refused over its own budget.
    LimitRozkladu malo;
    malo.MaksKrokow = 50;
    OczekujOdmowy([&] { TestPodzialuRynku(60, 10, 5, 0, 0, malo); }, "pruned, steps");
}

namespace {

/// Entry by entry to 1e-15 relative where the reference is above 1e-300, below it to 1e-300 absolute.
void OczekujJakWzorzec(const std::vector<long double>& wynik, const std::vector<long double>& wzor,
                       const std::string& co) {
    ASSERT_EQ(wynik.size(), wzor.size()) << co;
    for (std::size_t i = 0; i < wzor.size(); ++i) {
        if (wzor[i] > 1e-300L)
            OczekujWzgl(wynik[i], wzor[i], 1e-15L, co + " i=" + std::to_string(i));
        else
            EXPECT_LE(std::fabs(wynik[i] - wzor[i]), 1e-300L) << co << " i=" << i;
    }
}

/// k_i = 1 + 11 i / (F - 1): F bidders from 1 to 12 offers, as a real market's unequal bidders.
std::vector<std::int64_t> OdJednejDoDwunastu(std::int64_t F) {
    std::vector<std::int64_t> k;
    for (std::int64_t i = 0; i < F; ++i)
        k.push_back(1 + i * 11 / (F - 1));
    return k;
}

} // namespace

TEST(rozklad, collision_programme_equals_the_reference_programme) {
    // The first programme (a hash table of whole histograms, every split of a bidder's offers
    // enumerated) on cases it completes: whole distributions and pruned tails, equal and unequal offers,
    // A far above the offers (the binomial table in two blocks) and far below them (the levels fill up).
    struct Przypadek {
        Rynek rynek;
        std::int64_t t; // the largest count kept
    };
    const Przypadek tabela[] = {
        {Rynek(60, 10, 5), INT64_MAX},
        {Rynek(100, 10, 5), INT64_MAX},
        {Rynek(30, 8, 4), INT64_MAX},
        {Rynek(9, 5, 9), INT64_MAX},
        {Rynek(5, 30, 1), INT64_MAX},
        {Rynek(3, 12, 2), INT64_MAX},
        {Rynek(1000, 4, 3), INT64_MAX},
        {Rynek(1'000'000, 3, 4), INT64_MAX},
        // More than half the areas per bidder: counted through the areas each bidder leaves out.
        {Rynek(23, 10, 22), INT64_MAX},
        {Rynek(30, 8, 27), INT64_MAX},
        {Rynek(30, 8, 27), 3000},
        {Rynek(12, std::vector<std::int64_t>{11, 0, 10, 12, 9, 11}), INT64_MAX},
        {Rynek(12, std::vector<std::int64_t>{11, 0, 10, 12, 9, 11}), 200},
        {Rynek(8, std::vector<std::int64_t>{8, 8, 3, 8}), INT64_MAX},
        {Rynek(60, 10, 5), 7},
        {Rynek(300, 30, 10), 40},
        {Rynek(200, 20, 10), 50},
        {Rynek(50, std::vector<std::int64_t>{5, 0, 3, 8, 1, 1, 12, 4}), INT64_MAX},
        {Rynek(40, std::vector<std::int64_t>{1, 7, 2, 2, 9, 3}), INT64_MAX},
        {Rynek(200, OdJednejDoDwunastu(20)), 24},
        {Rynek(30, std::vector<std::int64_t>{6, 6, 1, 6, 6, 2, 6, 6}), 20},
    };
    for (const auto& p : tabela) {
        const auto co = szczegoly::OpisParametrow(p.rynek) + " t=" + std::to_string(p.t);
        LimitRozkladu limit;
        ZuzycieRozkladu zuzycie;
        limit.Zuzycie = &zuzycie;
        const auto wynik = p.t == INT64_MAX ? LiczRozkladKolizji(p.rynek, limit)
                                            : szczegoly::RozkladKolizji(p.rynek, p.t, limit);
        OczekujJakWzorzec(wynik, wzorzec::RozkladKolizjiMapa(p.rynek, p.t), co);
        // The bound computed before the work holds the steps taken (none where every bidder takes all
        // areas but one, and the count is certain).
        EXPECT_LE(zuzycie.Kroki, zuzycie.Ograniczenie) << co;
        EXPECT_EQ(zuzycie.Kroki > 0, zuzycie.Stany > 0) << co;
    }
}

TEST(rozklad, lower_tails_of_real_market_size_agree_with_a_million_trials) {
    // Beyond the reference programme's reach: the exact tail at about the lower 5 % point of each count,
    // against the share of 10^6 trials at or below it, within 4.5 standard errors of the exact value.
    struct Przypadek {
        Rynek rynek;
        std::int64_t t, c;
    };
    const Przypadek tabela[] = {
        {Rynek(200, OdJednejDoDwunastu(20)), 26, 19},
        {Rynek(200, 20, 10), 80, 47},
    };
    const std::int64_t N = 1'000'000;
    for (const auto& p : tabela) {
        const auto co = szczegoly::OpisParametrow(p.rynek);
        const auto w = TestPodzialuRynku(p.rynek, p.t, p.c);
        std::vector<std::int32_t> kolizje(static_cast<std::size_t>(p.rynek.NajwiecejKolizji() + 1), 0);
        std::vector<std::int32_t> obszary(static_cast<std::size_t>(p.rynek.LiczbaObszarow() + 1), 0);
        Generator g(20261216u);
        Partia partia(p.rynek, kolizje, obszary);
        partia.Wykonaj(g, N);
        const auto udzial = [&](const std::vector<std::int32_t>& tally, std::int64_t prog) {
            return static_cast<long double>(
                       std::accumulate(tally.begin(), tally.begin() + prog + 1, std::int64_t{0})) /
                   static_cast<long double>(N);
        };
        for (const auto& [p_dokladne, p_proby, nazwa] :
             {std::tuple{w.PKolizji, udzial(kolizje, p.t), "collisions"},
              std::tuple{w.PObszarow, udzial(obszary, p.c), "competitive"}}) {
            ASSERT_GT(p_dokladne, 0.01L) << co << " " << nazwa; // a tail a million trials can resolve
            ASSERT_LT(p_dokladne, 0.2L) << co << " " << nazwa;
            const long double blad =
                std::sqrt(p_dokladne * (1.0L - p_dokladne) / static_cast<long double>(N));
            EXPECT_LE(std::fabs(p_proby - p_dokladne), 4.5L * blad)
                << co << " " << nazwa << ": exact " << static_cast<double>(p_dokladne) << ", trials "
                << static_cast<double>(p_proby);
        }
    }
}

namespace {

/// The 80 bits of x87 extended precision that hold the value (the rest of the type is padding).
bool TeSameBity(const std::vector<long double>& a, const std::vector<long double>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], 10) != 0)
            return false;
    return true;
}

} // namespace

TEST(rozklad, collision_programme_gives_the_same_bits_on_any_number_of_threads) {
    // The passes split the blocks of a group among the threads, and the last bidder's states are
    // gathered in the blocks' order: no sum may change its order of terms, so not a bit may differ.
    // Equal and unequal offers, tails and whole distributions, and markets counted through the areas
    // each bidder leaves out; the larger ones have groups big enough to be shared out.
    struct Przypadek {
        Rynek rynek;
        std::int64_t t;
    };
    const Przypadek tabela[] = {
        {Rynek(60, 10, 5), INT64_MAX},
        {Rynek(30, 8, 4), INT64_MAX},
        {Rynek(300, 30, 10), 60},
        {Rynek(200, 20, 10), 80},
        {Rynek(200, OdJednejDoDwunastu(20)), 40},
        {Rynek(50, std::vector<std::int64_t>{5, 0, 3, 8, 1, 1, 12, 4}), INT64_MAX},
        {Rynek(23, 10, 22), INT64_MAX},
        {Rynek(30, 8, 27), 3000},
        {Rynek(40, std::vector<std::int64_t>{39, 35, 1, 38, 30, 37, 36}), INT64_MAX},
    };
    for (const auto& p : tabela) {
        const auto co = szczegoly::OpisParametrow(p.rynek) + " t=" + std::to_string(p.t);
        std::vector<long double> jeden;
        std::uint64_t kroki = 0;
        for (const unsigned watki : {1u, 2u, 3u}) {
            LimitRozkladu limit;
            ZuzycieRozkladu zuzycie;
            limit.Watki = watki;
            limit.Zuzycie = &zuzycie;
            const auto wynik = szczegoly::RozkladKolizji(p.rynek, p.t, limit);
            if (watki == 1) {
                jeden = wynik;
                kroki = zuzycie.Kroki;
                ASSERT_GT(Suma(wynik), 0.0L) << co;
                continue;
            }
            EXPECT_TRUE(TeSameBity(wynik, jeden)) << co << ", " << watki << " threads";
            EXPECT_EQ(zuzycie.Kroki, kroki) << co << ", " << watki << " threads";
        }
    }
}

#if defined(__x86_64__) || defined(__i386__)
TEST(rozklad, collision_programme_threads_round_as_the_calling_thread) {
    // The caller at a 53-bit significand: the threads of the programme must round as it does, or their
    // share of the sums would come out at 64 bits. On Linux a thread starts with its creator's control
    // word anyway; under Wine and on Windows it starts with its own, which is what this catches there.
    std::uint16_t slowo = 0;
    __asm__ volatile("fnstcw %0" : "=m"(slowo));
    const auto krotsze = static_cast<std::uint16_t>((slowo & ~0x300u) | 0x200u);
    std::vector<long double> wyniki[3];
    __asm__ volatile("fldcw %0" : : "m"(krotsze));
    for (unsigned watki = 1; watki <= 2; ++watki) {
        LimitRozkladu limit;
        limit.Watki = watki;
        wyniki[watki] = szczegoly::RozkladKolizji(Rynek(60, 10, 5), INT64_MAX, limit);
    }
    __asm__ volatile("fldcw %0" : : "m"(slowo));
    wyniki[0] = szczegoly::RozkladKolizji(Rynek(60, 10, 5), INT64_MAX, {});
    EXPECT_TRUE(TeSameBity(wyniki[1], wyniki[2]));
    EXPECT_FALSE(TeSameBity(wyniki[1], wyniki[0])); // the precision did change the result
}
#endif

TEST(rozklad, collision_programme_on_threads_reports_and_stops_from_the_calling_thread) {
    // 300 / 30 / 10 up to 80 collisions: 30 bidders, groups large enough for both threads.
    const Rynek rynek(300, 30, 10);
    const auto wolajacy = std::this_thread::get_id();
    for (const unsigned watki : {1u, 2u}) {
        const auto co = std::to_string(watki) + " threads";
        // Every bidder reported, in order, from the calling thread, the last as the whole.
        std::vector<double> udzialy;
        bool obcy = false;
        LimitRozkladu limit;
        limit.Watki = watki;
        limit.Postep = [&](double u) {
            obcy = obcy || std::this_thread::get_id() != wolajacy;
            udzialy.push_back(u);
            return true;
        };
        const auto caly = szczegoly::RozkladKolizji(rynek, 80, limit);
        EXPECT_FALSE(obcy) << co;
        ASSERT_EQ(udzialy.size(), 30u) << co;
        EXPECT_TRUE(std::is_sorted(udzialy.begin(), udzialy.end())) << co;
        EXPECT_EQ(udzialy.back(), 1.0) << co;

        // A false stops the work at once: no further bidder is placed, and the threads are gone (the
        // same programme then runs again to the same bits).
        int wywolania = 0;
        limit.Postep = [&](double) { return ++wywolania < 3; };
        EXPECT_THROW(szczegoly::RozkladKolizji(rynek, 80, limit), ObliczeniePrzerwane) << co;
        EXPECT_EQ(wywolania, 3) << co;
        limit.Postep = {};
        EXPECT_TRUE(TeSameBity(szczegoly::RozkladKolizji(rynek, 80, limit), caly)) << co;
    }
}
