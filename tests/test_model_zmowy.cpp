#include "model/arytmetyka.hpp"
#include "model/model_zmowy.hpp"
#include "tests/oczekiwania.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace zmowy;
using zmowy::testy::TekstBledu;

namespace {
/// The parameters and the two counts, as a confirmation stores them.
struct Dane {
    std::int64_t A, F, k;
    double Omega = 0.0, ZdarzenNaZero = 0.0;
    Dane(std::int64_t a, std::int64_t f, std::int64_t kk) : A(a), F(f), k(kk) {}
};
double UstalMocOmegi(const Dane& m) {
    return zmowy::UstalMocOmegi(m.A, m.F, m.k);
}
double UstalLiczbeZdarzenNiewytapieniaKolizji(const Dane& m) {
    return zmowy::UstalLiczbeZdarzenNiewytapieniaKolizji(m.A, m.F, m.k);
}
double LiczPrawdopodobienstwoBrakuKolizji(const Dane& m) {
    return zmowy::LiczPrawdopodobienstwoBrakuKolizji(m.ZdarzenNaZero, m.Omega);
}
} // namespace

TEST(model_zmowy, worked_examples) {
    struct Przypadek {
        std::int64_t A, F, k;
        double omega, bez_kolizji;
        long double prawdopodobienstwo;
        double kolizje, obszary;
    };
    const Przypadek tabela[] = {
        {4, 2, 2, 36, 6, 6.0L / 36.0L, 2, 2},
        {5, 2, 2, 100, 30, 0.3L, 2, 2},
        {3, 2, 2, 9, 0, 0, 2, 2},
        {5, 1, 3, 10, 10, 1, 0, 1.5},
        {7, 3, 2, 9261, 630, 630.0L / 9261.0L, 6, 3},
        {9, 3, 3, 592704, 1680, 1680.0L / 592704.0L, 9, 4.5},
        {3, 1, 3, 1, 1, 1, 0, 1.5}, // k = A, one bidder
        {3, 2, 3, 1, 0, 0, 3, 3},   // k = A, two bidders
        {6, 0, 2, 1, 1, 1, 0, 0},   // no bidders
        {6, 4, 0, 1, 1, 1, 0, 0},   // no offers
        {0, 3, 0, 1, 1, 1, 0, 0},   // no areas and no offers
    };
    for (const auto& p : tabela) {
        auto m = Dane(p.A, p.F, p.k);
        m.Omega = UstalMocOmegi(m);
        m.ZdarzenNaZero = UstalLiczbeZdarzenNiewytapieniaKolizji(m);
        const auto nazwa = testing::Message() << p.A << " " << p.F << " " << p.k;
        EXPECT_EQ(m.Omega, p.omega) << nazwa;
        EXPECT_EQ(m.ZdarzenNaZero, p.bez_kolizji) << nazwa;
        // the quotient formed in extended, then rounded once to a double
        EXPECT_EQ(LiczPrawdopodobienstwoBrakuKolizji(m), static_cast<double>(p.prawdopodobienstwo)) << nazwa;
        EXPECT_EQ(LiczMaksymalnaLiczbeKolizji(p.F, p.k), p.kolizje) << nazwa;
        EXPECT_EQ(LiczMaksymalnaLiczbeObszarow(p.F, p.k), p.obszary) << nazwa;
    }
}

TEST(model_zmowy, exact_counts_below_2_to_53) {
    // Omega = C(A,k)^F and the collision-free count are whole numbers; below 2^53 they must be exact.
    using u128 = unsigned __int128;
    auto C = [](int n, int k) {
        u128 c = 1;
        for (int i = 1; i <= k; ++i)
            c = c * static_cast<u128>(n - k + i) / static_cast<u128>(i);
        return c;
    };
    int sprawdzone = 0;
    for (int A = 1; A <= 40; ++A)
        for (int k = 1; k <= A; ++k)
            for (int F = 1; F <= 6; ++F) {
                u128 omega = 1;
                for (int f = 0; f < F; ++f)
                    omega *= C(A, k);
                if (omega >= (u128{1} << 53))
                    break;
                u128 wolne = 1;
                for (int j = 0; j < F; ++j)
                    wolne *= A - j * k >= k ? C(A - j * k, k) : 0;
                const auto m = Dane(A, F, k);
                ASSERT_EQ(UstalMocOmegi(m), static_cast<double>(omega)) << A << " " << F << " " << k;
                ASSERT_EQ(UstalLiczbeZdarzenNiewytapieniaKolizji(m), static_cast<double>(wolne))
                    << A << " " << F << " " << k;
                ++sprawdzone;
            }
    EXPECT_GT(sprawdzone, 500);
}

