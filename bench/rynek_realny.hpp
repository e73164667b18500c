#pragma once
// A generated market of a real market's size: a few large firms bidding in hundreds of tenders, most
// firms in a handful, and tenders of unequal pull (some drawing thirty bidders, some one). Only the
// counts are of a real size; the firms choose their tenders independently, by the tenders' pull alone.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace zmowy::pomiary {

/// The shape of a generated market.
struct KsztaltRynku {
    std::int64_t Oferenci = 1665;
    std::int64_t Przetargi = 1080;
    std::int64_t Oferty = 13'515;
    /// Firm sizes fall with the rank r (from 0) as (r + Przesuniecie)^-Wykladnik; the pull of a tender
    /// is log-normal with this sigma.
    double Wykladnik = 1.0, Przesuniecie = 4.0, SigmaPrzyciagania = 0.6;
    std::uint64_t Ziarno = 20261217u;
};

/// A uniform double in (0, 1) from the generator's raw bits (the same on every standard library).
inline double Jednostajna(std::mt19937_64& g) {
    return (static_cast<double>(g() >> 11) + 0.5) * 0x1.0p-53;
}

/// obszary[i]: firm i's tenders, distinct, ascending. Exactly `Oferty` bids; every tender has at least
/// one bidder; no firm bids in more than half of the tenders.
inline std::vector<std::vector<std::uint32_t>> GenerujRynek(const KsztaltRynku& r) {
    std::mt19937_64 g(r.Ziarno);
    const auto F = static_cast<std::size_t>(r.Oferenci), A = static_cast<std::size_t>(r.Przetargi);
    const std::int64_t sufit = std::max<std::int64_t>(1, r.Przetargi / 2);

    // Firm sizes: max(1, min(sufit, floor(c w_r))) with c found by bisection so that the sum is at most
    // the bids asked for; the few left go one each to the largest firms below the ceiling.
    std::vector<double> w(F);
    for (std::size_t i = 0; i < F; ++i)
        w[i] = std::pow(static_cast<double>(i) + r.Przesuniecie, -r.Wykladnik);
    const auto Rozmiary = [&](double c) {
        std::vector<std::int64_t> k(F);
        for (std::size_t i = 0; i < F; ++i)
            k[i] = std::clamp<std::int64_t>(static_cast<std::int64_t>(c * w[i]), 1, sufit);
        return k;
    };
    const auto Suma = [](const std::vector<std::int64_t>& k) {
        return std::accumulate(k.begin(), k.end(), std::int64_t{0});
    };
    double lo = 0, hi = 1;
    while (Suma(Rozmiary(hi)) < r.Oferty && hi < 1e18)
        hi *= 2;
    for (int krok = 0; krok < 200; ++krok) {
        const double mid = (lo + hi) / 2;
        (Suma(Rozmiary(mid)) <= r.Oferty ? lo : hi) = mid;
    }
    std::vector<std::int64_t> k = Rozmiary(lo);
    for (std::size_t i = 0; Suma(k) < r.Oferty; i = (i + 1) % F)
        if (k[i] < sufit)
            ++k[i];

    // Each firm takes k_i distinct tenders drawn with probability by pull, without replacement (the k_i
    // largest keys u^(1 / pull)).
    std::vector<double> przyciaganie(A);
    for (auto& p : przyciaganie) {
        const double u1 = Jednostajna(g), u2 = Jednostajna(g);
        p = std::exp(r.SigmaPrzyciagania * std::sqrt(-2 * std::log(u1)) * std::cos(6.283185307179586 * u2));
    }
    std::vector<std::vector<std::uint32_t>> obszary(F);
    std::vector<std::pair<double, std::uint32_t>> klucze(A);
    std::vector<std::int64_t> n(A, 0);
    for (std::size_t i = 0; i < F; ++i) {
        for (std::size_t a = 0; a < A; ++a)
            klucze[a] = {std::log(Jednostajna(g)) / przyciaganie[a], static_cast<std::uint32_t>(a)};
        const auto ki = static_cast<std::ptrdiff_t>(k[i]);
        std::nth_element(klucze.begin(), klucze.begin() + ki - 1, klucze.end(), std::greater<>());
        for (std::ptrdiff_t q = 0; q < ki; ++q) {
            obszary[i].push_back(klucze[static_cast<std::size_t>(q)].second);
            ++n[klucze[static_cast<std::size_t>(q)].second];
        }
    }
    // A tender nobody chose takes a bid of a random firm from one of its tenders with two bidders or
    // more, so that every tender is seen and the counts stay as asked.
    for (std::size_t a = 0; a < A; ++a) {
        while (n[a] == 0) {
            auto& o = obszary[static_cast<std::size_t>(g() % F)];
            const std::size_t q = static_cast<std::size_t>(g() % o.size());
            if (n[o[q]] < 2 || std::find(o.begin(), o.end(), a) != o.end())
                continue;
            --n[o[q]];
            o[q] = static_cast<std::uint32_t>(a);
            ++n[a];
        }
    }
    for (auto& o : obszary)
        std::sort(o.begin(), o.end());
    return obszary;
}

} // namespace zmowy::pomiary
