#include "analysis/monte_carlo.hpp"

#include <boost/math/special_functions/beta.hpp>

#include <algorithm>

namespace zmowy {

void PrzedzialClopperaPearsona(std::int64_t b, std::int64_t N, double& dolna, double& gorna) {
    const auto bd = static_cast<double>(b), Nd = static_cast<double>(N);
    dolna = b == 0 ? 0.0 : boost::math::ibeta_inv(bd, Nd - bd + 1, 0.025);
    gorna = b == N ? 1.0 : boost::math::ibeta_inv(bd + 1, Nd - bd, 0.975);
}

PWartoscMonteCarlo PWartosc(std::int64_t b, std::int64_t N) {
    PWartoscMonteCarlo w;
    w.b = b;
    w.N = N;
    // Both counts are below 2^31, so the quotient is formed once from exact operands.
    w.p = static_cast<double>(static_cast<long double>(b + 1) / static_cast<long double>(N + 1));
    PrzedzialClopperaPearsona(b, N, w.Dolna, w.Gorna);
    return w;
}

std::int64_t NastepnyPrzeglad(std::int64_t n, std::int64_t N) {
    std::int64_t nastepny = kPierwszyPrzeglad;
    while (nastepny <= n)
        nastepny *= 2;
    return std::min(nastepny, N);
}

bool Rozstrzygniety(std::int64_t b, std::int64_t n, double prog) {
    const auto bd = static_cast<double>(b), nd = static_cast<double>(n);
    const double pol = kPoziomPrzegladu / 2;
    const double p = static_cast<double>(static_cast<long double>(b + 1) / static_cast<long double>(n + 1));
    if (p < prog) {
        const double gorna = b == n ? 1.0 : boost::math::ibeta_inv(bd + 1, nd - bd, 1 - pol);
        return gorna < prog;
    }
    const double dolna = b == 0 ? 0.0 : boost::math::ibeta_inv(bd, nd - bd + 1, pol);
    return dolna > prog;
}

const char* NazwaPowoduKonca(PowodKonca powod) {
    switch (powod) {
    case PowodKonca::Rozstrzygniete:
        return "decided";
    case PowodKonca::Budzet:
        return "budget";
    case PowodKonca::Przerwane:
        return "stopped";
    case PowodKonca::Zamowione:
        break;
    }
    return "requested";
}

} // namespace zmowy
