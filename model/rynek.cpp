/*
 * Builds a market as runs of consecutive bidders with equal offers and derives counts from those
 * runs: the bidders, the extreme offers, the drawing bidders, the saturating sum of offers and the
 * largest collision total. Every query walks the groups instead of individual bidders, so a group
 * of many bidders costs one step.
 */
#include "model/rynek.hpp"

#include <algorithm>
#include <limits>

namespace zmowy {

Rynek::Rynek(std::int64_t A, std::int64_t F, std::int64_t k) : A_(A) {
    Dodaj(k, F);
}

Rynek::Rynek(std::int64_t A, const std::vector<std::int64_t>& oferty) : A_(A) {
    for (const auto k : oferty)
        Dodaj(k, 1);
}

void Rynek::Dodaj(std::int64_t k, std::int64_t ile) {
    // A non-positive count adds no bidder and leaves F unchanged.
    if (ile <= 0)
        return;
    F_ += ile;
    // Only the last group is merged with, so equal offers separated by a different value stay in
    // separate groups, keeping bidder order.
    if (!grupy_.empty() && grupy_.back().OfertNaFirme == k)
        grupy_.back().LiczbaFirm += ile;
    else
        grupy_.push_back({k, ile});
}

std::vector<std::int64_t> Rynek::Oferty() const {
    std::vector<std::int64_t> k;
    k.reserve(static_cast<std::size_t>(F_));
    for (const auto& g : grupy_)
        k.insert(k.end(), static_cast<std::size_t>(g.LiczbaFirm), g.OfertNaFirme);
    return k;
}

std::int64_t Rynek::NajwiecejOfert() const {
    std::int64_t m = grupy_.empty() ? 0 : grupy_.front().OfertNaFirme;
    for (const auto& g : grupy_)
        m = std::max(m, g.OfertNaFirme);
    return m;
}

std::int64_t Rynek::NajmniejOfert() const {
    std::int64_t m = grupy_.empty() ? 0 : grupy_.front().OfertNaFirme;
    for (const auto& g : grupy_)
        m = std::min(m, g.OfertNaFirme);
    return m;
}

std::int64_t Rynek::LiczbaLosujacychFirm() const {
    std::int64_t F = 0;
    for (const auto& g : grupy_)
        if (g.OfertNaFirme >= 1)
            F += g.LiczbaFirm;
    return F;
}

std::int64_t Rynek::SumaOfert() const {
    constexpr std::int64_t kMaks = std::numeric_limits<std::int64_t>::max();
    std::int64_t suma = 0;
    for (const auto& g : grupy_) {
        std::int64_t czesc = 0;
        // Any overflow, in a product or in the running sum, returns the largest value at once.
        if (__builtin_mul_overflow(g.OfertNaFirme, g.LiczbaFirm, &czesc) ||
            __builtin_add_overflow(suma, czesc, &suma))
            return kMaks;
    }
    return suma;
}

unsigned __int128 Rynek::NajwiecejKolizji() const {
    using u128 = unsigned __int128;
    constexpr u128 kMaks = ~u128{0};
    std::vector<GrupaFirm> grupy;
    for (const auto& g : grupy_)
        if (g.OfertNaFirme >= 1)
            grupy.push_back(g);
    std::sort(grupy.begin(), grupy.end(),
              [](const GrupaFirm& x, const GrupaFirm& y) { return x.OfertNaFirme < y.OfertNaFirme; });
    // Sorted by offers, a pair's minimum is the offers of its earlier bidder: within a group C(c, 2) k,
    // and c k for every later bidder.
    u128 dalej = 0;
    for (const auto& g : grupy)
        dalej += static_cast<u128>(g.LiczbaFirm);
    auto razy = [](u128 a, u128 b) { return a != 0 && b > kMaks / a ? kMaks : a * b; };
    auto plus = [](u128 a, u128 b) { return b > kMaks - a ? kMaks : a + b; };
    u128 wynik = 0;
    for (const auto& g : grupy) {
        const auto c = static_cast<u128>(g.LiczbaFirm), k = static_cast<u128>(g.OfertNaFirme);
        dalej -= c;
        // C(c, 2) with the even factor halved first, so the division is exact and no wider product
        // is needed.
        const u128 pary = c % 2 == 0 ? razy(c / 2, c - 1) : razy(c, (c - 1) / 2);
        wynik = plus(wynik, razy(pary, k));
        // Example: groups k = 1 (c = 2) and k = 3 (c = 1): the first adds 1 * 1 + 2 * 1 * 1 = 3
        // and the second adds 0, giving 3, the sum of the pairs' minima 1 + 1 + 1.
        wynik = plus(wynik, razy(razy(c, k), dalej));
    }
    return wynik;
}

} // namespace zmowy
