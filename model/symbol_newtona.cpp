#include "model/symbol_newtona.hpp"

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

/// Little-endian base-2^32 natural number, just enough for the exact product beyond 128 bits.
struct Naturalna {
    std::vector<std::uint32_t> slowa;

    void RazyMala(std::uint64_t m) { // m < 2^32
        std::uint64_t przeniesienie = 0;
        for (auto& s : slowa) {
            const std::uint64_t t = static_cast<std::uint64_t>(s) * m + przeniesienie;
            s = static_cast<std::uint32_t>(t);
            przeniesienie = t >> 32;
        }
        if (przeniesienie != 0)
            slowa.push_back(static_cast<std::uint32_t>(przeniesienie));
    }
    void PrzezMala(std::uint64_t m) { // exact division, m < 2^32
        std::uint64_t reszta = 0;
        for (std::size_t i = slowa.size(); i-- > 0;) {
            const std::uint64_t t = (reszta << 32) | slowa[i];
            slowa[i] = static_cast<std::uint32_t>(t / m);
            reszta = t % m;
        }
        while (!slowa.empty() && slowa.back() == 0)
            slowa.pop_back();
    }
    std::size_t Bity() const {
        if (slowa.empty())
            return 0;
        return 32 * (slowa.size() - 1) + (32 - static_cast<std::size_t>(__builtin_clz(slowa.back())));
    }
    /// Nearest extended value, ties to even.
    long double DoRozszerzonej() const {
        const std::size_t bity = Bity();
        if (bity <= 64) {
            std::uint64_t v = 0;
            for (std::size_t i = slowa.size(); i-- > 0;)
                v = (v << 32) | slowa[i];
            return static_cast<long double>(v);
        }
        const std::size_t przesuniecie = bity - 64;
        auto bit = [&](std::size_t i) { return (slowa[i / 32] >> (i % 32)) & 1u; };
        std::uint64_t mantysa = 0;
        for (std::size_t i = bity; i-- > przesuniecie;)
            mantysa = (mantysa << 1) | bit(i);
        const bool polowa = bit(przesuniecie - 1) != 0;
        bool reszta = false;
        for (std::size_t i = 0; i + 1 < przesuniecie && !reszta; ++i)
            reszta = bit(i) != 0;
        long double wynik = std::ldexp(static_cast<long double>(mantysa), static_cast<int>(przesuniecie));
        if (polowa && (reszta || (mantysa & 1u) != 0))
            wynik = std::ldexp(static_cast<long double>(mantysa) + 1.0L, static_cast<int>(przesuniecie));
        return wynik;
    }
};

constexpr std::size_t kGranicaBitow = 1100;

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
    Naturalna duza;
    for (u128 v = male; v != 0; v >>= 32)
        duza.slowa.push_back(static_cast<std::uint32_t>(v));
    for (; i <= j; ++i) {
        duza.RazyMala(static_cast<std::uint64_t>(N - j + i));
        duza.PrzezMala(static_cast<std::uint64_t>(i));
        if (duza.Bity() > kGranicaBitow)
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
