#include "model/arytmetyka.hpp"
#include "model/statystyki.hpp"
#include "tests/oczekiwania.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace zmowy;
using zmowy::testy::TekstBledu;

namespace {
ModelZmowy Partia(std::vector<std::int32_t> kolizje, std::vector<std::int32_t> obszary, std::int64_t N,
                  double R, std::int64_t A) {
    ModelZmowy m;
    m.Kolizje = std::move(kolizje);
    m.ObszaryKonkurencyjne = std::move(obszary);
    m.LiczbaPowtorzen = N;
    m.LiczbaKolizji = R;
    m.LiczbaOfert = A;
    return m;
}
} // namespace

TEST(statystyki, four_trials_with_0_1_1_2_collisions) {
    auto m = Partia({1, 2, 1}, {1, 2, 1}, 4, 2, 5);
    EXPECT_EQ(LiczWartoscOczekiwanaKolizji(m), 1.0L);
    EXPECT_EQ(LiczDrugiMomentKolizji(m), 1.5L);
    LiczSrednieIWariancje(m);
    LiczPrzedzialy(m);
    EXPECT_EQ(m.SredniaKolizji, 1.0);
    EXPECT_EQ(m.WariancjaKolizji, 0.5);
    const long double h = 1.645L * std::sqrt(0.5L / 4.0L);
    EXPECT_EQ(m.LKonKol, static_cast<double>(1.0L - h));
    EXPECT_EQ(m.PKonKol, static_cast<double>(1.0L + h));
    EXPECT_NEAR(m.LKonKol, 0.4184, 1e-4);
    EXPECT_EQ(m.LKonObs, m.LKonKol);
}

TEST(statystyki, constant_counts_give_zero_variance) {
    auto m = Partia({0, 100}, {0, 100}, 100, 1, 1);
    LiczSrednieIWariancje(m);
    LiczPrzedzialy(m);
    for (double v : {m.SredniaKolizji, m.SredniaObszarow, m.LKonKol, m.PKonKol, m.LKonObs, m.PKonObs})
        EXPECT_EQ(v, 1.0);
    EXPECT_EQ(m.WariancjaKolizji, 0.0);
    EXPECT_EQ(m.WariancjaObszarow, 0.0);
}

TEST(statystyki, sums_stop_at_R_and_at_A) {
    // Entries above R (collisions) or above A (competitive areas) take no part.
    auto m = Partia({2, 1, 1, 50}, {2, 1, 1, 50}, 4, 2, 2);
    EXPECT_EQ(LiczWartoscOczekiwanaKolizji(m), 0.75L);
    EXPECT_EQ(LiczWartoscOczekiwanaObszarow(m), 0.75L);
    m.LiczbaOfert = 0;
    EXPECT_EQ(LiczWartoscOczekiwanaObszarow(m), 0.0L);
}

TEST(statystyki, products_beyond_32_bits_are_exact) {
    // 100 * 100 * 2 000 000 exceeds 2^31; with 64-bit terms the second moment is exact.
    std::vector<std::int32_t> t(101, 0);
    t[100] = 2000000;
    auto m = Partia(t, t, 2000000, 100, 100);
    EXPECT_EQ(LiczDrugiMomentKolizji(m), 10000.0L);
    LiczSrednieIWariancje(m);
    EXPECT_EQ(m.WariancjaKolizji, 0.0);
}

TEST(statystyki, no_trials_and_negative_trials) {
    auto m = Partia({0}, {0}, 0, 0, 0);
    m.SredniaKolizji = 7.0;
    EXPECT_EQ(TekstBledu<BladArytmetyki>([&] { LiczSrednieIWariancje(m); }), kInvalidOperation);
    EXPECT_EQ(m.SredniaKolizji, 7.0); // not stored

    m = Partia({0, 0}, {0, 0}, -5, 1, 3);
    LiczSrednieIWariancje(m);
    LiczPrzedzialy(m);
    for (double v : {m.SredniaKolizji, m.SredniaObszarow, m.WariancjaKolizji, m.WariancjaObszarow, m.LKonKol,
                     m.PKonKol, m.LKonObs, m.PKonObs})
        EXPECT_EQ(v, 0.0);
}
