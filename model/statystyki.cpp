#include "model/statystyki.hpp"

#include "model/arytmetyka.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zmowy {

namespace {

/// Sum over i = 1..gorna (and within the tally) of i^potega * tally[i]: each term exact in 128 bits and
/// converted to extended, the addition in extended, the sum stored back as a double after every term.
double Suma(const std::vector<std::int32_t>& tally, std::int64_t gorna, int potega) {
    double Pom = 0.0;
    const std::int64_t koniec = std::min<std::int64_t>(gorna, static_cast<std::int64_t>(tally.size()) - 1);
    for (std::int64_t i = 1; i <= koniec; ++i) {
        const std::int32_t t = tally[static_cast<std::size_t>(i)];
        if (t == 0)
            continue; // adds exactly zero
        auto wyraz = static_cast<unsigned __int128>(i) * static_cast<unsigned __int128>(t);
        if (potega == 2)
            wyraz *= static_cast<unsigned __int128>(i);
        Pom = static_cast<double>(static_cast<long double>(Pom) + static_cast<long double>(wyraz));
    }
    return Pom;
}

long double Srednia(double suma, const TaliePartii& t) {
    return Podziel(suma, static_cast<long double>(t.N));
}

} // namespace

long double LiczWartoscOczekiwanaKolizji(const TaliePartii& t) {
    return Srednia(Suma(t.Kolizje, t.R, 1), t);
}
long double LiczWartoscOczekiwanaObszarow(const TaliePartii& t) {
    return Srednia(Suma(t.ObszaryKonkurencyjne, t.A, 1), t);
}
long double LiczDrugiMomentKolizji(const TaliePartii& t) {
    return Srednia(Suma(t.Kolizje, t.R, 2), t);
}
long double LiczDrugiMomentObszarow(const TaliePartii& t) {
    return Srednia(Suma(t.ObszaryKonkurencyjne, t.A, 2), t);
}

double LiczWariancje(long double drugiMoment, double srednia) {
    const long double s = srednia;
    return DoDouble(drugiMoment - s * s);
}

long double LiczPolowePrzedzialu(double wariancja, std::int64_t N) {
    constexpr long double kZ = 1.645L;
    const long double iloraz = Podziel(wariancja, static_cast<long double>(N));
    if (iloraz < 0.0L)
        throw BladArytmetyki(kInvalidOperation);
    return kZ * std::sqrt(iloraz);
}

} // namespace zmowy
