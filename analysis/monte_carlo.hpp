#pragma once
// A Monte Carlo p-value and the exact binomial interval beside it.

#include <cstdint>

namespace zmowy {

/// b of N simulated counts were at most the observed one.
struct PWartoscMonteCarlo {
    std::int64_t b = 0;
    std::int64_t N = 0;
    double p = 1;     ///< (b + 1) / (N + 1): never zero, as a permutation p-value should not be
    double Dolna = 0; ///< Clopper-Pearson 95 % interval for b / N
    double Gorna = 1;
};

/// The Clopper-Pearson (exact binomial) 95 % interval for b / N: [Beta^-1(0.025; b, N - b + 1),
/// Beta^-1(0.975; b + 1, N - b)], 0 when b = 0 and 1 when b = N. Requires 0 <= b <= N, N >= 1.
void PrzedzialClopperaPearsona(std::int64_t b, std::int64_t N, double& dolna, double& gorna);

/// The p-value and its interval for b of N trials (N >= 1).
PWartoscMonteCarlo PWartosc(std::int64_t b, std::int64_t N);

} // namespace zmowy
