#pragma once
// Pairs of bidders: the areas each pair shares, the hypergeometric lower tail of that number under
// independent bidding, and the Benjamini-Hochberg adjustment over all pairs.

#include <cstdint>
#include <vector>

namespace zmowy {

/// P(s <= x) for s ~ Hypergeometric(population A, K marked, n drawn): the chance that two bidders with K
/// and n offers, choosing independently among A areas, share at most x areas. 0 below the support, 1 at
/// or above its top. Requires 0 <= K, n <= A.
///
/// The term at the anchor (x, or x + 1 when x lies above the mode and the upper tail is summed instead) is
/// a product of single-step ratios of its three binomials, carried with a separate binary exponent so
/// that no intermediate value overflows or underflows; the other terms follow from the exact ratio of
/// consecutive terms, summed from the anchor away from the mode (each term smaller than the last, since
/// the law is log-concave). Relative error about 3n units of the extended type's last place.
long double OgonHipergeometryczny(std::int64_t A, std::int64_t K, std::int64_t n, std::int64_t x);

/// P(s >= x) for the same law: the chance that the two bidders share at least x areas, the tail of a
/// pair that meets too often. 1 at or below the bottom of the support, 0 above its top. Summed from x
/// upwards when x lies above the mode (each term smaller than the last), 1 - P(s <= x - 1) below it, with
/// the same precision as OgonHipergeometryczny.
long double OgonHipergeometrycznyGorny(std::int64_t A, std::int64_t K, std::int64_t n, std::int64_t x);

/// E s = K n / A, the expected shared areas of a pair, in extended precision.
inline long double OczekiwaneWspolne(std::int64_t K, std::int64_t n, std::int64_t A) {
    return static_cast<long double>(K) * static_cast<long double>(n) / static_cast<long double>(A);
}

/// Benjamini-Hochberg adjusted values, in the order of `p`: with p sorted ascending p_(1) <= ... <= p_(m),
/// q_(i) = min over j >= i of min(1, m p_(j) / j). Ties share the adjusted value.
std::vector<long double> PoprawkaBH(const std::vector<long double>& p);

/// One pair of bidders, a < b their indices in the table.
struct Para {
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::uint32_t Wspolne = 0; ///< s, the areas both bid in
    double PDolny = 1;         ///< P(s <= observed), rounded once from the extended sum
    double QDolny = 1;         ///< its Benjamini-Hochberg adjustment over all pairs
    /// The lower tail under the fixed-margins null, (b + 1) / (N + 1) of its samples, and its adjustment;
    /// 1 when that null did not run.
    double PDolnyStaly = 1;
    double QDolnyStaly = 1;
    /// The upper tail P(s >= observed), meeting too often, and its adjustment over all pairs.
    double PGorny = 1;
    double QGorny = 1;
    /// The upper tail under the fixed-margins null, (b + 1) / (N + 1) of its samples with s at least the
    /// observed value, and its adjustment; 1 when that null did not run.
    double PGornyStaly = 1;
    double QGornyStaly = 1;
};

/// Pairs above this many are not tabled (12,497,500 is every pair of 5,000 bidders, 80 bytes each).
inline constexpr std::uint64_t kMaksLiczbaPar = 12'497'500;

/// Every pair i < j of the bidders with their areas (`obszary[i]`: ascending distinct area indices below A),
/// sorted by the lower tail, then by a and b. Costs one step per pair plus one per collision, with the
/// lower and upper tails computed once for each distinct (k_i, k_j, s).
std::vector<Para> LiczPary(const std::vector<std::vector<std::uint32_t>>& obszary, std::int64_t A);

} // namespace zmowy
