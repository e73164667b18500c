// The analysis of observed bids: pair tails against direct sums, the false-discovery adjustment, the
// binomial interval, the observed counts, the exact and Monte Carlo tails against full enumeration, the
// JSON, and a planted market split against a random market.

#include "analysis/analiza.hpp"
#include "analysis/json_analizy.hpp"
#include "analysis/monte_carlo.hpp"
#include "analysis/pary.hpp"
#include "import/wczytywanie.hpp"

#include "tests/tabela_testowa.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "model/arytmetyka.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

using namespace zmowy;

namespace {

using u128 = unsigned __int128;

u128 Dwumian(std::int64_t n, std::int64_t k) {
    if (k < 0 || k > n)
        return 0;
    u128 w = 1;
    for (std::int64_t i = 1; i <= k; ++i)
        w = w * static_cast<u128>(n - k + i) / static_cast<u128>(i); // exact: a binomial at each step
    return w;
}

/// P(s <= x) as one exact fraction of integers, rounded at the end.
long double OgonWprost(std::int64_t A, std::int64_t K, std::int64_t n, std::int64_t x) {
    u128 licznik = 0;
    for (std::int64_t y = 0; y <= x; ++y)
        licznik += Dwumian(K, y) * Dwumian(A - K, n - y);
    return static_cast<long double>(licznik) / static_cast<long double>(Dwumian(A, n));
}

/// P(s >= x) likewise.
long double OgonGornyWprost(std::int64_t A, std::int64_t K, std::int64_t n, std::int64_t x) {
    u128 licznik = 0;
    for (std::int64_t y = x; y <= std::min(K, n); ++y)
        licznik += Dwumian(K, y) * Dwumian(A - K, n - y);
    return static_cast<long double>(licznik) / static_cast<long double>(Dwumian(A, n));
}

} // namespace

TEST(pary, hypergeometric_tail_equals_the_direct_sum) {
    struct Przypadek {
        std::int64_t A, K, n;
    };
    // Supports starting at 0 and above it (n + K > A), K = 0, K = A, and sizes where C(A, n) needs 50 bits.
    for (const auto [A, K, n] : std::vector<Przypadek>{{1, 1, 1},
                                                       {5, 2, 3},
                                                       {10, 7, 6},
                                                       {10, 0, 4},
                                                       {10, 10, 4},
                                                       {20, 3, 17},
                                                       {40, 12, 15},
                                                       {60, 30, 30},
                                                       {60, 5, 55}}) {
        for (std::int64_t x = -1; x <= std::min(K, n) + 1; ++x) {
            const long double wprost = x < 0 ? 0.0L : OgonWprost(A, K, n, x);
            const long double ogon = OgonHipergeometryczny(A, K, n, x);
            EXPECT_NEAR(static_cast<double>(ogon / std::max(wprost, 1e-300L)), wprost > 0 ? 1.0 : 0.0, 1e-15)
                << "A=" << A << " K=" << K << " n=" << n << " x=" << x;
            EXPECT_EQ(OgonHipergeometryczny(A, n, K, x), ogon) << "the law is symmetric in K and n";
            // The upper tail P(s >= x) against its own exact sum, far tails included.
            const long double gorny_wprost = OgonGornyWprost(A, K, n, std::max<std::int64_t>(x, 0));
            const long double gorny = OgonHipergeometrycznyGorny(A, K, n, x);
            EXPECT_NEAR(static_cast<double>(gorny / std::max(gorny_wprost, 1e-300L)),
                        gorny_wprost > 0 ? 1.0 : 0.0, 1e-15)
                << "upper: A=" << A << " K=" << K << " n=" << n << " x=" << x;
            EXPECT_EQ(OgonHipergeometrycznyGorny(A, n, K, x), gorny);
        }
    }
}

