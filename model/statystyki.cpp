#include "model/statystyki.hpp"

#include "model/arytmetyka.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zmowy {

namespace {

/// The R of the sums: LiczbaKolizji rounded, halves to even.
std::int64_t GornaGranicaKolizji(const ModelZmowy& m) {
    return ZaokraglijDoParzystej(m.LiczbaKolizji);
}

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

long double Srednia(double suma, const ModelZmowy& m) {
    return Podziel(suma, static_cast<long double>(m.LiczbaPowtorzen));
}

} // namespace

long double LiczWartoscOczekiwanaKolizji(const ModelZmowy& m) {
    return Srednia(Suma(m.Kolizje, GornaGranicaKolizji(m), 1), m);
}
long double LiczWartoscOczekiwanaObszarow(const ModelZmowy& m) {
    return Srednia(Suma(m.ObszaryKonkurencyjne, m.LiczbaOfert, 1), m);
}
long double LiczDrugiMomentKolizji(const ModelZmowy& m) {
    return Srednia(Suma(m.Kolizje, GornaGranicaKolizji(m), 2), m);
}
long double LiczDrugiMomentObszarow(const ModelZmowy& m) {
    return Srednia(Suma(m.ObszaryKonkurencyjne, m.LiczbaOfert, 2), m);
}

void LiczSrednieIWariancje(ModelZmowy& m) {
    m.SredniaKolizji = DoDouble(LiczWartoscOczekiwanaKolizji(m));
    m.SredniaObszarow = DoDouble(LiczWartoscOczekiwanaObszarow(m));
    const long double sk = m.SredniaKolizji;
    m.WariancjaKolizji = DoDouble(LiczDrugiMomentKolizji(m) - sk * sk);
    const long double so = m.SredniaObszarow;
    m.WariancjaObszarow = DoDouble(LiczDrugiMomentObszarow(m) - so * so);
}

namespace {

constexpr long double kZ = 1.645L;

long double PolowaPrzedzialu(double wariancja, const ModelZmowy& m) {
    const long double iloraz = Podziel(wariancja, static_cast<long double>(m.LiczbaPowtorzen));
    if (iloraz < 0.0L)
        throw BladArytmetyki(kInvalidOperation);
    return kZ * std::sqrt(iloraz);
}

} // namespace

void LiczPrzedzialy(ModelZmowy& m) {
    long double h = PolowaPrzedzialu(m.WariancjaKolizji, m);
    m.LKonKol = DoDouble(m.SredniaKolizji - h);
    m.PKonKol = DoDouble(m.SredniaKolizji + h);
    h = PolowaPrzedzialu(m.WariancjaObszarow, m);
    m.LKonObs = DoDouble(m.SredniaObszarow - h);
    m.PKonObs = DoDouble(m.SredniaObszarow + h);
}

} // namespace zmowy
