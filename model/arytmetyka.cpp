#include "model/arytmetyka.hpp"

#include <cmath>

namespace zmowy {

long double Podziel(long double a, long double b) {
    if (std::isnan(a) || std::isnan(b) || (b == 0.0L && a == 0.0L) || (std::isinf(a) && std::isinf(b)))
        throw BladArytmetyki(kInvalidOperation);
    if (b == 0.0L)
        throw BladArytmetyki(kDivisionByZero);
    return a / b;
}

double DoDouble(long double x) {
    const double d = static_cast<double>(x);
    if (std::isinf(d) && !std::isinf(x))
        throw BladArytmetyki(kOverflow);
    return d;
}

long double Potega(long double base, std::int64_t exponent) {
    if (exponent == 0) {
        if (base == 0.0L)
            throw BladArytmetyki(kInvalidArgument);
        return 1.0L;
    }
    if (base == 0.0L && exponent > 0)
        return 0.0L;
    if (std::isinf(base))
        throw BladArytmetyki(kOverflow);
    // Right to left: the running result takes the squares of the base for the set bits of the
    // exponent, lowest first; no square is formed beyond the highest bit, so a value that cannot
    // overflow the result never overflows on the way.
    std::uint64_t n =
        exponent < 0 ? 0 - static_cast<std::uint64_t>(exponent) : static_cast<std::uint64_t>(exponent);
    long double wynik = 1.0L;
    while (n > 0) {
        while ((n & 1u) == 0) {
            n >>= 1;
            base = base * base;
            if (std::isinf(base))
                throw BladArytmetyki(kOverflow);
        }
        n -= 1;
        wynik = wynik * base;
        if (std::isinf(wynik))
            throw BladArytmetyki(kOverflow);
    }
    if (exponent < 0)
        return Podziel(1.0L, wynik);
    return wynik;
}

std::int64_t ZaokraglijDoParzystej(long double x) {
    // The default rounding mode is to nearest with ties to even.
    return static_cast<std::int64_t>(std::nearbyint(x));
}

} // namespace zmowy
