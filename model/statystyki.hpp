#pragma once
// Means, variances and interval half-widths of a batch, from its tallies.

#include <cstdint>
#include <vector>

namespace zmowy {

/// A batch's tallies as the statistics read them.
struct TaliePartii {
    const std::vector<std::int32_t>& Kolizje;              ///< entry i: trials with i collisions
    const std::vector<std::int32_t>& ObszaryKonkurencyjne; ///< entry i: trials with i competitive areas
    std::int64_t R; ///< the collision sums run over 1..R (within the tally)
    std::int64_t A; ///< the competitive-area sums run over 1..A (within the tally)
    std::int64_t N; ///< trials
};

/// (sum over i = 1..R of i * Kolizje[i]) / N; each product formed without wrapping, the running sum kept
/// as a double, the quotient in extended precision. N = 0 raises the invalid-operation error.
long double LiczWartoscOczekiwanaKolizji(const TaliePartii& t);
/// (sum over i = 1..A of i * ObszaryKonkurencyjne[i]) / N.
long double LiczWartoscOczekiwanaObszarow(const TaliePartii& t);
/// (sum over i = 1..R of i * i * Kolizje[i]) / N.
long double LiczDrugiMomentKolizji(const TaliePartii& t);
/// (sum over i = 1..A of i * i * ObszaryKonkurencyjne[i]) / N.
long double LiczDrugiMomentObszarow(const TaliePartii& t);

/// The variance from the second moment and the mean as the window stores it (a double), in extended
/// precision and rounded to a double.
double LiczWariancje(long double drugiMoment, double srednia);

/// 1.645 * sqrt(variance / N), the half-width of the interval around a mean; a negative quotient (a
/// negative N) raises the invalid-operation error, N = 0 likewise.
long double LiczPolowePrzedzialu(double wariancja, std::int64_t N);

} // namespace zmowy
