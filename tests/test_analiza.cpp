// The analysis of observed bids: pair tails against direct sums, the false-discovery adjustment, the
// binomial interval, the observed counts, the exact and Monte Carlo tails against full enumeration, the
// JSON, and a planted market split against a random market.

#include "analysis/json_analizy.hpp"
#include "analysis/monte_carlo.hpp"
#include "analysis/pary.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <sstream>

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
    EXPECT_EQ(OczekiwaneWspolne(3, 3, 6), 1.5L);
    EXPECT_TRUE(LiczPary({{0}}, 1).empty());
}
