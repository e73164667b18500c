#include "analysis/pary.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <utility>

namespace zmowy {

namespace {

/// A positive value as v * 2^e, renormalised so that a long product of ratios never leaves the range.
struct Skalowana {
    long double v = 1;
    std::int64_t e = 0;

    void Razy(long double licznik, long double mianownik) {
        v = v * licznik / mianownik;
        int w = 0;
        v = std::frexp(v, &w);
        e += w;
    }
    long double Wartosc() const {
        // ldexp saturates to 0 or infinity far beyond the range; an exponent beyond int is either.
        const std::int64_t granica = 1 << 20;
        return std::ldexp(v, static_cast<int>(std::clamp<std::int64_t>(e, -granica, granica)));
    }
};

/// C(K, x) C(A - K, n - x) / C(A, n) for x inside the support, as a product of ratios.
Skalowana Wyraz(std::int64_t A, std::int64_t K, std::int64_t n, std::int64_t x) {
    Skalowana t;
    // C(K, x): the factors (K - x + i) / i; C(A - K, n - x) likewise; 1 / C(A, n): i / (A - n + i).
    // Interleaved so that each step multiplies by a ratio near the final term's scale.
    const std::int64_t m1 = x, m2 = n - x, m3 = n;
    const std::int64_t kroki = std::max({m1, m2, m3});
    for (std::int64_t i = 1; i <= kroki; ++i) {
        if (i <= m1)
            t.Razy(static_cast<long double>(K - x + i), static_cast<long double>(i));
        if (i <= m2)
            t.Razy(static_cast<long double>(A - K - n + x + i), static_cast<long double>(i));
        if (i <= m3)
            t.Razy(static_cast<long double>(i), static_cast<long double>(A - n + i));
    }
    return t;
}

} // namespace

long double OgonHipergeometryczny(std::int64_t A, std::int64_t K, std::int64_t n, std::int64_t x) {
    // The law is symmetric in K and n; one order makes the rounding symmetric too.
    if (K > n)
        std::swap(K, n);
    const std::int64_t dol = std::max<std::int64_t>(0, n + K - A);
    const std::int64_t gora = std::min(K, n);
    if (x < dol)
        return 0;
    if (x >= gora)
        return 1;
    // The mode floor((n + 1)(K + 1) / (A + 2)); the product needs up to 64 bits and a bit.
    const auto moda = static_cast<std::int64_t>(static_cast<unsigned __int128>(n + 1) *
                                                static_cast<unsigned __int128>(K + 1) /
                                                static_cast<unsigned __int128>(A + 2));
    const auto ld = [](std::int64_t v) { return static_cast<long double>(v); };
    if (x <= moda) {
        // Down from x: t(y - 1) / t(y) = y (A - K - n + y) / ((K - y + 1)(n - y + 1)) <= 1.
        const Skalowana t = Wyraz(A, K, n, x);
        long double suma = 1, wyraz = 1;
        for (std::int64_t y = x; y > dol && wyraz > 0; --y) {
            wyraz = wyraz * (ld(y) * ld(A - K - n + y)) / (ld(K - y + 1) * ld(n - y + 1));
            suma += wyraz;
        }
        Skalowana p = t;
        p.Razy(suma, 1);
        return std::min(1.0L, p.Wartosc());
    }
    // Above the mode: 1 - P(s >= x + 1), summed up from x + 1 where t(y + 1) / t(y) < 1.
    const Skalowana t = Wyraz(A, K, n, x + 1);
    long double suma = 1, wyraz = 1;
    for (std::int64_t y = x + 1; y < gora && wyraz > 0; ++y) {
        wyraz = wyraz * (ld(K - y) * ld(n - y)) / (ld(y + 1) * ld(A - K - n + y + 1));
        suma += wyraz;
    }
    Skalowana p = t;
    p.Razy(suma, 1);
    return std::max(0.0L, 1.0L - p.Wartosc());
}

long double OgonHipergeometrycznyGorny(std::int64_t A, std::int64_t K, std::int64_t n, std::int64_t x) {
    if (K > n)
        std::swap(K, n);
    const std::int64_t dol = std::max<std::int64_t>(0, n + K - A);
    const std::int64_t gora = std::min(K, n);
    if (x <= dol)
        return 1;
    if (x > gora)
        return 0;
    const auto moda = static_cast<std::int64_t>(static_cast<unsigned __int128>(n + 1) *
                                                static_cast<unsigned __int128>(K + 1) /
                                                static_cast<unsigned __int128>(A + 2));
    if (x <= moda)
        return std::max(0.0L, 1.0L - OgonHipergeometryczny(A, K, n, x - 1));
    // Up from x: t(y + 1) / t(y) = (K - y)(n - y) / ((y + 1)(A - K - n + y + 1)) < 1 above the mode.
    const auto ld = [](std::int64_t v) { return static_cast<long double>(v); };
    const Skalowana t = Wyraz(A, K, n, x);
    long double suma = 1, wyraz = 1;
    for (std::int64_t y = x; y < gora && wyraz > 0; ++y) {
        wyraz = wyraz * (ld(K - y) * ld(n - y)) / (ld(y + 1) * ld(A - K - n + y + 1));
        suma += wyraz;
    }
    Skalowana p = t;
    p.Razy(suma, 1);
    return std::min(1.0L, p.Wartosc());
}

std::vector<long double> PoprawkaBH(const std::vector<long double>& p) {
    const std::size_t m = p.size();
    std::vector<std::size_t> kolejnosc(m);
    std::iota(kolejnosc.begin(), kolejnosc.end(), std::size_t{0});
    std::stable_sort(kolejnosc.begin(), kolejnosc.end(),
                     [&](std::size_t i, std::size_t j) { return p[i] < p[j]; });
    std::vector<long double> q(m);
    long double najmniejsza = 1;
    for (std::size_t r = m; r-- > 0;) {
        const std::size_t i = kolejnosc[r];
        // A tie's earlier members get a larger m p / r, so the running minimum gives them the last one's.
        najmniejsza =
            std::min(najmniejsza, static_cast<long double>(m) * p[i] / static_cast<long double>(r + 1));
        q[i] = najmniejsza;
    }
    return q;
}

std::vector<Para> LiczPary(const std::vector<std::vector<std::uint32_t>>& obszary, std::int64_t A) {
    const std::size_t F = obszary.size();
    std::vector<Para> pary;
    if (F < 2)
        return pary;
    const std::size_t m = F * (F - 1) / 2;
    pary.resize(m);
    // Pair (i, j), i < j, at row-major place i F - i (i + 1) / 2 + (j - i - 1).
    const auto Miejsce = [F](std::size_t i, std::size_t j) { return i * F - i * (i + 1) / 2 + (j - i - 1); };
    for (std::size_t i = 0; i < F; ++i)
        for (std::size_t j = i + 1; j < F; ++j) {
            auto& p = pary[Miejsce(i, j)];
            p.a = static_cast<std::uint32_t>(i);
            p.b = static_cast<std::uint32_t>(j);
        }
    // Shared areas from each area's bidders: one step per collision.
    // Only areas someone bid in have lists: A itself may be far larger than the areas seen.
    std::uint32_t najwiekszy = 0;
    for (const auto& o : obszary)
        if (!o.empty())
            najwiekszy = std::max(najwiekszy, o.back() + 1);
    std::vector<std::vector<std::uint32_t>> oferenci(najwiekszy);
    for (std::size_t i = 0; i < F; ++i)
        for (const auto a : obszary[i])
            oferenci[a].push_back(static_cast<std::uint32_t>(i));
    for (const auto& lista : oferenci)
        for (std::size_t x = 0; x < lista.size(); ++x)
            for (std::size_t y = x + 1; y < lista.size(); ++y)
                ++pary[Miejsce(lista[x], lista[y])].Wspolne;

    // The tail depends on (min k, max k, s) only: the law is symmetric in K and n.
    std::unordered_map<unsigned __int128, std::pair<long double, long double>> ogony;
    std::vector<long double> p(m), g(m);
    for (std::size_t r = 0; r < m; ++r) {
        const std::int64_t ka = static_cast<std::int64_t>(obszary[pary[r].a].size());
        const std::int64_t kb = static_cast<std::int64_t>(obszary[pary[r].b].size());
        const auto K = static_cast<unsigned __int128>(std::min(ka, kb));
        const auto n = static_cast<unsigned __int128>(std::max(ka, kb));
        const unsigned __int128 klucz = (K << 80) | (n << 40) | pary[r].Wspolne;
        auto [miejsce, nowy] = ogony.try_emplace(klucz, 0.0L, 0.0L);
        if (nowy)
            miejsce->second = {OgonHipergeometryczny(A, ka, kb, pary[r].Wspolne),
                               OgonHipergeometrycznyGorny(A, ka, kb, pary[r].Wspolne)};
        p[r] = miejsce->second.first;
        g[r] = miejsce->second.second;
    }
    const auto q = PoprawkaBH(p);
    const auto qg = PoprawkaBH(g);
    for (std::size_t r = 0; r < m; ++r) {
        pary[r].PDolny = static_cast<double>(p[r]);
        pary[r].QDolny = static_cast<double>(q[r]);
        pary[r].PGorny = static_cast<double>(g[r]);
        pary[r].QGorny = static_cast<double>(qg[r]);
    }
    // Already in (a, b) order, so a stable sort by the tail keeps it within ties.
    std::stable_sort(pary.begin(), pary.end(),
                     [](const Para& x, const Para& y) { return x.PDolny < y.PDolny; });
    return pary;
}

} // namespace zmowy