TEST(model_zmowy, beyond_the_exact_64_bit_binomial) {
    // C(62, 30) fits 64 bits although its fraction would not; C(100, 30) does not fit at all.
    EXPECT_EQ(UstalMocOmegi(Dane(62, 1, 30)), 450883717216034179.0);
    EXPECT_EQ(UstalMocOmegi(Dane(100, 1, 30)), 2.9372339821610947e+25);
    EXPECT_EQ(UstalLiczbeZdarzenNiewytapieniaKolizji(Dane(100, 1, 30)), 2.9372339821610947e+25);
    const double c1000 = UstalMocOmegi(Dane(1000, 1, 500));
    EXPECT_NEAR(c1000 / 2.702882409454366e299, 1.0, 1e-15);
    // Two bidders sharing 1000 areas exactly: C(500, 500) * C(1000, 500).
    EXPECT_EQ(UstalLiczbeZdarzenNiewytapieniaKolizji(Dane(1000, 2, 500)), c1000);
}

TEST(model_zmowy, largest_collision_count_does_not_wrap) {
    EXPECT_EQ(LiczMaksymalnaLiczbeKolizji(2147483647, 2147483647), 4.951760147918149e+27);
    EXPECT_EQ(LiczMaksymalnaLiczbeKolizji(0, 5), 0.0);
    EXPECT_EQ(LiczMaksymalnaLiczbeKolizji(1, 5), 0.0);
    EXPECT_EQ(LiczMaksymalnaLiczbeKolizji(2, 5), 5.0);
    EXPECT_EQ(LiczMaksymalnaLiczbeObszarow(2147483647, 2147483647), 2.3058430070662103e+18);
}

TEST(model_zmowy, faults_raise_the_platform_messages) {
    struct Przypadek {
        std::int64_t A, F, k;
        const char* komunikat;
    };
    const Przypadek tabela[] = {
        {100, 100, 2, kOverflow},    // C(100, 2)^100, about 10^369
        {3, 0, 5, kInvalidArgument}, // 0^0
        {0, 0, 1, kInvalidArgument},    {2000000000, 1, 1000000000, kOverflow},
        {30, 2147483647, 1, kOverflow}, // many squarings, none past the range before it is told
    };
    for (const auto& p : tabela) {
        EXPECT_EQ(TekstBledu<BladArytmetyki>([&] { (void)UstalMocOmegi(Dane(p.A, p.F, p.k)); }), p.komunikat)
            << p.A << " " << p.F << " " << p.k;
    }
    // More offers than areas: no events at all, and the probability is 0/0.
    auto m = Dane(2, 3, 5);
    m.Omega = UstalMocOmegi(m);
    m.ZdarzenNaZero = UstalLiczbeZdarzenNiewytapieniaKolizji(m);
    EXPECT_EQ(m.Omega, 0.0);
    EXPECT_EQ(m.ZdarzenNaZero, 0.0);
    EXPECT_THROW(LiczPrawdopodobienstwoBrakuKolizji(m), BladArytmetyki);
    m = Dane(-4, 1, 1);
    EXPECT_EQ(UstalMocOmegi(m), 0.0);
}

TEST(model_zmowy, power_contract) {
    EXPECT_EQ(Potega(7.0L, 0), 1.0L);
    EXPECT_EQ(Potega(0.0L, 3), 0.0L);
    EXPECT_EQ(Potega(3.0L, 40), 12157665459056928801.0L); // below 2^64: exact
    EXPECT_EQ(Potega(2.0L, -3), 0.125L);
    EXPECT_EQ(Potega(1.0L, 2147483647), 1.0L);
    EXPECT_THROW(Potega(0.0L, -1), BladArytmetyki);
}

TEST(model_zmowy, rounding_helpers) {
    EXPECT_EQ(ZaokraglijDoParzystej(4.5L), 4);
    EXPECT_EQ(ZaokraglijDoParzystej(5.5L), 6);
    EXPECT_EQ(ZaokraglijDoParzystej(-2.5L), -2);
    EXPECT_EQ(ZaokraglijDoParzystej(62.5L), 62);
    EXPECT_THROW(DoDouble(1e309L), BladArytmetyki);
    EXPECT_EQ(DoDouble(1e-400L), 0.0); // underflow passes quietly
    EXPECT_EQ(TekstBledu<BladArytmetyki>([] { (void)Podziel(0.0L, 0.0L); }), kInvalidOperation);
    EXPECT_EQ(TekstBledu<BladArytmetyki>([] { (void)Podziel(1.0L, 0.0L); }), kDivisionByZero);
}
