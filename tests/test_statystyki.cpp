/*
 * Tests the statistics over a batch's tallies: means and second moments of the collision and
 * competitive-area counts, the variance built from them, and the interval half-width 1.645 *
 * sqrt(variance / N). TaliePartii is given as collision tally, area tally, the bounds R and A that
 * end the two sums, and N. N = 0 and a negative variance under the root both fail with
 * kInvalidOperation.
 */
#include "model/arytmetyka.hpp"
#include "model/statystyki.hpp"
#include "tests/oczekiwania.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zmowy;
using zmowy::testy::TekstBledu;

TEST(statystyki, four_trials_with_0_1_1_2_collisions) {
    const std::vector<std::int32_t> t = {1, 2, 1};
    // Trace: four trials with 0, 1, 1, 2 collisions give mean (0 + 2 + 2) / 4 = 1, second moment
    // (0 + 2 + 4) / 4 = 1.5 and variance 1.5 - 1 = 0.5.
    const TaliePartii p{t, t, 2, 5, 4};
    EXPECT_EQ(LiczWartoscOczekiwanaKolizji(p), 1.0L);
    EXPECT_EQ(LiczDrugiMomentKolizji(p), 1.5L);
    const double wariancja = LiczWariancje(LiczDrugiMomentKolizji(p), 1.0);
    EXPECT_EQ(wariancja, 0.5);
    const long double h = LiczPolowePrzedzialu(wariancja, 4);
    EXPECT_EQ(h, 1.645L * std::sqrt(0.5L / 4.0L));
    EXPECT_NEAR(static_cast<double>(1.0L - h), 0.4184, 1e-4);
}

TEST(statystyki, constant_counts_give_zero_variance) {
    const std::vector<std::int32_t> t = {0, 100};
    // All 100 trials have count 1, so the mean and second moment are both 1 and the variance and
    // half-width are 0.
    const TaliePartii p{t, t, 1, 1, 100};
    EXPECT_EQ(LiczWartoscOczekiwanaKolizji(p), 1.0L);
    EXPECT_EQ(LiczWartoscOczekiwanaObszarow(p), 1.0L);
    EXPECT_EQ(LiczWariancje(LiczDrugiMomentKolizji(p), 1.0), 0.0);
    EXPECT_EQ(LiczWariancje(LiczDrugiMomentObszarow(p), 1.0), 0.0);
    EXPECT_EQ(LiczPolowePrzedzialu(0.0, 100), 0.0L);
}

TEST(statystyki, sums_stop_at_R_and_at_A) {
    // Entries above R (collisions) or above A (competitive areas) take no part.
    const std::vector<std::int32_t> t = {2, 1, 1, 50};
    // With R = 2 the sum is (0*2 + 1*1 + 2*1) / 4 = 0.75; entry 3, holding 50, is left out.
    EXPECT_EQ(LiczWartoscOczekiwanaKolizji(TaliePartii{t, t, 2, 2, 4}), 0.75L);
    EXPECT_EQ(LiczWartoscOczekiwanaObszarow(TaliePartii{t, t, 2, 2, 4}), 0.75L);
    EXPECT_EQ(LiczWartoscOczekiwanaObszarow(TaliePartii{t, t, 2, 0, 4}), 0.0L);
}

TEST(statystyki, products_beyond_32_bits_are_exact) {
    // 100 * 100 * 2 000 000 exceeds 2^31; with 64-bit terms the second moment is exact.
    std::vector<std::int32_t> t(101, 0);
    // All 2,000,000 trials have count 100, so the second moment is 100 * 100 * 2,000,000 /
    // 2,000,000 = 10,000.
    t[100] = 2000000;
    const TaliePartii p{t, t, 100, 100, 2000000};
    EXPECT_EQ(LiczDrugiMomentKolizji(p), 10000.0L);
    EXPECT_EQ(LiczWariancje(LiczDrugiMomentKolizji(p), static_cast<double>(LiczWartoscOczekiwanaKolizji(p))),
              0.0);
}

TEST(statystyki, no_trials_and_negative_trials) {
    const std::vector<std::int32_t> zero = {0}, dwa = {0, 0};
    EXPECT_EQ(TekstBledu<BladArytmetyki>([&] {
                  (void)LiczWartoscOczekiwanaKolizji(TaliePartii{zero, zero, 0, 0, 0});
              }),
              kInvalidOperation);
    EXPECT_EQ(TekstBledu<BladArytmetyki>([] { (void)LiczPolowePrzedzialu(0.0, 0); }), kInvalidOperation);
    // A negative N: zero sums over it, so the means are zero, and 0 / -5 is a zero half-width.
    const TaliePartii p{dwa, dwa, 1, 3, -5};
    EXPECT_EQ(LiczWartoscOczekiwanaKolizji(p), 0.0L);
    EXPECT_EQ(LiczDrugiMomentObszarow(p), 0.0L);
    EXPECT_EQ(LiczPolowePrzedzialu(0.0, -5), 0.0L);
    // A positive variance over a negative N has no square root.
    EXPECT_EQ(TekstBledu<BladArytmetyki>([] { (void)LiczPolowePrzedzialu(1.0, -5); }), kInvalidOperation);
}