TEST(pary, hypergeometric_tail_far_below_the_double_range) {
    // P(s = 0) for A = 10^6, K = n = 10^5 is C(900000, 100000) / C(10^6, 100000), about 10^-4600: no
    // intermediate value may leave the extended range on the way.
    const std::int64_t A = 1'000'000, K = 100'000;
    const long double ln =
        std::lgamma(900001.0L) - std::lgamma(800001.0L) - std::lgamma(1000001.0L) + std::lgamma(900001.0L);
    const long double p = OgonHipergeometryczny(A, K, K, 0);
    ASSERT_GT(p, 0.0L);
    EXPECT_NEAR(static_cast<double>(std::log(p) / ln), 1.0, 1e-9);
    // Around the mean 10^4 the tail is about one half, from the upper side of the mode as well.
    EXPECT_NEAR(static_cast<double>(OgonHipergeometryczny(A, K, K, 10'000)), 0.5, 0.01);
    EXPECT_NEAR(static_cast<double>(OgonHipergeometryczny(A, K, K, 10'400)), 1.0, 1e-3);
}

TEST(pary, benjamini_hochberg) {
    struct Przypadek {
        std::vector<long double> p, q;
    };
    for (const auto& [p, q] : std::vector<Przypadek>{
             {{}, {}},
             {{0.3L}, {0.3L}},
             {{0.01L, 0.04L, 0.03L, 0.005L}, {0.02L, 0.04L, 0.04L, 0.02L}},
             // Ties share one value; the cap at 1 holds.
             {{0.5L, 0.9L, 0.9L}, {0.9L, 0.9L, 0.9L}},
             {{0.9L, 0.95L}, {0.95L, 0.95L}},
             {{0.6L, 0.6L, 0.6L, 0.01L}, {0.6L, 0.6L, 0.6L, 0.04L}},
         }) {
        const auto w = PoprawkaBH(p);
        ASSERT_EQ(w.size(), q.size());
        for (std::size_t i = 0; i < q.size(); ++i)
            EXPECT_NEAR(static_cast<double>(w[i]), static_cast<double>(q[i]), 1e-18) << i;
    }
}

TEST(monte_carlo, clopper_pearson_known_values_and_closed_forms) {
    double d = 0, g = 0;
    PrzedzialClopperaPearsona(5, 10, d, g);
    EXPECT_NEAR(d, 0.187086, 1e-6);
    EXPECT_NEAR(g, 0.812914, 1e-6);
    for (const std::int64_t N : {1, 10, 100000}) {
        PrzedzialClopperaPearsona(0, N, d, g);
        EXPECT_EQ(d, 0.0);
        EXPECT_NEAR(g, 1 - std::pow(0.025, 1.0 / static_cast<double>(N)), 1e-14);
        PrzedzialClopperaPearsona(N, N, d, g);
        EXPECT_NEAR(d, std::pow(0.025, 1.0 / static_cast<double>(N)), 1e-14);
        EXPECT_EQ(g, 1.0);
    }
    const auto p = PWartosc(0, 99);
    EXPECT_EQ(p.p, 0.01);
}

TEST(monte_carlo, clopper_pearson_ends_leave_two_and_a_half_percent) {
    // At the lower end P(X >= b) = 0.025, at the upper end P(X <= b) = 0.025, X ~ Binomial(N, end).
    const auto Rozklad = [](std::int64_t N, double p, std::int64_t od, std::int64_t do_) {
        long double s = 0;
        for (std::int64_t x = od; x <= do_; ++x)
            s += static_cast<long double>(Dwumian(N, x)) * std::pow(static_cast<long double>(p), x) *
                 std::pow(1.0L - p, N - x);
        return static_cast<double>(s);
    };
    for (const auto& [b, N] :
         std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 7}, {3, 20}, {12, 40}, {59, 60}}) {
        double d = 0, g = 0;
        PrzedzialClopperaPearsona(b, N, d, g);
        EXPECT_LT(d, static_cast<double>(b) / static_cast<double>(N));
        EXPECT_GT(g, static_cast<double>(b) / static_cast<double>(N));
        EXPECT_NEAR(Rozklad(N, d, b, N), 0.025, 1e-12) << b << "/" << N;
        EXPECT_NEAR(Rozklad(N, g, 0, b), 0.025, 1e-12) << b << "/" << N;
    }
}

TEST(pary, shared_areas_tails_and_order) {
    // Bidders 0 and 1 share two areas, 0 and 2 none, 1 and 2 one; A = 6.
    const std::vector<std::vector<std::uint32_t>> obszary = {{0, 1, 2}, {1, 2, 3}, {3, 4, 5}};
    const auto pary = LiczPary(obszary, 6);
    ASSERT_EQ(pary.size(), 3u);
    EXPECT_EQ(pary[0].a, 0u);
    EXPECT_EQ(pary[0].b, 2u);
    EXPECT_EQ(pary[0].Wspolne, 0u);
    EXPECT_EQ(pary[0].PDolny, static_cast<double>(OgonWprost(6, 3, 3, 0)));
    EXPECT_EQ(pary[1].a, 1u);
    EXPECT_EQ(pary[1].b, 2u);
    EXPECT_EQ(pary[1].Wspolne, 1u);
    EXPECT_EQ(pary[2].Wspolne, 2u);
    for (std::size_t i = 1; i < pary.size(); ++i)
        EXPECT_LE(pary[i - 1].PDolny, pary[i].PDolny);
    const std::vector<long double> p = {pary[0].PDolny, pary[1].PDolny, pary[2].PDolny};
    const auto q = PoprawkaBH(p);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(pary[i].QDolny, static_cast<double>(q[i]), 1e-16);
    // The upper tails of the same pairs, adjusted over all of them.
    std::vector<long double> g;
    for (const Para& para : pary) {
        EXPECT_NEAR(para.PGorny, static_cast<double>(OgonGornyWprost(6, 3, 3, para.Wspolne)), 1e-16);
        g.push_back(para.PGorny);
    }
    const auto qg = PoprawkaBH(g);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(pary[i].QGorny, static_cast<double>(qg[i]), 1e-16);
    EXPECT_EQ(pary[0].PGorny, 1.0) << "sharing none is never too often";
    EXPECT_EQ(OczekiwaneWspolne(3, 3, 6), 1.5L);
    EXPECT_TRUE(LiczPary({{0}}, 1).empty());
}

namespace {

/// Every choice of k_i-subsets of A areas, all equally likely: the exact P(collisions <= t) and
/// P(competitive <= c) as fractions of the number of choices.
std::pair<long double, long double> Wyliczenie(std::int64_t A, const std::vector<std::int64_t>& k,
                                               std::int64_t t, std::int64_t c) {
    std::vector<std::vector<std::uint32_t>> zbiory; // per bidder, the masks of its k_i-subsets
    for (const auto ki : k) {
        std::vector<std::uint32_t> maski;
        for (std::uint32_t m = 0; m < (1u << A); ++m)
            if (std::popcount(m) == ki)
                maski.push_back(m);
        zbiory.push_back(maski);
    }
    std::uint64_t wszystkie = 0, kol = 0, obs = 0;
    std::vector<std::size_t> i(k.size(), 0);
    while (true) {
        std::int64_t C = 0, K = 0;
        for (std::int64_t a = 0; a < A; ++a) {
            std::int64_t n = 0;
            for (std::size_t f = 0; f < k.size(); ++f)
                n += (zbiory[f][i[f]] >> a) & 1u;
            C += n * (n - 1) / 2;
            K += n >= 2;
        }
        ++wszystkie;
        kol += C <= t;
        obs += K <= c;
        std::size_t f = 0;
        while (f < k.size() && ++i[f] == zbiory[f].size())
            i[f++] = 0;
        if (f == k.size())
            break;
    }
    return {static_cast<long double>(kol) / static_cast<long double>(wszystkie),
            static_cast<long double>(obs) / static_cast<long double>(wszystkie)};
}

/// `grupy` groups of `na_grupe` bidders; each group has its own `obszary_grupy` areas and each bidder bids
/// in `k` of its group's areas (one group: a random market). Seeded, so the data are the same everywhere.
TabelaOfert Losowe(std::uint32_t grupy, std::uint32_t na_grupe, std::uint32_t obszary_grupy, std::uint32_t k,
                   std::uint32_t ziarno) {
    std::mt19937 g(ziarno);
    std::vector<std::vector<std::uint32_t>> obszary;
    for (std::uint32_t gr = 0; gr < grupy; ++gr)
        for (std::uint32_t f = 0; f < na_grupe; ++f) {
            std::vector<std::uint32_t> wlasne(obszary_grupy);
            std::iota(wlasne.begin(), wlasne.end(), gr * obszary_grupy);
            for (std::uint32_t j = 0; j < k; ++j) // the first k of a Fisher-Yates shuffle
                std::swap(wlasne[j], wlasne[j + g() % (obszary_grupy - j)]);
            wlasne.resize(k);
            std::sort(wlasne.begin(), wlasne.end());
            obszary.push_back(wlasne);
        }
    return testy::TabelaTestowa(obszary, grupy * obszary_grupy);
}

} // namespace

TEST(analiza, observed_counts) {
    // Areas 0 and 1 have three and two bidders, area 3 one, area 2 none (but seen).
    const auto t = testy::TabelaTestowa({{0, 1}, {0, 1, 3}, {0}}, 4);
    const auto o = Obserwuj(t, 6);
    EXPECT_EQ(o.A, 6);
    EXPECT_EQ(o.F, 3);
    EXPECT_EQ(o.k, (std::vector<std::int64_t>{2, 3, 1}));
    EXPECT_EQ(o.Kolizje, 3 + 1);
    EXPECT_EQ(o.Obszary, 2);

    // Nobody bids: A may be as large as the box takes, and nothing is kept per area of it.
    OpcjeAnalizy opcje;
    opcje.A = 2'000'000'000;
    opcje.Proby = 10;
    const auto w = Analizuj(testy::TabelaTestowa({{}, {}}, 2), opcje);
    EXPECT_EQ(w.Dane.Kolizje, 0);
    EXPECT_EQ(w.McObszary.b, 10);
    ASSERT_EQ(w.Pary.size(), 1u);
    EXPECT_EQ(w.Pary[0].PDolny, 1.0);
}

TEST(analiza, exact_and_monte_carlo_tails_against_enumeration) {
    struct Przypadek {
        std::vector<std::vector<std::uint32_t>> obszary;
        std::uint32_t widziane;
        std::int64_t A;
    };
    for (const auto& [obszary, widziane, A] : std::vector<Przypadek>{
             {{{0}, {1, 2}, {2, 3}}, 4, 4},
             {{{0}, {1, 2}, {2, 3}}, 4, 6}, // two areas nobody bid in
             {{{0, 1, 2}, {3, 4}, {0, 4}, {5}}, 6, 7},
             {{{}, {0, 1, 2, 3}, {0}, {1, 2}}, 4, 5},          // a bidder with no offers
             {{{0, 1}, {0, 1}, {0, 1}, {2, 3}, {2, 3}}, 4, 4}, // the fewest collisions possible
         }) {
        const auto t = testy::TabelaTestowa(obszary, widziane);
        OpcjeAnalizy opcje;
        opcje.A = A;
        opcje.Proby = 40'000;
        opcje.Ziarno = 7;
        const auto w = Analizuj(t, opcje);
        const auto [pk, po] = Wyliczenie(A, w.Dane.k, w.Dane.Kolizje, w.Dane.Obszary);
        ASSERT_TRUE(w.DokladneKolizje && w.DokladneObszary);
        EXPECT_NEAR(static_cast<double>(*w.DokladneKolizje), static_cast<double>(pk), 1e-15);
        EXPECT_NEAR(static_cast<double>(*w.DokladneObszary), static_cast<double>(po), 1e-15);
        // The trials' fraction lies within five standard errors of the exact value, and the interval is
        // around the fraction.
        ASSERT_TRUE(w.McKolizje);
        for (const auto& [mc, p] : {std::pair{*w.McKolizje, pk}, std::pair{w.McObszary, po}}) {
            EXPECT_EQ(mc.N, 40'000);
            const double f = static_cast<double>(mc.b) / 40'000.0, d = static_cast<double>(p);
            EXPECT_NEAR(f, d, 5 * std::sqrt(d * (1 - d) / 40'000.0) + 1e-12);
            EXPECT_LE(mc.Dolna, f);
            EXPECT_GE(mc.Gorna, f);
            EXPECT_EQ(mc.p, (static_cast<double>(mc.b) + 1) / 40'001.0);
        }
        EXPECT_EQ(w.Pary.size(), obszary.size() * (obszary.size() - 1) / 2);
        EXPECT_FALSE(w.Przerwana);
    }
}

TEST(analiza, the_same_seed_gives_the_same_result_and_a_stop_keeps_the_trials_run) {
    const auto t = Losowe(1, 8, 20, 5, 3);
    OpcjeAnalizy opcje;
    opcje.Proby = 200'000;
    opcje.Ziarno = 11;
    opcje.Staly = false; // the chain's own run and stop are tested with it
    const auto a = Analizuj(t, opcje);
    const auto b = Analizuj(t, opcje);
    EXPECT_EQ(a.McObszary.b, b.McObszary.b);
    EXPECT_EQ(a.McKolizje->b, b.McKolizje->b);

    std::int64_t zgloszone = 0;
    const auto w = Analizuj(t, opcje, [&](std::int64_t wykonane, std::int64_t wszystkie) {
        EXPECT_EQ(wszystkie, 200'000);
        zgloszone = wykonane;
        return false;
    });
    EXPECT_TRUE(w.Przerwana);
    EXPECT_GT(zgloszone, 0);
    EXPECT_LT(zgloszone, 200'000);
    EXPECT_EQ(w.McObszary.N, zgloszone);
    EXPECT_EQ(w.McKolizje->N, zgloszone);
    ASSERT_FALSE(w.Ostrzezenia.empty());
    EXPECT_NE(w.Ostrzezenia.back().find("przerwano"), std::string::npos);
}

TEST(analiza, refused_options_name_the_field_and_the_range) {
    const auto t = testy::TabelaTestowa({{0, 4}, {1}}, 5);
    const auto Blad = [&](std::int64_t A, std::int64_t N) {
        OpcjeAnalizy o;
        o.A = A;
        o.Proby = N;
        try {
            Analizuj(t, o);
        } catch (const BladDanych& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(Blad(4, 10),
              "Liczba obszarów A musi być liczbą od 5 do 2147483647: w danych jest 5 obszarów, a "
              "każdy z nich należy do rynku; podano 4.");
    EXPECT_NE(Blad(-1, 10).find("podano -1"), std::string::npos);
    EXPECT_EQ(Blad(5, 0), "Liczba prób N musi być liczbą od 1 do 2147483647; podano 0.");
    EXPECT_EQ(Blad(0, 10), "");
    EXPECT_EQ(Blad(5, 1), "");
}

TEST(analiza, exact_beyond_the_budget_is_null_never_approximated) {
    const auto t = Losowe(1, 30, 60, 10, 5);
    OpcjeAnalizy opcje;
    opcje.Proby = 1000;
    opcje.Limit.MaksKrokow = 1000;
    const auto w = Analizuj(t, opcje);
    EXPECT_FALSE(w.DokladneKolizje);
    EXPECT_FALSE(w.DokladneObszary);
    EXPECT_GE(w.Ostrzezenia.size(), 2u);
    EXPECT_NE(w.Ostrzezenia[0].find("budżecie"), std::string::npos);
    EXPECT_EQ(w.McObszary.N, 1000);
}

TEST(analiza, a_tail_beyond_the_budget_that_the_trials_hardly_see_gets_a_weighted_estimate) {
    // The planted split of the samples: P(collisions <= 69) is about 3.2e-4, so 10,000 trials see it a
    // few times; with the exact engine starved, the weighted draws stand in, and the competitive areas'
    // tail (near 1) needs none.
    const auto t = WczytajPlik(std::string(ZMOWY_PRZYKLADY) + "/podzial_dlugi.tsv");
    OpcjeAnalizy opcje;
    opcje.Proby = 10'000;
    opcje.Ziarno = 3;
    opcje.Staly = false;
    const auto dokladna = Analizuj(t, opcje);
    ASSERT_TRUE(dokladna.DokladneKolizje);
    EXPECT_FALSE(dokladna.WazoneKolizje) << "the exact value is there";
    EXPECT_FALSE(dokladna.WazoneObszary);

    opcje.Limit.MaksKrokow = 10;
    std::int64_t wszystkie = 0, najwiecej = 0;
    const auto w = Analizuj(t, opcje, [&](std::int64_t wykonane, std::int64_t n) {
        wszystkie = n;
        najwiecej = std::max(najwiecej, wykonane);
        return true;
    });
    ASSERT_FALSE(w.DokladneKolizje);
    ASSERT_TRUE(w.McKolizje);
    ASSERT_LT(w.McKolizje->b, 9) << "the trials saw the tail often enough; pick another seed";
    ASSERT_TRUE(w.WazoneKolizje);
    ASSERT_TRUE(w.WazoneKolizje->p);
    EXPECT_FALSE(w.WazoneObszary);
    EXPECT_EQ(w.WazoneKolizje->Losowania, 10'000);
    EXPECT_LE(w.WazoneKolizje->Dolna, *dokladna.DokladneKolizje);
    EXPECT_GE(w.WazoneKolizje->Gorna, *dokladna.DokladneKolizje);
    EXPECT_LT(w.WazoneKolizje->BladWzgledny, 0.1L);
    // The trials, then room for both tails' weighted draws, of which only the collisions' ran.
    EXPECT_EQ(wszystkie, 30'000);
    EXPECT_GE(najwiecej, 10'000);
    EXPECT_LT(najwiecej, 20'000);

    const auto j = nlohmann::json::parse([&] {
        std::ostringstream out;
        ZapiszJsonAnalizy(out, t, w, "podzial_dlugi.tsv");
        return out.str();
    }());
    EXPECT_NEAR(j["is"]["p_collisions"].get<double>(), static_cast<double>(*w.WazoneKolizje->p), 1e-18);
    EXPECT_EQ(j["is"]["p_collisions_interval"].size(), 2u);
    EXPECT_EQ(j["is"]["draws_collisions"], 10'000);
    EXPECT_TRUE(j["is"]["p_competitive"].is_null());
    EXPECT_TRUE(j["exact"]["p_collisions"].is_null());
}

TEST(analiza, the_chain_beside_the_weighted_draws_gives_what_each_gives_alone) {
    // With both null models and a weighted tail, the chain runs beside the weighted draws: its p-values
    // and every pair's must be those of the chain alone, the weighted estimate that of the independent
    // null alone; a stop during the weighted draws leaves the chain unreported, as when it ran after them.
    const auto t = WczytajPlik(std::string(ZMOWY_PRZYKLADY) + "/podzial_dlugi.tsv");
    OpcjeAnalizy opcje;
    opcje.Proby = 2'000;
    opcje.Ziarno = 3;
    opcje.Limit.MaksKrokow = 10;
    const auto oba = Analizuj(t, opcje);
    ASSERT_TRUE(oba.WazoneKolizje);
    ASSERT_TRUE(oba.Staly);
    opcje.Staly = false;
    const auto niezalezni = Analizuj(t, opcje);
    opcje.Staly = true;
    opcje.Niezalezni = false;
    const auto staly = Analizuj(t, opcje);
    ASSERT_TRUE(niezalezni.WazoneKolizje && niezalezni.WazoneKolizje->p && staly.Staly);
    EXPECT_EQ(*oba.WazoneKolizje->p, *niezalezni.WazoneKolizje->p);
    EXPECT_EQ(oba.WazoneKolizje->BladStandardowy, niezalezni.WazoneKolizje->BladStandardowy);
    EXPECT_EQ(oba.Staly->Rozlaczne.b, staly.Staly->Rozlaczne.b);
    EXPECT_EQ(oba.Staly->CScore.b, staly.Staly->CScore.b);
    ASSERT_EQ(oba.Pary.size(), staly.Pary.size());
    std::map<std::pair<std::size_t, std::size_t>, double> p;
    for (const auto& x : staly.Pary)
        p[{x.a, x.b}] = x.PDolnyStaly;
    for (const auto& x : oba.Pary)
        EXPECT_EQ(x.PDolnyStaly, (p[{x.a, x.b}]));
    EXPECT_EQ(oba.Ostrzezenia, niezalezni.Ostrzezenia) << "the same warnings in the same order";

    opcje.Niezalezni = true;
    const auto przerwana = Analizuj(t, opcje, [&](std::int64_t wykonane, std::int64_t) {
        return wykonane < opcje.Proby; // the trials' pieces report less; the weighted pilot reports N
    });
    EXPECT_TRUE(przerwana.Przerwana);
    EXPECT_FALSE(przerwana.Staly);
    EXPECT_NE(przerwana.Ostrzezenia.back().find("nie uruchomiono"), std::string::npos);
}

TEST(analiza, a_planted_market_split_is_flagged_and_a_random_market_is_not) {
    // Four groups of three bidders, each group bidding only in its own 16 of the 64 areas, 14 each.
    const auto podzielony = Losowe(4, 3, 16, 14, 1);
    const auto losowy = Losowe(1, 12, 64, 14, 1);
    OpcjeAnalizy opcje;
    opcje.Proby = 20'000;
    opcje.Ziarno = 2;
    opcje.Limit.MaksKrokow = 5'000'000; // a quick test; the exact tails are checked on enumerable cases
    opcje.Staly = false;                // the split under the fixed-margins null is tested with it
    const auto p = Analizuj(podzielony, opcje);
    const auto l = Analizuj(losowy, opcje);

    ASSERT_TRUE(p.McKolizje);
    EXPECT_LT(p.McKolizje->p, 0.001);
    if (p.DokladneKolizje) {
        EXPECT_LT(*p.DokladneKolizje, 0.001L);
    }
    EXPECT_GT(l.McKolizje->p, 0.05);
    if (l.DokladneKolizje) {
        EXPECT_GT(*l.DokladneKolizje, 0.05L);
    }

    // The top of the pair table is cross-group pairs, and only they are marked.
    const auto Grupa = [](std::uint32_t f) { return f / 3; };
    std::size_t podejrzane = 0;
    for (const auto& para : p.Pary)
        if (para.QDolny < 0.05) {
            ++podejrzane;
            EXPECT_NE(Grupa(para.a), Grupa(para.b));
        }
    EXPECT_EQ(podejrzane, 54u); // every cross-group pair
    for (std::size_t i = 0; i < 20; ++i)
        EXPECT_NE(Grupa(p.Pary[i].a), Grupa(p.Pary[i].b)) << i;
    for (const auto& para : l.Pary)
        EXPECT_GE(para.QDolny, 0.05);
}

TEST(analiza, json_keys_and_values) {
    auto t = testy::TabelaTestowa({{0, 1}, {2}, {1, 2}}, 3);
    t.Duplikaty = 2;
    t.Ostrzezenia = {"uwaga czytnika"};
    OpcjeAnalizy opcje;
    opcje.A = 5;
    opcje.Proby = 500;
    opcje.Ziarno = 4242;
    const auto w = Analizuj(t, opcje);
    std::ostringstream out;
    ZapiszJsonAnalizy(out, t, w, "dane.csv");
    ASSERT_EQ(out.str().back(), '\n');
    const auto j = nlohmann::json::parse(out.str());
    EXPECT_EQ(j["A"], 5);
    EXPECT_EQ(j["F"], 3);
    EXPECT_EQ(j["bidders"], nlohmann::json({"f0", "f1", "f2"}));
    EXPECT_EQ(j["k"], nlohmann::json({2, 1, 2}));
    EXPECT_EQ(j["areas"], nlohmann::json({"o0", "o1", "o2"}));
    EXPECT_EQ(j["duplicates"], 2);
    EXPECT_EQ(j["collisions"], 2);
    EXPECT_EQ(j["competitive"], 2);
    EXPECT_EQ(j["exact"]["p_collisions"].get<double>(), static_cast<double>(*w.DokladneKolizje));
    EXPECT_EQ(j["exact"]["p_competitive"].get<double>(), static_cast<double>(*w.DokladneObszary));
    EXPECT_EQ(j["mc"]["trials"], 500);
    EXPECT_EQ(j["mc"]["seed"], 4242);
    EXPECT_EQ(j["mc"]["p_collisions"].get<double>(), w.McKolizje->p);
    EXPECT_EQ(j["mc"]["p_competitive_interval"][1].get<double>(), w.McObszary.Gorna);
    EXPECT_EQ(j["file"], "dane.csv");
    EXPECT_TRUE(j["sha256"].is_null()) << "a table made in memory has no file bytes";
    EXPECT_EQ(j["warnings"][0], "uwaga czytnika");
    ASSERT_EQ(j["pairs"].size(), 3u);
    const auto& pierwsza = j["pairs"][0];
    EXPECT_EQ(pierwsza["a"], "f0");
    EXPECT_EQ(pierwsza["b"], "f1");
    EXPECT_EQ(pierwsza["shared"], 0);
    EXPECT_EQ(pierwsza["k_a"], 2);
    EXPECT_EQ(pierwsza["expected"].get<double>(), 0.4);
    EXPECT_EQ(pierwsza["p_low"].get<double>(), static_cast<double>(OgonHipergeometryczny(5, 2, 1, 0)));
    for (const auto& para : j["pairs"])
        EXPECT_GE(para["q_low"].get<double>(), para["p_low"].get<double>());
}

TEST(analiza, the_trials_sequential_rule_takes_the_first_trials_until_the_tails_it_carries_are_decided) {
    // 40 areas, 8 bidders of 3 to 6 offers; the observed counts at a far tail, in the bulk, and near the
    // 0.05 level of the competitive areas (found from a long run), each against N = n asked for.
    const Rynek rynek(40, {3, 4, 5, 6, 3, 4, 5, 6});
    constexpr std::int64_t N = 100'000;
    const auto dlugi = LosujPWartosci(rynek, 0, 40, N, 3);
    std::int64_t przy_progu = -1, b = 0; // the most competitive areas with P(K <= them) <= 0.05
    while (b + dlugi.ProbyObszarow[static_cast<std::size_t>(przy_progu + 1)] <= N / 20)
        b += dlugi.ProbyObszarow[static_cast<std::size_t>(++przy_progu)];
    ASSERT_GT(b, N / 25); // near the level: the rule needs tens of thousands of trials to decide
    const struct {
        std::int64_t kolizje, obszary;
        ZasadaProb zasada;
    } przypadki[] = {{0, 0, {true, true}},
                     {20, 14, {true, true}},
                     {200, przy_progu, {false, true}},
                     {20, przy_progu, {true, false}},
                     {20, 14, {false, false}}};
    std::set<std::int64_t> konce;
    for (const auto& c : przypadki) {
        const auto s = LosujPWartosci(rynek, c.kolizje, c.obszary, N, 7, {}, c.zasada);
        const std::int64_t n = s.Obszary.N;
        konce.insert(n);
        EXPECT_TRUE(n == N || (n % kPierwszyPrzeglad == 0 &&
                               std::has_single_bit(static_cast<std::uint64_t>(n / kPierwszyPrzeglad))));
        const auto e = LosujPWartosci(rynek, c.kolizje, c.obszary, n, 7);
        EXPECT_EQ(e.Powod, PowodKonca::Zamowione);
        EXPECT_EQ(s.ProbyKolizji, e.ProbyKolizji);
        EXPECT_EQ(s.ProbyObszarow, e.ProbyObszarow);
        ASSERT_TRUE(s.Kolizje && e.Kolizje);
        EXPECT_EQ(std::tie(s.Kolizje->b, s.Obszary.b), std::tie(e.Kolizje->b, e.Obszary.b));
        const auto Rozstrzygniete = [&](const PWartosciMonteCarlo& w) {
            return (!c.zasada.Kolizje || Rozstrzygniety(w.Kolizje->b, w.Obszary.N, kProgPary)) &&
                   (!c.zasada.Obszary || Rozstrzygniety(w.Obszary.b, w.Obszary.N, kProgPary));
        };
        EXPECT_EQ(s.Powod == PowodKonca::Rozstrzygniete, n < N);
        if (n < N) {
            EXPECT_TRUE(Rozstrzygniete(s));
        }
        for (std::int64_t przeglad = kPierwszyPrzeglad; przeglad < n; przeglad *= 2)
            EXPECT_FALSE(Rozstrzygniete(LosujPWartosci(rynek, c.kolizje, c.obszary, przeglad, 7)))
                << przeglad;
    }
    EXPECT_GE(konce.size(), 2u);
}
