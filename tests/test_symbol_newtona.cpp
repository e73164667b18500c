/*
 * Tests the binomial-coefficient routines. SkrocUlamek reduces a fraction in place, SymbolNewtona
 * returns an exact 64-bit value or throws std::overflow_error, and SymbolNewtonaExt returns a long
 * double that is exact up to 2^64 - 1, rounded beyond it and infinite far beyond. Exact references
 * come from Trojkat, Pascal's triangle in 128-bit integers. SymbolZawijany runs the
 * product-of-fractions method with products wrapping at 64 bits, to compare against inside the
 * range where that method never wraps.
 */
#include "model/symbol_newtona.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace zmowy;

namespace {

using u128 = unsigned __int128;

/// Pascal's triangle in 128 bits: exact for every row used here.
std::vector<std::vector<u128>> Trojkat(int wiersze) {
    // Row n holds n + 1 entries, with 1 at both ends and each inner entry the sum of the two above
    // it.
    std::vector<std::vector<u128>> t(static_cast<std::size_t>(wiersze) + 1);
    for (int n = 0; n <= wiersze; ++n) {
        auto& w = t[static_cast<std::size_t>(n)];
        w.assign(static_cast<std::size_t>(n) + 1, 1);
        for (int k = 1; k < n; ++k)
            w[static_cast<std::size_t>(k)] =
                t[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(k - 1)] +
                t[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(k)];
    }
    return t;
}

/// The fraction routine with every product wrapping to 64 bits, as plain two's-complement hardware gives it.
std::int64_t SymbolZawijany(std::int64_t N, std::int64_t K) {
    // N == K is tested before N < K, so equal negative arguments also give 1.
    if (N == K)
        return 1;
    if (N < K)
        return 0;
    std::int64_t L, Pom;
    // Starting from the larger of K and N - K leaves the fewest factors. Trace C(5, 2): L = 4, Pom
    // = 5, then L = 20, M = 2, reduced to 10/1, giving 10.
    if (N - K > K) {
        L = N - K + 1;
        Pom = N - K + 2;
    } else {
        L = K + 1;
        Pom = K + 2;
    }
    std::int64_t M = 1, Rob = 2;
    while (Pom <= N) {
        // Multiplying as unsigned makes overflow wrap modulo 2^64 instead of being undefined
        // signed overflow.
        L = static_cast<std::int64_t>(static_cast<std::uint64_t>(L) * static_cast<std::uint64_t>(Pom));
        M = static_cast<std::int64_t>(static_cast<std::uint64_t>(M) * static_cast<std::uint64_t>(Rob));
        SkrocUlamek(L, M);
        ++Pom;
        ++Rob;
    }
    SkrocUlamek(L, M);
    return L / M;
}

} // namespace

TEST(symbol_newtona, skroc_ulamek) {
    struct Przypadek {
        std::int64_t L, M, oczekiwaneL, oczekiwaneM;
    };
    // Both parts are divided by their common divisor (12/18 to 2/3); a zero or a negative
    // numerator is left as it is.
    const Przypadek tabela[] = {{12, 18, 2, 3}, {8, 4, 2, 1},   {36, 24, 3, 2},     {0, 5, 0, 5},
                                {7, 1, 7, 1},   {-6, 4, -6, 4}, {1024, 4096, 1, 4}, {97, 97, 1, 1}};
    for (const auto& p : tabela) {
        std::int64_t L = p.L, M = p.M;
        SkrocUlamek(L, M);
        EXPECT_EQ(L, p.oczekiwaneL) << p.L << "/" << p.M;
        EXPECT_EQ(M, p.oczekiwaneM) << p.L << "/" << p.M;
    }
}

TEST(symbol_newtona, worked_examples_and_edges) {
    struct Przypadek {
        std::int64_t N, K, wynik;
    };
    // Negative N or K gives 0 unless N == K, and C(2^31 - 1, 2) = 2305843005992468481 still fits
    // in 64 bits.
    const Przypadek tabela[] = {
        {5, 2, 10},
        {6, 3, 20},
        {4, 2, 6},
        {9, 3, 84},
        {7, 1, 7},
        {0, 0, 1},
        {13, 13, 1},
        {2, 3, 0},
        {0, 1, 0},
        {2, 1, 2},
        {9, 8, 9},
        {3, 2, 3},
        {5, 0, 1},
        {0, 0, 1},
        {-3, 0, 0},
        {4, -1, 0},
        {-2, -2, 1},
        {2147483647, 1, 2147483647},
        {2147483647, 2, 2305843005992468481},
    };
    for (const auto& p : tabela) {
        EXPECT_EQ(SymbolNewtona(p.N, p.K), p.wynik) << "C(" << p.N << ", " << p.K << ")";
        EXPECT_EQ(SymbolNewtonaExt(p.N, p.K), static_cast<long double>(p.wynik))
            << "C(" << p.N << ", " << p.K << ")";
    }
}

