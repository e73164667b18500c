#pragma once
// The fields of the collusion model and its exact quantities.

#include <cstdint>
#include <vector>

namespace zmowy {

/// Every number the window holds: the parameters, the exact results, the trial count, the tallies and
/// the statistics. All zero until a confirmation or a batch writes them.
struct ModelZmowy {
    std::int64_t LiczbaOfert = 0;     ///< A, the number of areas of activity
    std::int64_t LiczbaFirm = 0;      ///< F, the number of bidders
    std::int64_t OfertNaFirme = 0;    ///< k, the distinct areas each bidder bids in
    std::int64_t LiczbaPowtorzen = 0; ///< N, the trials of the last batch

    double Omega = 0.0;                         ///< number of elementary events, C(A, k)^F
    double ZdarzenNaZero = 0.0;                 ///< number of collision-free events
    double LiczbaKolizji = 0.0;                 ///< largest number of collisions in one trial, C(F, 2) * k
    double LiczbaObszarowKonkurencyjnych = 0.0; ///< F * k / 2

    /// Entry i: trials of the last batch with exactly i collisions (indices 0 to R).
    std::vector<std::int32_t> Kolizje;
    /// Entry i: trials of the last batch with exactly i competitive areas.
    std::vector<std::int32_t> ObszaryKonkurencyjne;

    double SredniaKolizji = 0.0;
    double SredniaObszarow = 0.0;
    double WariancjaKolizji = 0.0;
    double WariancjaObszarow = 0.0;
    double LKonKol = 0.0;
    double PKonKol = 0.0;
    double LKonObs = 0.0;
    double PKonObs = 0.0;
};

/// The largest R (collision counts 0..R, one grid column each) a batch accepts.
inline constexpr std::int64_t kMaksLiczbaKolizjiPartii = 10'000'000;
/// The largest number of areas a batch draws from.
inline constexpr std::int64_t kMaksLiczbaObszarowPartii = 10'000'000;

/// Number of elementary events C(A, k)^F: the power in extended precision, rounded to a double.
/// Raises "Invalid argument" for 0^0 and overflow beyond the double range.
double UstalMocOmegi(const ModelZmowy& m);

/// Number of ways to give the F bidders pairwise disjoint sets of k areas: the product of C(A - j*k, k),
/// j = F-1 down to 0, each partial product rounded to a double; 0 when F*k > A, 1 when k = 0.
double UstalLiczbeZdarzenNiewytapieniaKolizji(const ModelZmowy& m);

/// C(F, 2) * k, formed without wrapping and rounded to the nearest double.
double LiczMaksymalnaLiczbeKolizji(std::int64_t F, std::int64_t k);

/// F * k / 2 (a whole number or a half).
double LiczMaksymalnaLiczbeObszarow(std::int64_t F, std::int64_t k);

/// The probability of no collision, ZdarzenNaZero / Omega formed in extended precision and rounded.
double LiczPrawdopodobienstwoBrakuKolizji(const ModelZmowy& m);

} // namespace zmowy
