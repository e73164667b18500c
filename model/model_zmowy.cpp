#include "model/model_zmowy.hpp"

#include "model/arytmetyka.hpp"
#include "model/rynek.hpp"
#include "model/symbol_newtona.hpp"

namespace zmowy {

double UstalMocOmegi(std::int64_t A, std::int64_t F, std::int64_t k) {
    const long double c = SymbolNewtonaExt(A, k);
    return DoDouble(Potega(c, F));
}

double UstalLiczbeZdarzenNiewytapieniaKolizji(std::int64_t A, std::int64_t F, std::int64_t k) {
    if (F * k > A) // 32-bit values, so the product is exact
        return 0.0;
    if (k == 0) // every bidder takes the empty set: one event, and no loop that would never advance
        return 1.0;
    double Rob = 1.0;
    for (std::int64_t n = A - (F - 1) * k; n <= A; n += k)
        Rob = DoDouble(static_cast<long double>(Rob) * SymbolNewtonaExt(n, k));
    return Rob;
}

double LiczMaksymalnaLiczbeKolizji(std::int64_t F, std::int64_t k) {
    return static_cast<double>(Rynek(0, F, k).NajwiecejKolizji());
}

double LiczMaksymalnaLiczbeObszarow(std::int64_t F, std::int64_t k) {
    return static_cast<double>(static_cast<long double>(F * k) / 2.0L);
}

double LiczPrawdopodobienstwoBrakuKolizji(double ZdarzenNaZero, double Omega) {
    return DoDouble(Podziel(ZdarzenNaZero, Omega));
}

} // namespace zmowy
