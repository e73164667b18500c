#include "model/symbol_newtona.hpp"

#include "numbers/duza_liczba.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace zmowy {

void SkrocUlamek(std::int64_t& L, std::int64_t& M) {
    std::int32_t d = 2;
    while (d <= L && d <= M) {
        if (L % d == 0 && M % d == 0) {
            L /= d;
            M /= d;
        } else {
            ++d;
        }
    }
}

namespace {

using u128 = unsigned __int128;

/// Smaller of K and N - K, the number of factors of the product; 0 for the trivial cases.
std::int64_t LiczbaCzynnikow(std::int64_t N, std::int64_t K) {
    return K < N - K ? K : N - K;
}

/// The fraction of the 64-bit routine, for 1 <= j where j * C(N, K) stays below 2^63. Returns false,
/// leaving `wynik` untouched, as soon as a product would leave the signed 64-bit range.
bool SymbolUlamkiem(std::int64_t N, std::int64_t K, std::int64_t& wynik) {
    std::int64_t L = 0;
    std::int64_t Pom = 0;
    if (N - K > K) {
        L = N - K + 1;
        Pom = N - K + 2;
    } else {
        L = K + 1;
        Pom = K + 2;
    }
    std::int64_t M = 1;
    std::int64_t Rob = 2;
    while (Pom <= N) {
        if (__builtin_mul_overflow(L, Pom, &L))
            return false;
        M *= Rob; // M is 1 after every reduction, so this is Rob itself
        SkrocUlamek(L, M);
        ++Pom;
        ++Rob;
    }
    SkrocUlamek(L, M);
    wynik = L / M;
    return true;
}

constexpr int kGranicaBitow = 1100;

/// C(N, j) = prod over i = 1..j of (N - j + i) / i; each partial product C(N - j + i, i) is whole, so
/// every division is exact. Stops with infinity once the partial product (which only grows) is too big.
long double SymbolDokladny(std::int64_t N, std::int64_t j) {
    u128 male = 1;
    std::int64_t i = 1;
    for (; i <= j; ++i) {
        const auto czynnik = static_cast<u128>(N - j + i);
        if (male > std::numeric_limits<u128>::max() / czynnik)
            break;
        male = male * czynnik / static_cast<u128>(i);
    }
    if (i > j) {
        if (male <= std::numeric_limits<std::uint64_t>::max())
            return static_cast<long double>(static_cast<std::uint64_t>(male));
    }
    // Factors and divisors below 2^32 (N is a 32-bit value), one limb each.
    DuzaLiczba duza = DuzaLiczba::Z128(male);
    for (; i <= j; ++i) {
        duza.Pomnoz(static_cast<std::uint32_t>(N - j + i));
        duza.Podziel(static_cast<std::uint32_t>(i));
        if (duza.LiczbaBitow() > kGranicaBitow)
            return std::numeric_limits<long double>::infinity();
    }
    return duza.DoRozszerzonej();
}

} // namespace

std::int64_t SymbolNewtona(std::int64_t N, std::int64_t K) {
    if (N == K)
        return 1;
    if (N < K || K < 0)
        return 0;
    if (K == 0)
        return 1;
    const std::int64_t j = LiczbaCzynnikow(N, K);
    std::int64_t wynik = 0;
    if (j <= 64 && SymbolUlamkiem(N, K, wynik))
        return wynik;
    const long double dokladny = SymbolDokladny(N, j);
    if (!(dokladny < 0x1p63L))
        throw std::overflow_error("C(N, K) beyond the signed 64-bit range");
    return static_cast<std::int64_t>(dokladny);
}

long double SymbolNewtonaExt(std::int64_t N, std::int64_t K) {
    if (N == K)
        return 1.0L;
    if (N < K || K < 0)
        return 0.0L;
    if (K == 0)
        return 1.0L;
    const std::int64_t j = LiczbaCzynnikow(N, K);
    std::int64_t wynik = 0;
    if (j <= 64 && SymbolUlamkiem(N, K, wynik))
        return static_cast<long double>(wynik);
    return SymbolDokladny(N, j);
}

} // namespace zmowy
