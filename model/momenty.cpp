// The exact moments of the two counts, in closed form.

#include "model/rozklad.hpp"

#include "model/arytmetyka.hpp"

#include <cmath>
#include <limits>

namespace zmowy {

namespace {
/// x^n for n >= 0 and 0 <= x <= 1, with 0^0 = 1 as the sums below need it.
long double Pot(long double x, std::int64_t n) {
    return n == 0 ? 1.0L : Potega(x, n);
}
} // namespace

long double DokladnaSredniaKolizji(const Rynek& r) {
    SprawdzParametryRozkladu(r);
    // The sum over pairs of k_i k_j / A, by groups of equal offers: C(c, 2) k^2 within a group, c c' k k'
    // between two.
    const auto a = static_cast<long double>(r.LiczbaObszarow());
    long double s = 0.0L, dotad = 0.0L;
    for (const auto& g : r.Grupy()) {
        const auto f = static_cast<long double>(g.LiczbaFirm), kk = static_cast<long double>(g.OfertNaFirme);
        s += f * (f - 1.0L) / 2.0L * kk * kk + dotad * f * kk;
        dotad += f * kk;
    }
    return s / a;
}

long double DokladnaWariancjaKolizji(const Rynek& r) {
    SprawdzParametryRozkladu(r);
    const std::int64_t A = r.LiczbaObszarow();
    if (A == 1)
        return 0.0L;
    // The overlaps of different pairs are uncorrelated (given one bidder's areas, its overlap with each
    // other bidder has the same mean), so the variance is the sum of the pairs' hypergeometric variances
    // k_i k_j (A - k_i)(A - k_j) / (A^2 (A - 1)).
    const auto a = static_cast<long double>(A);
    long double s = 0.0L, dotad = 0.0L;
    for (const auto& g : r.Grupy()) {
        const auto f = static_cast<long double>(g.LiczbaFirm), kk = static_cast<long double>(g.OfertNaFirme);
        const long double reszta = static_cast<long double>(A - g.OfertNaFirme);
        const long double u = kk * reszta;
        s += f * (f - 1.0L) / 2.0L * kk * kk * reszta * reszta + dotad * f * u;
        dotad += f * u;
    }
    return s / (a * a * (a - 1.0L));
}

long double DokladnaSredniaKolizji(std::int64_t A, std::int64_t F, std::int64_t k) {
    SprawdzParametryRozkladu(A, F, k);
    return DokladnaSredniaKolizji(Rynek(A, F, k));
}

long double DokladnaWariancjaKolizji(std::int64_t A, std::int64_t F, std::int64_t k) {
    SprawdzParametryRozkladu(A, F, k);
    return DokladnaWariancjaKolizji(Rynek(A, F, k));
}

namespace {
/// P(Bin(n, y) >= c) for c = 1 or 2, without cancellation for a small n*y: there the tail is summed
/// term by term (the terms fall at least by the ratio 2/3, and the sum stops once a term no longer
/// changes it in extended precision); otherwise it is the complement of the first terms.
long double OgonDwumianu(std::int64_t n, long double y, int c) {
    if (n < c || !(y > 0.0L))
        return 0.0L;
    if (y >= 1.0L)
        return 1.0L;
    const long double L = std::log1p(-y);
    const auto nn = static_cast<long double>(n);
    if (c == 1)
        return -std::expm1(nn * L);
    if (nn * y > 1.0L) // the tail is above 1/4 here
        return 1.0L - std::exp(nn * L) - nn * y * std::exp((nn - 1.0L) * L);
    const long double iloraz = y / (1.0L - y);
    long double wyraz = nn * (nn - 1.0L) / 2.0L * y * y * std::exp((nn - 2.0L) * L);
    long double suma = 0.0L;
    for (std::int64_t j = 2; j <= n && wyraz > 0.0L; ++j) {
        const long double przed = suma;
        suma += wyraz;
        if (suma == przed)
            break;
        wyraz *= static_cast<long double>(n - j) / static_cast<long double>(j + 1) * iloraz;
    }
    return suma;
}

/// P(Bin(n, x) = c) for c = 0 or 1.
long double Punkt(std::int64_t n, long double x, int c) {
    if (n < c)
        return 0.0L;
    const auto nn = static_cast<long double>(n);
    const long double L = x >= 1.0L ? -std::numeric_limits<long double>::infinity() : std::log1p(-x);
    if (c == 0)
        return n == 0 ? 1.0L : std::exp(nn * L);
    return n == 1 ? x : nn * x * std::exp((nn - 1.0L) * L);
}

/// Two given areas and n bidders, each in the first area only with probability x, in the second only
/// with probability x, in neither otherwise (x small, n*x <= about 1): P(both areas get >= c bidders),
/// c = 1 or 2, as a sum of positive terms over the count i of the first area.
long double ObaCoNajmniej(std::int64_t n, long double x, int c) {
    if (n < 2 * c || !(x > 0.0L))
        return 0.0L;
    const long double y = x / (1.0L - x); // the second area, given i bidders in the first
    const auto nn = static_cast<long double>(n);
    const long double L = std::log1p(-x);
    long double b = c == 1 ? nn * x * std::exp((nn - 1.0L) * L)
                           : nn * (nn - 1.0L) / 2.0L * x * x * std::exp((nn - 2.0L) * L); // P(i = c)
    long double suma = 0.0L;
    for (std::int64_t i = c; i <= n - c && b > 0.0L; ++i) {
        const long double przed = suma;
        suma += b * OgonDwumianu(n - i, y, c);
        if (suma == przed && i > c + 1)
            break;
        b *= static_cast<long double>(n - i) / static_cast<long double>(i + 1) * y;
    }
    return suma;
}

/// m, the probability that one given area is competitive: P(Bin(F, k/A) >= 2).
long double KonkurencyjnyObszar(std::int64_t A, std::int64_t F, std::int64_t k) {
    return OgonDwumianu(F, static_cast<long double>(k) / static_cast<long double>(A), 2);
}
} // namespace

long double DokladnaSredniaObszarow(std::int64_t A, std::int64_t F, std::int64_t k) {
    SprawdzParametryRozkladu(A, F, k);
    if (F <= 1 || k == 0)
        return 0.0L;
    // A (1 - (1-p)^F - F p (1-p)^(F-1)), formed as A P(Bin(F, p) >= 2) so that small p loses nothing.
    return static_cast<long double>(A) * KonkurencyjnyObszar(A, F, k);
}

long double DokladnaWariancjaObszarow(std::int64_t A, std::int64_t F, std::int64_t k) {
    SprawdzParametryRozkladu(A, F, k);
    if (F <= 1 || k == 0 || k == A)
        return 0.0L; // no competitive area, or every area competitive
    // Y_a = [area a competitive], m = E[Y_a]; Var = A m (1-m) + A Cov(Y_a, Y_b), a != b.
    // One bidder and two given areas: in both (p11), in exactly the first (p10, as for the second), in
    // neither (p00); the bidders are independent.
    const auto a = static_cast<long double>(A), kk = static_cast<long double>(k),
               f = static_cast<long double>(F);
    const long double m = KonkurencyjnyObszar(A, F, k);
    const long double mian = a * (a - 1.0L);
    const long double p11 = kk * (kk - 1.0L) / mian;
    const long double p10 = kk * (a - kk) / mian;
    const long double p00 = (a - kk) * (a - kk - 1.0L) / mian;
    long double kow = 0.0L;
    if (f * kk / a > 1.0L) {
        // Cov = v - u^2, u = P(Y_a = 0) = (1-p)^(F-1) (1 + (F-1) p), v = P(Y_a = 0, Y_b = 0): nobody in
        // the two areas, one bidder in them (either or both), or one bidder only in the first and
        // another only in the second.
        const long double p = kk / a;
        const long double u = Pot(1.0L - p, F - 1) * (1.0L + (f - 1.0L) * p);
        const long double v = Pot(p00, F) + f * (2.0L * p10 + p11) * Pot(p00, F - 1) +
                              f * (f - 1.0L) * p10 * p10 * Pot(p00, F - 2);
        kow = v - u * u;
        // m (1 - m) = u (1 - u), taken from u: when nearly every area is competitive, 1 - m would keep only
        // the digits of m's rounding (m within 10^-12 of 1 leaves about seven).
        return a * u * (1.0L - u) + mian * kow;
    } else {
        // Small F*k/A, where v and u^2 nearly cancel: P(Y_a = 1, Y_b = 1) by the number s of bidders in
        // both areas (s >= 2 suffices; s = 1 needs one more bidder in each; s = 0 two more in each).
        const long double x = p10 / (1.0L - p11); // one area only, for a bidder not in both
        const long double obie = OgonDwumianu(F, p11, 2) + Punkt(F, p11, 1) * ObaCoNajmniej(F - 1, x, 1) +
                                 Punkt(F, p11, 0) * ObaCoNajmniej(F, x, 2);
        kow = obie - m * m;
    }
    return a * m * (1.0L - m) + mian * kow;
}

} // namespace zmowy
