#pragma once
// A batch made ready the way the OK handler makes it ready, for the model's tests: the stored
// parameters, the largest collision count and the tallies, as plain values.

#include "model/model_zmowy.hpp"
#include "model/rynek.hpp"
#include "model/symulacja.hpp"

#include <cstdint>
#include <vector>

namespace zmowy::testy {

/// What a batch reads and writes, under the names the window gives them.
struct DanePartii {
    std::int64_t LiczbaOfert = 0;
    std::int64_t LiczbaFirm = 0;
    std::int64_t OfertNaFirme = 0;
    std::int64_t LiczbaPowtorzen = 0;
    double LiczbaKolizji = 0.0;
    std::vector<std::int32_t> Kolizje;
    std::vector<std::int32_t> ObszaryKonkurencyjne;
};

/// A, F, k as a confirmation stores them, with LiczbaKolizji = C(F, 2) * k.
inline DanePartii Dane(std::int64_t A, std::int64_t F, std::int64_t k) {
    DanePartii m;
    m.LiczbaOfert = A;
    m.LiczbaFirm = F;
    m.OfertNaFirme = k;
    m.LiczbaKolizji = LiczMaksymalnaLiczbeKolizji(F, k);
    return m;
}

/// The stored A, F, k as a market.
inline Rynek RynekZ(const DanePartii& m) {
    return Rynek(m.LiczbaOfert, m.LiczbaFirm, m.OfertNaFirme);
}

/// A batch over the stored market into the stored tallies, as the OK handler makes it.
inline Partia PartiaZ(DanePartii& m) {
    return Partia(RynekZ(m), m.Kolizje, m.ObszaryKonkurencyjne);
}

/// Zeroed tallies for counts 0..R and N stored, after the parameters were checked for drawing.
inline void PrzygotujPartie(DanePartii& m, std::int64_t N) {
    const auto R = LiczbaKolumnKolizji(m.LiczbaKolizji);
    CzyscKolizje(m.Kolizje, R);
    CzyscObszaryKonkurencyjne(m.ObszaryKonkurencyjne, R);
    m.LiczbaPowtorzen = N;
    SprawdzParametryLosowania(RynekZ(m));
}

/// A whole batch of N trials from `g`.
inline void UruchomPartie(DanePartii& m, Generator& g, std::int64_t N) {
    PrzygotujPartie(m, N);
    PartiaZ(m).Wykonaj(g, N);
}

} // namespace zmowy::testy
