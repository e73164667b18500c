#pragma once
// A country of two regions of bids with amounts and winners, 60 tenders each, for the markets' tests. In
// the ring's region four firms bid together in every other tender, win it in turn and cover the winner
// 1-4 % above, two other firms bidding well above; the other tenders draw four of the region's other firms,
// the lowest winning. In the competitive region every firm bids in 15 tenders drawn at random
// (independent bidding as the null has it), each bid at a random price, and the lowest bid wins.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace zmowy::testy {

/// (region, tender 0 .. 59, firm, amount, whether it won): one bid.
using DodajOferteKraju = std::function<void(const std::string&, int, int, double, bool)>;

/// Bids the ring's region `pierscien` with `inne` firms beside the ring's four (numbered 4 ..), then the
/// region `konkurencja` of `niezalezne` firms (numbered from 0), in this order; the draws come from one
/// generator seeded 8.
inline void GenerujKrajZCenami(const std::string& pierscien, int inne, const std::string& konkurencja,
                               int niezalezne, const DodajOferteKraju& dodaj) {
    std::mt19937 los(8);
    std::uniform_real_distribution<double> u(0, 1);
    for (int t = 0; t < 60; ++t) {
        const double cena = 1000 * (1 + 3 * u(los));
        std::vector<int> pozostali(static_cast<std::size_t>(inne));
        std::iota(pozostali.begin(), pozostali.end(), 4);
        std::shuffle(pozostali.begin(), pozostali.end(), los);
        if (t % 2 == 0) {
            const int zwyciezca = t / 2 % 4;
            for (int f = 0; f < 4; ++f)
                dodaj(pierscien, t, f, f == zwyciezca ? cena : cena * (1.01 + 0.01 * f), f == zwyciezca);
            for (std::size_t i = 0; i < 2; ++i)
                dodaj(pierscien, t, pozostali[i], cena * (1.1 + 0.2 * u(los)), false);
        } else {
            for (std::size_t i = 0; i < 4; ++i)
                dodaj(pierscien, t, pozostali[i], cena * (1 + 0.1 * static_cast<double>(i)), i == 0);
        }
    }
    std::vector<std::vector<std::pair<int, double>>> oferty(60);
    for (int f = 0; f < niezalezne; ++f) {
        std::vector<int> t(60);
        std::iota(t.begin(), t.end(), 0);
        std::shuffle(t.begin(), t.end(), los);
        for (std::size_t i = 0; i < 15; ++i)
            oferty[static_cast<std::size_t>(t[i])].emplace_back(f, 1000 * (1 + 0.4 * u(los)));
    }
    for (int t = 0; t < 60; ++t) {
        const auto& o = oferty[static_cast<std::size_t>(t)];
        std::size_t najnizsza = 0;
        for (std::size_t i = 1; i < o.size(); ++i)
            najnizsza = o[i].second < o[najnizsza].second ? i : najnizsza;
        for (std::size_t i = 0; i < o.size(); ++i)
            dodaj(konkurencja, t, o[i].first, o[i].second, i == najnizsza);
    }
}

} // namespace zmowy::testy
