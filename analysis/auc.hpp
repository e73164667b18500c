#pragma once
// The area under the ROC curve of a score against binary labels, with ties counted by midranks, and its
// 95 % interval by DeLong's method: the one detection figure every screen, score and classifier reports.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zmowy {

/// The AUC with its interval and the counts it came from; NaN everywhere when either class is empty.
struct WynikAuc {
    double Auc = 0;
    double Dolna = 0; ///< DeLong's 95 % interval, AUC -/+ 1.96 standard errors, clipped to [0, 1]
    double Gorna = 0;
    double BladStandardowy = 0;      ///< DeLong's standard error (0 when it cannot be estimated)
    std::size_t LiczbaDodatnich = 0; ///< rows with label 1 and a score that is not NaN
    std::size_t LiczbaUjemnych = 0;  ///< rows with label 0 and a score that is not NaN
};

/// ROC AUC of `wyniki` (higher = more suspicious) for `etykiety` (0 or 1, any other value is an error):
/// the share of (positive, negative) pairs in which the positive scores higher, a tie counting one half,
/// computed by midranks in O(n log n). Rows whose score is NaN are left out (a screen undefined for that
/// tender). NaN when no positive or no negative remains. Throws std::invalid_argument when the lengths
/// differ.
double LiczAuc(const std::vector<double>& wyniki, const std::vector<std::uint8_t>& etykiety);

/// The AUC as LiczAuc, with DeLong, DeLong and Clarke-Pearson's (1988) variance from the structural
/// components (midranks within each class and over both), and the counts. The standard error needs at
/// least two rows of each class; with fewer the interval is [0, 1].
WynikAuc LiczAucZPrzedzialem(const std::vector<double>& wyniki, const std::vector<std::uint8_t>& etykiety);

/// Midranks (1-based) of `x`: tied values share the mean of the ranks they occupy.
std::vector<double> LiczRangiSrednie(const std::vector<double>& x);

} // namespace zmowy