TEST(symbol_newtona, exact_wherever_the_result_fits_64_bits) {
    const auto t = Trojkat(130);
    for (int n = 0; n <= 130; ++n)
        for (int k = 0; k <= n; ++k) {
            const u128 dokladny = t[static_cast<std::size_t>(n)][static_cast<std::size_t>(k)];
            // Every row up to 130 is checked, so both the exact results and the ones that must
            // throw are covered.
            if (dokladny <= INT64_MAX) {
                ASSERT_EQ(SymbolNewtona(n, k), static_cast<std::int64_t>(dokladny)) << n << " " << k;
            } else {
                EXPECT_THROW(SymbolNewtona(n, k), std::overflow_error) << n << " " << k;
            }
            // SymbolNewtonaExt is checked over the wider unsigned range, where the value is an
            // integer that long double is expected to hold exactly.
            if (dokladny <= UINT64_MAX) {
                ASSERT_EQ(SymbolNewtonaExt(n, k),
                          static_cast<long double>(static_cast<std::uint64_t>(dokladny)))
                    << n << " " << k;
            }
        }
}

TEST(symbol_newtona, same_as_the_wrapping_fraction_inside_its_exact_range) {
    // Inside j * C(N, K) <= 2^63 - 1 the fraction never wraps; there the routine must give what it gives.
    const auto t = Trojkat(130);
    int porownane = 0;
    for (int n = 1; n <= 130; ++n)
        for (int k = 1; k < n; ++k) {
            const u128 c = t[static_cast<std::size_t>(n)][static_cast<std::size_t>(k)];
            const u128 j = static_cast<u128>(std::min(k, n - k));
            if (j * c > INT64_MAX)
                continue;
            ASSERT_EQ(SymbolNewtona(n, k), SymbolZawijany(n, k)) << n << " " << k;
            ++porownane;
        }
    // The bound on j * C(N, K) must still leave well over a thousand pairs to compare.
    EXPECT_GT(porownane, 1000);
    // Just beyond it the wrapped fraction is wrong, and the routine is not.
    EXPECT_NE(SymbolZawijany(62, 30), 450883717216034179);
    EXPECT_EQ(SymbolNewtona(62, 30), 450883717216034179);
    EXPECT_EQ(SymbolNewtona(62, 31), 465428353255261088);
}

TEST(symbol_newtona, beyond_64_bits_rounded_to_nearest_extended) {
    struct Przypadek {
        std::int64_t N, K;
        std::uint64_t mantysa;
        int wykladnik;
    };
    // Each expected value is a 64-bit mantissa scaled by a power of two through std::ldexp, so the
    // comparison is exact to the last bit.
    const Przypadek tabela[] = {
        {100, 30, 0xc25eaddbb4e93426u, 21},
        {200, 100, 0xe6cda9a862b57059u, 132},
        {1000, 500, 0xcea4b283beff63fbu, 931},
        {1100, 550, 0xc507fb70eeb6f438u, 1031},
    };
    for (const auto& p : tabela)
        EXPECT_EQ(SymbolNewtonaExt(p.N, p.K), std::ldexp(static_cast<long double>(p.mantysa), p.wykladnik))
            << "C(" << p.N << ", " << p.K << ")";
}

TEST(symbol_newtona, far_beyond_the_double_range_is_infinite_and_quick) {
    // Results this large come out as infinity; equal arguments at the 32-bit limit still give
    // exactly 1.
    EXPECT_TRUE(std::isinf(SymbolNewtonaExt(2000000000, 1000000000)));
    EXPECT_TRUE(std::isinf(SymbolNewtonaExt(2147483646, 2147483000)));
    EXPECT_TRUE(std::isinf(SymbolNewtonaExt(5000, 2500)));
    EXPECT_EQ(SymbolNewtonaExt(2147483647, 2147483647), 1.0L);
}
