#pragma once
// Exact distributions of the number of collisions and of the number of competitive areas in one trial,
// their exact moments, and the lower-tail test for market allocation.
//
// Model: A areas, F bidders, each bidder's k areas a uniform k-subset, the bidders independent.
//
// Both distributions come from a dynamic programme over the bidders, one bidder added per step; a new
// bidder's k areas split over the groups of areas by the multivariate hypergeometric law.
//  - Competitive areas: the state is (areas with 0, 1, 2 or more bidders), a dense table of
//    (a1, a>=2) of size (min(A, F*k) + 1) * (min(A, floor(F*k/2)) + 1).
//  - Collisions: the state is the whole histogram of occupancy levels (how many areas have 1, 2, ...
//    bidders), packed into machine words and kept in a hash table; the collision count is a function
//    of the histogram. The last bidder is added straight into the result, so the largest stored layer
//    is the one after F - 1 bidders.
// Probabilities are long double; a state whose probability underflows to zero is dropped.
//
// Limits (LimitRozkladu, defaults below): at most 1,000,000 live states in one layer of the programme
// and at most 256 MiB for the state tables of the two live layers (a collision state takes 8 (W + 2)
// bytes in a table kept at most half full, W the words of its key: one word while the levels' fields
// fit in 64 bits, as for every case with F <= 10 and A <= 60; the competitive-area table takes 16 bytes
// per cell); the same state bound on the length of a result vector and on the binomial table; and at
// most 80,000,000 elementary steps (one per transition and one per occupancy level read), which is a few
// seconds of work. Every case with A <= 60, F <= 10, k <= 5 lies far within them (at most about 25,000
// states and 5.5 million steps). Beyond a limit the computation stops with BladDanych; there is never an
// approximate answer in place of the exact one.

#include "model/rynek.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zmowy {

/// The budget of an exact computation.
struct LimitRozkladu {
    /// Live states of one layer of the programme; also the longest result vector and binomial table.
    std::size_t MaksStanow = 1'000'000;
    /// Bytes for the state tables of the two live layers.
    std::size_t MaksPamieci = std::size_t{256} << 20;
    /// Elementary steps of the whole computation.
    std::uint64_t MaksKrokow = 80'000'000;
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
