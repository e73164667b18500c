#pragma once
// One stage of a long run of several, as a progress dialog tells it (see TekstPostepuEtapu).

#include <string>

namespace zmowy {

/// One stage of a long run as its progress tells it.
struct EtapPostepu {
    int Numer = 1;
    /// The stages of the whole run; 0 while not yet known.
    int Etapow = 0;
    /// The stage's own count: "Losowanie ważone: 2000 z 100000."
    std::string Opis;
    /// The share of this stage done, 0 .. 1.
    double Udzial = 0.0;
};

} // namespace zmowy
