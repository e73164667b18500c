#pragma once
// An importance-sampling estimate of the lower tails P(collisions <= t) and P(competitive areas <= c),
// for tails too small for plain trials and beyond the exact engine's budget.
//
// The bidders are placed one after another. Placing a bidder into a state whose area a holds n_a
// bidders adds D(n_a) to the statistic for each area it chooses: D(n) = n for collisions, D(n) = [n = 1]
// for competitive areas. The proposal tilts each choice by a factor x(n) per chosen area, so a bidder's
// k-subset S is drawn with probability prod_{a in S} x(n_a) / Z, Z the elementary symmetric polynomial
// of the x over all areas. For collisions x(n) = 2^(-s n) (theta = s ln 2). For competitive areas a tilt
// of the bidder's own addition alone, x(1) = 2^(-s), treats an empty area as free although the single
// area it leaves will likely turn competitive later; so the tilt looks ahead: with m_i the chance that
// all bidders after bidder i miss a given area, an empty area costs x(0) = w_i^(3/2),
// w_i = m_i + (1 - m_i) 2^(-s) (what a single area is expected to cost at the end), a single area
// x(1) = 2^(-s) / x(0), a competitive one 1. Early bidders are thus drawn into the competitive areas,
// the last one only away from the single ones. Any x > 0 per level and bidder keeps the ratio exact;
// the costs are kept on the grid of 1/64 powers of two. Areas of one occupancy level are exchangeable, so
// only the histogram of levels matters: Z is a small programme over the levels, the split of k over the
// levels is drawn backwards from it, and the chosen areas of a level move up one level. Each draw is
// weighted by its exact likelihood ratio prod_i Z_i / (C(A, k_i) prod x), and the estimate is the mean
// of weight * [statistic <= threshold] over the draws.
//
// Everything that decides a draw or a weight is formed from +, -, *, / and square roots of long doubles
// and from the 64-bit Mersenne Twister's outputs, so that the same seed gives the same bits with every
// standard library; only theta, reported beside the estimate, is s times ln 2.

#include "model/rynek.hpp"

#include <cstdint>
#include <functional>
#include <optional>

namespace zmowy {

/// The statistic whose lower tail is estimated.
enum class StatystykaOgona { Kolizje, ObszaryKonkurencyjne };

/// Told of the main draws done out of all; returning false stops after them. The pilot that picks the
/// tilt asks with 0 done.
using PostepLosowaniaWazonego = std::function<bool(std::int64_t wykonane, std::int64_t wszystkie)>;

/// Settings a caller rarely changes (the tests and the benchmark do).
struct OpcjeLosowaniaWazonego {
    /// The tilt exponent s in 1/64 steps (theta = s ln 2 = krok / 64 * ln 2); empty: chosen by the pilot.
    std::optional<std::int32_t> Krok;
    /// Place the bidders with the most offers first (the law of the counts does not depend on the order).
    bool NajwiekszeNajpierw = true;
    /// Competitive areas: how far the tilt looks at the bidders still to come, in 1/64 (0: only the
    /// bidder's own addition is tilted); clipped to 0 .. kMaksPrzewidywanie.
    std::optional<std::int32_t> Przewidywanie;
    /// A budget of elementary steps (one per product added into a level's sum, one per coefficient and
    /// per level of a bidder) for the pilot and the main draws together: once past it, the main draws
    /// stop after the one under way, but not before min(N, kNajmniejLosowanWBudzecie) of them, and the
    /// pilot, once past half of it, halves its draws at each further step (down to 16 and 32). Counted,
    /// not timed, so that the same seed stops at the same draw on every machine. Empty: no budget.
    std::optional<std::uint64_t> MaksKrokow;
};

/// The main draws a budget always leaves.
inline constexpr std::int64_t kNajmniejLosowanWBudzecie = 100;

/// The largest tilt step: s = 32, x(n) = 2^(-32 n).
inline constexpr std::int32_t kMaksKrokPochylenia = 32 * 64;
/// The look-ahead of the competitive areas' tilt, 3/2 in 1/64: of 1, 3/2 and 2 it gave the smallest
/// relative errors on equal and unequal markets, and 5/2 already much larger ones.
inline constexpr std::int32_t kPrzewidywanie = 96;
inline constexpr std::int32_t kMaksPrzewidywanie = 4 * 64;

struct SzacunekWazony {
    /// The estimate of P(statistic <= threshold); empty when no draw reached the tail.
    std::optional<long double> p;
    /// The standard error of the mean and the relative error se / p (0 and 0 without an estimate).
    long double BladStandardowy = 0;
    long double BladWzgledny = 0;
    /// p +- 1.96 se (the normal approximation), the lower end clipped at 0.
    long double Dolna = 0, Gorna = 0;
    std::int64_t Losowania = 0; ///< main draws done
    std::int64_t Zamowione = 0; ///< main draws asked for
    std::int64_t Trafienia = 0; ///< draws with the statistic at most the threshold
    std::int64_t LosowaniaPilota = 0;
    std::int32_t Krok = 0; ///< the tilt step used
    double Theta = 0;      ///< Krok / 64 * ln 2
    bool Przerwane = false;
    /// The main draws stopped at the budget (OpcjeLosowaniaWazonego::MaksKrokow) before N.
    bool PozaBudzetem = false;
    std::uint64_t Kroki = 0; ///< elementary steps of the pilot and the main draws
};

/// The estimate of P(statistic <= prog) over a checked market (see SprawdzParametryRozkladu) from N
/// weighted draws, seeded from `ziarno`; unless opcje.Krok is given, a pilot of a few thousand draws
/// first picks the tilt. A negative threshold is never reached (no estimate). Throws BladDanych for N
/// outside 1 .. 2^31 - 1 or a market whose weights leave the extended range.
SzacunekWazony SzacujOgonWazony(const Rynek& rynek, StatystykaOgona statystyka, std::int64_t prog,
                                std::int64_t N, std::uint32_t ziarno,
                                const PostepLosowaniaWazonego& postep = {},
                                const OpcjeLosowaniaWazonego& opcje = {});

} // namespace zmowy
