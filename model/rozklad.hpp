#pragma once
// Exact distributions of the number of collisions and of the number of competitive areas in one trial,
// their exact moments, and the lower-tail test for market allocation.
//
// Model: A areas, F bidders, each bidder's k areas a uniform k-subset, the bidders independent.
//
// Both distributions come from a dynamic programme over the bidders, one bidder added per step; a new
// bidder's k areas split over the groups of areas by the multivariate hypergeometric law.
//  - Competitive areas: the state is (areas with 1 bidder, areas with 2 or more), the empty ones
//    following from A; a dense table of (min(A, S) + 1) * (min(A, floor(S/2), c) + 1) cells, S the offers
//    of all bidders and c the largest count kept.
//  - Collisions: the state is the histogram of occupancy levels 2, 3, ... (levels 1 and 0 follow from
//    the offers placed and A). The histograms with at most t collisions (t the largest count kept), at
//    most S offers and at most A areas are numbered densely before the work; a bidder's offers are
//    placed level by level, the highest first, with the offers still to place beside the state, so no
//    split of k over all levels is ever enumerated. For a lower tail t is small and so is the space:
//    histograms with h2 + 3 h3 + 6 h4 + ... <= t, about 6 * 10^5 for t = 126 whatever A and F.
// Probabilities are long double; a state whose probability underflows to zero is dropped.
//
// Limits (LimitRozkladu, defaults below), all checked before the work: at most 4,000,000 states (the
// numbered histograms, or the cells), 1 GiB for the tables (a collision state takes 16 (k + 1) bytes,
// one entry per number of offers still to place), and at most 10^10 elementary steps by a bound
// computed from the numbered space (the steps taken are typically a fifth of it or less). Beyond a limit
// the computation stops with BladDanych; there is never an approximate answer in place of the exact one.

#include "model/rynek.hpp"

#include "model/arytmetyka.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace zmowy {

/// What an exact computation used, for the benchmarks and the tests.
struct ZuzycieRozkladu {
    /// States (collisions) or cells (competitive areas) of the tables, fixed before the work.
    std::size_t Stany = 0;
    /// Bytes of the state tables.
    std::size_t Bajty = 0;
    /// The bound on the elementary steps computed before the work, and the steps taken.
    std::uint64_t Ograniczenie = 0;
    std::uint64_t Kroki = 0;
};

/// The budget of an exact computation. Every limit is checked before the work starts, from the tables
/// the programme would build and a bound on the steps it can take, so a case beyond the budget is
/// refused at once; the steps are counted as well while it runs.
struct LimitRozkladu {
    /// States of the collision programme (every occupancy histogram it can hold, numbered before the
    /// work) or cells of the competitive-area table; also the longest result vector and binomial table.
    std::size_t MaksStanow = 4'000'000;
    /// Bytes of the state tables.
    std::size_t MaksPamieci = std::size_t{1} << 30;
    /// Elementary steps of the whole computation (one per probability added into a state), bounded
    /// before the work.
    std::uint64_t MaksKrokow = 10'000'000'000;
    /// Called after each bidder of the collision programme with the share of its work done (0 .. 1);
    /// returning false stops it with ObliczeniePrzerwane. Empty: no call.
    std::function<bool(double)> Postep{};
    /// Threads of the collision programme, the caller's among them: 0 chooses (one for small work, else
    /// as many as the machine has, at most 8). The result is the same to the last bit for any number.
    unsigned Watki = 0;
    /// Filled in when not null.
    ZuzycieRozkladu* Zuzycie = nullptr;
};

/// How every refusal beyond the budget ends: the advice to take the batch's estimate instead.
inline constexpr const char* kRadaSymulacji =
    " Skorzystaj z oszacowania z symulacji: średniej z partii prób i jej przedziału.";

/// An exact computation stopped through LimitRozkladu::Postep.
class ObliczeniePrzerwane : public BladDanych {
public:
    ObliczeniePrzerwane() : BladDanych("Obliczenie dokładne przerwano.") {}
};

/// Both exact distributions of one trial.
struct RozkladDokladny {
    /// Entry i: P(collisions = i), i = 0 .. C(F,2)*k.
    std::vector<long double> Kolizje;
    /// Entry i: P(competitive areas = i), i = 0 .. min(A, floor(F*k/2)); the single entry [1] when F <= 1.
    std::vector<long double> ObszaryKonkurencyjne;
};

/// Refuses (BladDanych, Polish message naming the parameter and its range) A < 1, k outside 0..A, F < 0.
void SprawdzParametryRozkladu(std::int64_t A, std::int64_t F, std::int64_t k);

/// Refuses (BladDanych) a market with A < 1 or a k_i outside 0..A, naming the bidder.
void SprawdzParametryRozkladu(const Rynek& rynek);

