#pragma once
// Stored parameters and a batch made ready the way the OK handler makes it ready, for the model's tests.

#include "model/model_zmowy.hpp"
#include "model/symulacja.hpp"

#include <cstdint>

namespace zmowy::testy {

/// A, F, k as a confirmation stores them, with LiczbaKolizji = C(F, 2) * k.
inline ModelZmowy Dane(std::int64_t A, std::int64_t F, std::int64_t k) {
    ModelZmowy m;
    m.LiczbaOfert = A;
    m.LiczbaFirm = F;
    m.OfertNaFirme = k;
    m.LiczbaKolizji = LiczMaksymalnaLiczbeKolizji(F, k);
    return m;
}

/// The stored A, F, k as a market.
inline Rynek RynekZ(const ModelZmowy& m) {
    return Rynek(m.LiczbaOfert, m.LiczbaFirm, m.OfertNaFirme);
}

/// A batch over the stored market into the stored tallies, as the OK handler makes it.
inline Partia PartiaZ(ModelZmowy& m) {
    return Partia(RynekZ(m), m.Kolizje, m.ObszaryKonkurencyjne);
}

/// Zeroed tallies for counts 0..R and N stored, after the parameters were checked for drawing.
inline void PrzygotujPartie(ModelZmowy& m, std::int64_t N) {
    const auto R = LiczbaKolumnKolizji(m);
    CzyscKolizje(m, R);
    CzyscObszaryKonkurencyjne(m, R);
    m.LiczbaPowtorzen = N;
    SprawdzParametryLosowania(RynekZ(m));
}

/// A whole batch of N trials from `g`.
inline void UruchomPartie(ModelZmowy& m, Generator& g, std::int64_t N) {
    PrzygotujPartie(m, N);
    PartiaZ(m).Wykonaj(g, N);
}

} // namespace zmowy::testy
