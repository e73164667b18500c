#pragma once
// The main window's fields: what a confirmation and a batch store, and what the window shows from.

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

} // namespace zmowy