// Every computation below takes a market with any offers per bidder; the forms with A, F, k are the
// market of F bidders with k offers each, checked first with the message for F.

/// P(collisions = i) for i = 0 .. R, R the sum over pairs of min(k_i, k_j); [1] when at most one bidder
/// makes offers. BladDanych for an invalid market and beyond `limit`.
std::vector<long double> LiczRozkladKolizji(const Rynek& rynek, const LimitRozkladu& limit = {});
/// P(competitive areas = i) for i = 0 .. min(A, floor(S/2)), S the sum of all k_i; [1] when at most one
/// bidder makes offers. BladDanych for an invalid market and beyond `limit`.
std::vector<long double> LiczRozkladObszarowKonkurencyjnych(const Rynek& rynek,
                                                            const LimitRozkladu& limit = {});
RozkladDokladny LiczRozklad(const Rynek& rynek, const LimitRozkladu& limit = {});
/// E[collisions] = sum over pairs of k_i k_j / A.
long double DokladnaSredniaKolizji(const Rynek& rynek);
/// Var[collisions] = sum over pairs of k_i k_j (A - k_i)(A - k_j) / (A^2 (A - 1)); 0 for A = 1.
long double DokladnaWariancjaKolizji(const Rynek& rynek);

/// P(collisions = i) for i = 0 .. C(F,2)*k; [1] when F <= 1 or k = 0. Throws BladDanych for invalid
/// parameters and when the computation would exceed `limit`.
std::vector<long double> LiczRozkladKolizji(std::int64_t A, std::int64_t F, std::int64_t k,
                                            const LimitRozkladu& limit = {});

/// P(competitive areas = i) for i = 0 .. min(A, floor(F*k/2)); [1] when F <= 1 or k = 0. Throws
/// BladDanych for invalid parameters and when the computation would exceed `limit`.
std::vector<long double> LiczRozkladObszarowKonkurencyjnych(std::int64_t A, std::int64_t F, std::int64_t k,
                                                            const LimitRozkladu& limit = {});

/// Both distributions.
RozkladDokladny LiczRozklad(std::int64_t A, std::int64_t F, std::int64_t k, const LimitRozkladu& limit = {});

/// E[collisions] = C(F,2) * k^2 / A.
long double DokladnaSredniaKolizji(std::int64_t A, std::int64_t F, std::int64_t k);
/// Var[collisions] = C(F,2) * k^2 (A-k)^2 / (A^2 ); 0 for A = 1. The overlaps of different pairs
/// of bidders are uncorrelated, so the variance is C(F,2) times the hypergeometric variance.
long double DokladnaWariancjaKolizji(std::int64_t A, std::int64_t F, std::int64_t k);
/// E[competitive areas] = A (1 - (1-p)^F - F p (1-p)^(F-1)), p = k/A.
long double DokladnaSredniaObszarow(std::int64_t A, std::int64_t F, std::int64_t k);
/// Var[competitive areas] from the joint law of two areas: A m (1-m) + A (A-1) (P(both competitive) - m^2),
/// m the probability that one area is competitive.
long double DokladnaWariancjaObszarow(std::int64_t A, std::int64_t F, std::int64_t k);

/// Mean of a distribution given as P(X = i), i = 0, 1, ...
long double SredniaRozkladu(const std::vector<long double>& rozklad);
/// Variance of a distribution given as P(X = i), i = 0, 1, ...
long double WariancjaRozkladu(const std::vector<long double>& rozklad);

/// P(X <= prog) for a distribution given as P(X = i): 0 for prog < 0, the sum from 0 up, at most 1.
long double PrawdopodobienstwoOgona(const std::vector<long double>& rozklad, std::int64_t prog);

/// The two lower-tail probabilities of the market-allocation test.
struct WynikTestuPodzialu {
    long double PKolizji;  ///< P(collisions <= t)
    long double PObszarow; ///< P(competitive areas <= c)
};

/// Exact P(collisions <= t) and P(competitive areas <= c) under independent bidding: 0 for a negative
/// threshold. Both counts only grow as bidders are added, so the programmes drop every state already past
/// its threshold and keep only the result entries 0 .. t (0 .. c). The budget `limit` applies to this
/// smaller computation, which answers small thresholds far beyond the reach of the whole distributions
/// (e.g. t = c = 0 for A = 1000, F = 100, k = 5 takes one state per bidder); beyond it, BladDanych.
WynikTestuPodzialu TestPodzialuRynku(const Rynek& rynek, std::int64_t t, std::int64_t c,
                                     const LimitRozkladu& limit = {});
WynikTestuPodzialu TestPodzialuRynku(std::int64_t A, std::int64_t F, std::int64_t k, std::int64_t t,
                                     std::int64_t c, const LimitRozkladu& limit = {});

} // namespace zmowy
