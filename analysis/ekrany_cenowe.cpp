#include "analysis/ekrany_cenowe.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <thread>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zmowy {

const char* NazwaEkranu(Ekran e) {
    static constexpr std::array<const char*, kLiczbaEkranow> kNazwy = {
        "CV", "SPD", "DIFFP", "RD", "RDNOR", "RDALT", "SKEW", "KURT", "KS"};
    return kNazwy[static_cast<std::size_t>(e)];
}

void LiczEkrany(const double* b, std::size_t n, std::optional<double> (&wynik)[kLiczbaEkranow]) {
    for (auto& w : wynik)
        w.reset();
    if (n < 2)
        return;
    const auto Ustaw = [&](Ekran e, double v) { wynik[static_cast<int>(e)] = v; };
    const double lo = b[0], hi = b[n - 1];
    const double nd = static_cast<double>(n);
    // The deviations through the shifts from the lowest bid (exact for bids within a factor of two of each
    // other) and their mean, so that nearly equal bids keep the digits of their small deviations.
    double przesuniecia = 0;
    for (std::size_t i = 0; i < n; ++i)
        przesuniecia += b[i] - lo;
    const double ms = przesuniecia / nd, m = lo + ms;
    double s2 = 0, s3 = 0, s4 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = (b[i] - lo) - ms, d2 = d * d;
        s2 += d2;
        s3 += d2 * d;
        s4 += d2 * d2;
    }
    // Equal bids are told by the amounts themselves: their rounded deviations from a rounded mean need not
    // be 0.
    const bool rowne = hi == lo;
    Ustaw(Ekran::CV, rowne ? 0.0 : std::sqrt(s2 / (nd - 1)) / m);
    Ustaw(Ekran::SPD, (hi - lo) / lo);
    Ustaw(Ekran::DIFFP, (b[1] - lo) / lo);
    if (!rowne) {
        double ks = 0;
        const double rozstep = hi - lo;
        for (std::size_t i = 1; i <= n; ++i) {
            const double F = (b[i - 1] - lo) / rozstep;
            ks = std::max({ks, static_cast<double>(i) / nd - F, F - static_cast<double>(i - 1) / nd});
        }
        Ustaw(Ekran::KS, ks);
    }
    if (n < 3)
        return;
    const double luka = b[1] - lo;
    if (b[1] != hi) {
        // The losing bids b_(2) .. b_(n), two passes as above.
        double sl = 0;
        for (std::size_t i = 1; i < n; ++i)
            sl += b[i] - b[1];
        const double ml = sl / (nd - 1);
        double ql = 0;
        for (std::size_t i = 1; i < n; ++i)
            ql += ((b[i] - b[1]) - ml) * ((b[i] - b[1]) - ml);
        Ustaw(Ekran::RD, luka / std::sqrt(ql / (nd - 2)));
        Ustaw(Ekran::RDALT, (nd - 2) * luka / (hi - b[1]));
    }
    if (!rowne) {
        Ustaw(Ekran::RDNOR, (nd - 1) * luka / (hi - lo));
        const double m2 = s2 / nd, m3 = s3 / nd;
        Ustaw(Ekran::SKEW, m3 / std::pow(m2, 1.5) * std::sqrt(nd * (nd - 1)) / (nd - 2));
        if (n >= 4) {
            const double g2 = (s4 / nd) / (m2 * m2) - 3;
            Ustaw(Ekran::KURT, ((nd + 1) * g2 + 6) * (nd - 1) / ((nd - 2) * (nd - 3)));
        }
    }
}

namespace {

/// splitmix64: a fixed, portable stream for the sample of subsets.
struct Strumien {
    std::uint64_t stan;
    std::uint64_t operator()() {
        std::uint64_t z = (stan += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// Uniform in 0 .. n - 1 (n small: the bias of the modulo is below 2^-40).
    std::size_t Ponizej(std::size_t n) { return static_cast<std::size_t>((*this)() % n); }
};

double LiczbaKombinacji(std::size_t n, int k) {
    double c = 1;
    for (int i = 0; i < k; ++i)
        c = c * static_cast<double>(n - static_cast<std::size_t>(i)) / static_cast<double>(i + 1);
    return c;
}

/// Reused buffers of one thread: the subsets' amounts by column (the j-th lowest amount of each subset), the
/// screens of each subset by screen, and the scratch of the medians.
struct Bufory {
    std::vector<double> kwoty;
    std::vector<double> kolumny[4];
    std::vector<double> wartosci[kLiczbaEkranow];
    std::vector<double> wieksze;
    std::vector<std::pair<double, double>> pary;
};

/// The screens of `ile` subsets of N sorted amounts (N = 3 or 4; k0[p] .. k3[p] the amounts of subset p,
/// lowest first, k3 only for 4) into w_<screen>[p], by the same definitions and the same operations as
/// LiczEkrany; NaN where a screen is undefined. One pass without branches over the subsets, the arrays
/// apart from one another (restrict, not inlined so that the compiler keeps that), so that the compiler
/// computes two subsets at once.
template <std::size_t N>
[[gnu::noinline]] void
LiczEkranyPodzbiorow(std::size_t ile, const double* __restrict k0, const double* __restrict k1,
                     const double* __restrict k2, const double* __restrict k3, double* __restrict w_cv,
                     double* __restrict w_spd, double* __restrict w_diffp, double* __restrict w_rd,
                     double* __restrict w_rdnor, double* __restrict w_rdalt, double* __restrict w_skew,
                     double* __restrict w_kurt, double* __restrict w_ks) {
    constexpr double n = N;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double wspolczynnik_skosnosci = std::sqrt(n * (n - 1)) / (n - 2);
    for (std::size_t p = 0; p < ile; ++p) {
        // The amounts as named values (b3 only for 4), so that the loop is straight code.
        const double b0 = k0[p], b1 = k1[p], b2 = k2[p], b3 = N == 4 ? k3[p] : 0.0;
        const double lo = b0, hi = N == 4 ? b3 : b2;
        const double przesuniecia = N == 4 ? ((b1 - lo) + (b2 - lo)) + (b3 - lo) : (b1 - lo) + (b2 - lo);
        const double ms = przesuniecia / n, m = lo + ms;
        const double d0 = (b0 - lo) - ms, d1 = (b1 - lo) - ms, d2 = (b2 - lo) - ms, d3 = (b3 - lo) - ms;
        const double q0 = d0 * d0, q1 = d1 * d1, q2 = d2 * d2, q3 = d3 * d3;
        double s2 = (q0 + q1) + q2, s3 = ((q0 * d0) + (q1 * d1)) + (q2 * d2),
               s4 = ((q0 * q0) + (q1 * q1)) + (q2 * q2);
        if constexpr (N == 4) {
            s2 += q3;
            s3 += q3 * d3;
            s4 += q3 * q3;
        }
        const bool rowne = hi == lo;
        const double luka = b1 - lo, rozstep = hi - lo;
        const double cv = std::sqrt(s2 / (n - 1)) / m;
        w_cv[p] = rowne ? 0.0 : cv;
        w_spd[p] = rozstep / lo;
        w_diffp[p] = luka / lo;
        // KS: at the lowest and the highest amount F is 0 and 1, each side giving 1/N; the middle ones as
        // in LiczEkrany.
        const double F1 = (b1 - lo) / rozstep;
        double ks = 1 / n;
        ks = ks < 2 / n - F1 ? 2 / n - F1 : ks;
        ks = ks < F1 - 1 / n ? F1 - 1 / n : ks;
        if constexpr (N == 4) {
            const double F2 = (b2 - lo) / rozstep;
            ks = ks < 3 / n - F2 ? 3 / n - F2 : ks;
            ks = ks < F2 - 2 / n ? F2 - 2 / n : ks;
        }
        w_ks[p] = rowne ? nan : ks;
        w_rdnor[p] = rowne ? nan : (n - 1) * luka / rozstep;
        const double m2 = s2 / n;
        const double skew = (s3 / n) / (m2 * std::sqrt(m2)) * wspolczynnik_skosnosci;
        w_skew[p] = rowne ? nan : skew;
        if constexpr (N == 4) {
            const double kurt = ((n + 1) * ((s4 / n) / (m2 * m2) - 3) + 6) * (n - 1) / ((n - 2) * (n - 3));
            w_kurt[p] = rowne ? nan : kurt;
        } else {
            w_kurt[p] = nan;
        }
        // The losing bids b1 .. hi about their mean, as shifts from b1.
        const double sl = N == 4 ? (b2 - b1) + (b3 - b1) : b2 - b1;
        const double ml = sl / (n - 1);
        const double e2 = (b2 - b1) - ml, e3 = (b3 - b1) - ml;
        const double ql = N == 4 ? (ml * ml + e2 * e2) + e3 * e3 : ml * ml + e2 * e2;
        const bool przegrane_rowne = b1 == hi;
        const double rd = luka / std::sqrt(ql / (n - 2)), rdalt = (n - 2) * luka / (hi - b1);
        w_rd[p] = przegrane_rowne ? nan : rd;
        w_rdalt[p] = przegrane_rowne ? nan : rdalt;
    }
}

/// The k-th and the (k+1)-th smallest of x[0 .. m) (k + 1 < m when `dwie`; else only the k-th, returned
/// twice), reordering x and using `zapas` (resized to m) as scratch: a quickselect whose passes split the
/// values into those below, equal to and above a pivot without a branch on the comparisons, so that the
/// processor does not mispredict half of them as std::nth_element's partition does.
std::pair<double, double> Wybierz(double* x, std::size_t m, std::size_t k, bool dwie,
                                  std::vector<double>& zapas) {
    zapas.resize(m);
    double* tu = x;
    double* tam = zapas.data();
    while (m > 24) {
        // The pivot: the median of five values spread over the range (the subsets come in order, so the
        // ends alone say little).
        double piec[5] = {tu[0], tu[m / 4], tu[m / 2], tu[(3 * m) / 4], tu[m - 1]};
        std::sort(piec, piec + 5);
        const double os = piec[2];
        std::size_t mniejsze = 0, wieksze = 0;
        for (std::size_t i = 0; i < m; ++i) {
            const double v = tu[i];
            tu[mniejsze] = v; // mniejsze <= i: never overwrites a value not yet read
            tam[wieksze] = v;
            mniejsze += v < os;
            wieksze += v > os;
        }
        const std::size_t rowne = m - mniejsze - wieksze;
        const std::size_t drugi = dwie ? k + 1 : k;
        if (drugi < mniejsze) {
            m = mniejsze;
        } else if (k >= mniejsze + rowne) {
            k -= mniejsze + rowne;
            m = wieksze;
            std::swap(tu, tam);
        } else if (k >= mniejsze && drugi < mniejsze + rowne) {
            return {os, os};
        } else if (k < mniejsze) {
            // The k-th is the largest below the pivot, the next one the pivot.
            return {*std::max_element(tu, tu + mniejsze), os};
        } else {
            // The k-th is the pivot, the next one the smallest above it.
            return {os, *std::min_element(tam, tam + wieksze)};
        }
    }
    std::sort(tu, tu + m);
    return {tu[k], dwie ? tu[k + 1] : tu[k]};
}

/// The mean, median, minimum and maximum of x[0 .. m) (m > 0; reorders x).
void Podsumuj(double* x, std::size_t m, PodsumowaniePodzbiorow& p, std::vector<double>& zapas) {
    // Four running sums, minima and maxima, so that the additions do not wait on each other (two at a time
    // where the processor has SSE2, which every x86-64 one has).
    double suma[4] = {0, 0, 0, 0}, mn[4] = {x[0], x[0], x[0], x[0]}, mx[4] = {x[0], x[0], x[0], x[0]};
    std::size_t i = 0;
#if defined(__SSE2__)
    __m128d s01 = _mm_setzero_pd(), s23 = _mm_setzero_pd();
    __m128d mn01 = _mm_set1_pd(x[0]), mn23 = mn01, mx01 = mn01, mx23 = mn01;
    for (; i + 4 <= m; i += 4) {
        const __m128d a = _mm_loadu_pd(x + i), c = _mm_loadu_pd(x + i + 2);
        s01 = _mm_add_pd(s01, a);
        s23 = _mm_add_pd(s23, c);
        mn01 = _mm_min_pd(a, mn01);
        mn23 = _mm_min_pd(c, mn23);
        mx01 = _mm_max_pd(a, mx01);
        mx23 = _mm_max_pd(c, mx23);
    }
    _mm_storeu_pd(suma, s01);
    _mm_storeu_pd(suma + 2, s23);
    _mm_storeu_pd(mn, mn01);
    _mm_storeu_pd(mn + 2, mn23);
    _mm_storeu_pd(mx, mx01);
    _mm_storeu_pd(mx + 2, mx23);
#endif
    for (; i + 4 <= m; i += 4)
        for (std::size_t j = 0; j < 4; ++j) {
            const double v = x[i + j];
            suma[j] += v;
            mn[j] = std::min(mn[j], v);
            mx[j] = std::max(mx[j], v);
        }
    for (; i < m; ++i) {
        suma[0] += x[i];
        mn[0] = std::min(mn[0], x[i]);
        mx[0] = std::max(mx[0], x[i]);
    }
    p.Srednia = ((suma[0] + suma[1]) + (suma[2] + suma[3])) / static_cast<double>(m);
    p.Minimum = std::min(std::min(mn[0], mn[1]), std::min(mn[2], mn[3]));
    p.Maksimum = std::max(std::max(mx[0], mx[1]), std::max(mx[2], mx[3]));
    const std::size_t h = m / 2;
    if (m % 2 == 1) {
        p.Mediana = Wybierz(x, m, h, false, zapas).first;
    } else {
        const auto [nizsza, wyzsza] = Wybierz(x, m, h - 1, true, zapas);
        p.Mediana = nizsza + (wyzsza - nizsza) / 2;
    }
}

/// The summary over all C(n, K) subsets of a screen that two of a subset's amounts decide: SPD (`skrajne`,
/// the lowest and the highest) or DIFFP (the two lowest). Each pair of the sorted amounts `b` stands for
/// the subsets it is that pair of, and the values are the same as those of every subset one by one.
void PodsumujPary(const std::vector<double>& b, std::size_t K, bool skrajne, PodsumowaniePodzbiorow& p,
                  std::vector<std::pair<double, double>>& pary) {
    const std::size_t n = b.size();
    pary.clear();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            // SPD: the K - 2 others between them; DIFFP: the K - 2 others above the second.
            const std::size_t miedzy = skrajne ? j - i - 1 : n - 1 - j;
            if (miedzy + 2 < K)
                continue;
            pary.emplace_back((b[j] - b[i]) / b[i], LiczbaKombinacji(miedzy, static_cast<int>(K - 2)));
        }
    std::sort(pary.begin(), pary.end());
    double suma = 0, wszystkie = 0;
    for (const auto& [v, w] : pary) {
        suma += v * w;
        wszystkie += w;
    }
    p.Srednia = suma / wszystkie;
    p.Minimum = pary.front().first;
    p.Maksimum = pary.back().first;
    // The value at 0-based rank r of the subsets' values in order.
    const auto Ranga = [&](double r) {
        double przed = 0;
        for (const auto& [v, w] : pary) {
            przed += w;
            if (r < przed)
                return v;
        }
        return pary.back().first;
    };
    const double h = std::floor(wszystkie / 2);
    if (std::fmod(wszystkie, 2) == 1) {
        p.Mediana = Ranga(h);
    } else {
        const double nizsza = Ranga(h - 1), wyzsza = Ranga(h);
        p.Mediana = nizsza + (wyzsza - nizsza) / 2;
    }
}

/// The screens over the subsets of `rozmiar` of the sorted amounts `b`: every subset in lexicographic order
/// of the indices, or kMaksPodzbiorow drawn (each a set of distinct indices; subsets may repeat).
template <std::size_t K>
void LiczPodzbiory(const std::vector<double>& b, EkranyPodzbiorow& wynik, Bufory& bufory) {
    wynik = {};
    wynik.Rozmiar = static_cast<int>(K);
    const std::size_t n = b.size();
    if (n < K)
        return;
    wynik.Wszystkie = LiczbaKombinacji(n, static_cast<int>(K));
    const bool probka = wynik.Wszystkie > static_cast<double>(kMaksPodzbiorow);
    const std::size_t ile = probka ? kMaksPodzbiorow : static_cast<std::size_t>(wynik.Wszystkie);
    for (std::size_t j = 0; j < K; ++j)
        bufory.kolumny[j].resize(ile);
    for (auto& w : bufory.wartosci)
        w.resize(ile);
    std::array<std::size_t, K> idx{};
    std::size_t p = 0;
    const auto Zapisz = [&] {
        for (std::size_t j = 0; j < K; ++j)
            bufory.kolumny[j][p] = b[idx[j]];
        ++p;
    };
    if (!probka) {
        // Every subset in lexicographic order of its indices, the last one varying fastest.
        double* __restrict k0 = bufory.kolumny[0].data();
        double* __restrict k1 = bufory.kolumny[1].data();
        double* __restrict k2 = bufory.kolumny[2].data();
        double* __restrict k3 = bufory.kolumny[3].data(); // only for 4
        for (std::size_t i = 0; i + K <= n; ++i)
            for (std::size_t j = i + 1; j + K - 1 <= n; ++j)
                for (std::size_t k = j + 1; k + K - 2 <= n; ++k) {
                    if constexpr (K == 3) {
                        k0[p] = b[i];
                        k1[p] = b[j];
                        k2[p] = b[k];
                        ++p;
                    } else {
                        for (std::size_t l = k + 1; l < n; ++l) {
                            k0[p] = b[i];
                            k1[p] = b[j];
                            k2[p] = b[k];
                            k3[p] = b[l];
                            ++p;
                        }
                    }
                }
    } else {
        // The seed depends on the number of bids and the size only: the same tender draws the same subsets.
        Strumien los{0x5A4D4F5759ull ^ (static_cast<std::uint64_t>(n) << 8) ^ K};
        for (std::size_t s = 0; s < kMaksPodzbiorow; ++s) {
            for (std::size_t j = 0; j < K; ++j) {
                bool powtorzony = true;
                while (powtorzony) {
                    idx[j] = los.Ponizej(n);
                    powtorzony = std::find(idx.begin(), idx.begin() + static_cast<std::ptrdiff_t>(j),
                                           idx[j]) != idx.begin() + static_cast<std::ptrdiff_t>(j);
                }
            }
            std::sort(idx.begin(), idx.end());
            Zapisz();
        }
    }
    const auto W = [&](Ekran e) { return bufory.wartosci[static_cast<int>(e)].data(); };
    LiczEkranyPodzbiorow<K>(ile, bufory.kolumny[0].data(), bufory.kolumny[1].data(), bufory.kolumny[2].data(),
                            bufory.kolumny[3].data(), W(Ekran::CV), W(Ekran::SPD), W(Ekran::DIFFP),
                            W(Ekran::RD), W(Ekran::RDNOR), W(Ekran::RDALT), W(Ekran::SKEW), W(Ekran::KURT),
                            W(Ekran::KS));
    wynik.Liczba = ile;
    wynik.Probka = probka;
    // A screen is undefined in a subset only where amounts are equal: without equal amounts no value is NaN.
    const bool remisy = std::adjacent_find(b.begin(), b.end()) != b.end();
    for (int e = 0; e < kLiczbaEkranow; ++e) {
        if (!probka && (e == static_cast<int>(Ekran::SPD) || e == static_cast<int>(Ekran::DIFFP))) {
            PodsumujPary(b, K, e == static_cast<int>(Ekran::SPD), wynik.Ekrany[e], bufory.pary);
            continue;
        }
        auto& w = bufory.wartosci[e];
        std::size_t zdefiniowane = ile;
        if (remisy || (K < 4 && e == static_cast<int>(Ekran::KURT)))
            zdefiniowane = static_cast<std::size_t>(
                std::remove_if(w.begin(), w.end(), [](double v) { return std::isnan(v); }) - w.begin());
        if (zdefiniowane > 0)
            Podsumuj(w.data(), zdefiniowane, wynik.Ekrany[e], bufory.wieksze);
    }
}

/// One tender's own part: everything but the score.
void LiczPrzetarg(const PrzetargCenowy& p, EkranyPrzetargu& w, Bufory& bufory) {
    w.Przetarg = p.Przetarg;
    w.Plik = p.Plik;
    w.Oferty = p.Kwoty.size();
    const std::size_t n = p.Kwoty.size();
    // The winner: exactly one bid marked.
    std::optional<std::size_t> zwyciezca;
    std::size_t oznaczone = 0;
    for (std::size_t i = 0; i < p.Zwyciezcy.size() && i < n; ++i)
        if (p.Zwyciezcy[i] == 1) {
            ++oznaczone;
            zwyciezca = i;
        }
    if (oznaczone != 1)
        zwyciezca.reset();
    if (zwyciezca && *zwyciezca < p.Oferenci.size() && !p.Oferenci[*zwyciezca].empty())
        w.Zwyciezca = p.Oferenci[*zwyciezca];

    auto& b = bufory.kwoty;
    b.clear();
    bool bez_kwoty = false, niedodatnia = false, nieskonczona = false, dwie_waluty = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!p.Kwoty[i]) {
            bez_kwoty = true;
            continue;
        }
        const double v = *p.Kwoty[i];
        if (!std::isfinite(v))
            nieskonczona = true;
        else if (v <= 0)
            niedodatnia = true;
        b.push_back(v);
    }
    const std::string* waluta = nullptr;
    for (const auto& wal : p.Waluty) {
        if (wal.empty())
            continue;
        if (waluta && *waluta != wal)
            dwie_waluty = true;
        waluta = &wal;
    }
    if (zwyciezca && p.Kwoty[*zwyciezca] && std::isfinite(*p.Kwoty[*zwyciezca]) && !dwie_waluty) {
        const double kwota = *p.Kwoty[*zwyciezca];
        if (p.Szacunek && *p.Szacunek > 0 && std::isfinite(*p.Szacunek))
            w.ZwyciezcaDoSzacunku = kwota / *p.Szacunek;
        if (!bez_kwoty && !nieskonczona)
            w.NajnizszaWygrala = kwota <= *std::min_element(b.begin(), b.end());
    }
    if (n == 0)
        w.BrakEkranow = "przetarg bez ofert";
    else if (n == 1)
        w.BrakEkranow = "jedna oferta";
    else if (bez_kwoty)
        w.BrakEkranow = "oferta bez kwoty";
    else if (dwie_waluty)
        w.BrakEkranow = "kwoty w dwóch walutach";
    else if (nieskonczona)
        w.BrakEkranow = "kwota nie jest liczbą";
    else if (niedodatnia)
        w.BrakEkranow = "kwota nie większa od zera";
    if (!w.BrakEkranow.empty()) {
        w.Podzbiory3.Rozmiar = 3;
        w.Podzbiory4.Rozmiar = 4;
        return;
    }
    std::sort(b.begin(), b.end());
    LiczEkrany(b.data(), b.size(), w.Wartosci);
    LiczPodzbiory<3>(b, w.Podzbiory3, bufory);
    LiczPodzbiory<4>(b, w.Podzbiory4, bufory);
}

/// A number for a Polish sentence: 3 significant digits, a decimal comma.
std::string Liczba(double v) {
    char tekst[32];
    std::snprintf(tekst, sizeof tekst, "%.3g", v);
    std::string s = tekst;
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

std::string Procent(double v) {
    return Liczba(100 * v) + " %";
}

/// The robust place of one value among its peers: the median and the scaled median absolute deviation of
/// the peers' values, and the share of peers strictly below and strictly above it.
struct Polozenie {
    double z = 0;
    double Ponizej = 0, Powyzej = 0;
};

/// The median of `x` (reordered); 0 for none.
double Mediana(std::vector<double>& x) {
    if (x.empty())
        return 0;
    const std::size_t h = x.size() / 2;
    std::nth_element(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(h), x.end());
    double m = x[h];
    if (x.size() % 2 == 0)
        m = (m + *std::max_element(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(h))) / 2;
    return m;
}

/// The values of the tenders one is compared with, sorted, with their median and scaled median absolute
/// deviation.
class Sasiedzi {
public:
    void Ustaw(std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        posortowane_ = v;
        mediana_ = Mediana(v);
        for (double& x : v)
            x = std::fabs(x - mediana_);
        mad_ = 1.4826 * Mediana(v);
    }
    /// Where `v` lies among them; nothing (z 0) among fewer than 5.
    Polozenie Poloz(double v) const {
        Polozenie p;
        const std::size_t k = posortowane_.size();
        if (k < 5)
            return p;
        const auto mniej =
            std::lower_bound(posortowane_.begin(), posortowane_.end(), v) - posortowane_.begin();
        const auto wiecej =
            posortowane_.end() - std::upper_bound(posortowane_.begin(), posortowane_.end(), v);
        p.Ponizej = static_cast<double>(mniej) / static_cast<double>(k);
        p.Powyzej = static_cast<double>(wiecej) / static_cast<double>(k);
        if (mad_ > 0)
            p.z = (v - mediana_) / mad_;
        return p;
    }

private:
    std::vector<double> posortowane_;
    double mediana_ = 0, mad_ = 0;
};

/// The logarithm of a scale-free screen, with 0 (equal bids, a tie for the lowest) kept finite.
double Log(double v) {
    return std::log(std::max(v, 1e-6));
}

/// A part of the score kept within -3 .. 3 robust standard deviations, so that no single screen decides
/// alone.
double Przytnij(double v) {
    return std::clamp(v, -3.0, 3.0);
}

/// The score of every tender with a CV (see the README, "The suspicion score"): the literature's marks of
/// cover bidding (clustered bids, a winner apart, bids skewed to the left by covers bunched above the
/// winner) as signed distances from their reference values in robust standard deviations of the file, plus
/// the tender's distance from the tenders of its file nearest in time where it is unusual (its spread,
/// beyond two robust standard deviations: below in any case, above where the winner stands apart) or its
/// price is high (the winning bid over the estimate, beyond one).
void LiczWynik(std::vector<EkranyPrzetargu>& wyniki, const std::vector<PrzetargCenowy>& przetargi,
               const ProgiEkranow& progi) {
    std::vector<std::vector<std::size_t>> pliki;
    for (std::size_t i = 0; i < wyniki.size(); ++i) {
        if (!wyniki[i].Wartosc(Ekran::CV))
            continue;
        if (pliki.size() <= wyniki[i].Plik)
            pliki.resize(wyniki[i].Plik + 1);
        pliki[wyniki[i].Plik].push_back(i);
    }
    std::vector<double> sasiedzi_cv, sasiedzi_cena;
    for (auto& plik : pliki) {
        const bool daty =
            std::all_of(plik.begin(), plik.end(), [&](std::size_t i) { return przetargi[i].Data; });
        if (daty)
            std::stable_sort(plik.begin(), plik.end(), [&](std::size_t a, std::size_t b) {
                return *przetargi[a].Data < *przetargi[b].Data;
            });
        const std::size_t okno = daty ? std::min(progi.Sasiedzi, plik.size()) : plik.size();
        // Each screen's spread across the file (the scaled median absolute deviation of its logarithm): the
        // literature's parts are measured in it, so that every part of the score counts in the same unit,
        // robust standard deviations, whatever the screen's own variability.
        const auto Skala = [&](Ekran e) {
            std::vector<double> v;
            for (const std::size_t i : plik)
                if (wyniki[i].Wartosc(e))
                    v.push_back(Log(*wyniki[i].Wartosc(e)));
            const double m = Mediana(v);
            for (double& x : v)
                x = std::fabs(x - m);
            const double skala = 1.4826 * Mediana(v);
            return skala > 0 ? skala : 1.0;
        };
        const double skala_cv = Skala(Ekran::CV), skala_rd = Skala(Ekran::RD);
        // SKEW is signed and scale-free already: its spread across the file without the logarithm.
        const double skala_skew = [&] {
            std::vector<double> v;
            for (const std::size_t i : plik)
                if (wyniki[i].Wartosc(Ekran::SKEW))
                    v.push_back(*wyniki[i].Wartosc(Ekran::SKEW));
            const double m = Mediana(v);
            for (double& x : v)
                x = std::fabs(x - m);
            const double skala = 1.4826 * Mediana(v);
            return skala > 0 ? skala : 1.0;
        }();

        const std::string wsrod =
            " niż w " + std::string(daty ? "najbliższych w czasie " : "") + "przetargach tego pliku";
        Sasiedzi rozklad_cv, rozklad_ceny;
        std::size_t ostatnie_od = plik.size(); // the window the neighbours were last gathered for
        for (std::size_t poz = 0; poz < plik.size(); ++poz) {
            // The window of `okno` tenders centred on this one, moved inwards at the ends of the file.
            std::size_t od = poz >= okno / 2 ? poz - okno / 2 : 0;
            od = std::min(od, plik.size() - okno);
            if (od != ostatnie_od) {
                ostatnie_od = od;
                sasiedzi_cv.clear();
                sasiedzi_cena.clear();
                for (std::size_t j = od; j < od + okno; ++j) {
                    const auto& s = wyniki[plik[j]];
                    sasiedzi_cv.push_back(Log(*s.Wartosc(Ekran::CV)));
                    if (s.ZwyciezcaDoSzacunku)
                        sasiedzi_cena.push_back(Log(*s.ZwyciezcaDoSzacunku));
                }
                rozklad_cv.Ustaw(sasiedzi_cv);
                rozklad_ceny.Ustaw(sasiedzi_cena);
            }
            auto& w = wyniki[plik[poz]];
            const double cv = *w.Wartosc(Ekran::CV);
            double wynik = 0;
            std::vector<std::pair<double, std::string>> czesci;
            // A part and its reason, the reason's text made only for a part above 0.
            const auto Dodaj = [&](double czesc, const auto& powod) {
                wynik += czesc;
                if (czesc > 0)
                    czesci.emplace_back(czesc, powod());
            };
            const Polozenie pcv = rozklad_cv.Poloz(Log(cv));
            const double skupienie = Przytnij((std::log(progi.ProgCV) - Log(cv)) / skala_cv);
            // A CV above the literature's threshold speaks for competition, but less so the further the
            // spread lies above the market's, and not at all from two robust standard deviations above it:
            // a spread beyond the market's is no evidence of competition (phantom high cover bids).
            const auto& rd = w.Wartosc(Ekran::RD);
            const bool odstaje = rd && *rd > progi.ProgRD;
            const double waga_ujemnej = std::clamp(1 - std::max(pcv.z, 0.0) / 2, 0.0, 1.0);
            Dodaj(skupienie > 0 ? skupienie : waga_ujemnej * skupienie, [&] {
                return "oferty skupione: współczynnik zmienności " + Procent(cv) + " poniżej progu " +
                       Procent(progi.ProgCV) + " z literatury";
            });
            if (rd)
                Dodaj(Przytnij((Log(*rd) - std::log(progi.ProgRD)) / skala_rd), [&] {
                    return "zwycięzca odstaje: różnica dwóch najniższych ofert to " + Liczba(*rd) +
                           " odchylenia standardowego ofert przegranych (RD powyżej " + Liczba(progi.ProgRD) +
                           " z literatury)";
                });
            // Cover bids clustered above a winner apart skew the bids to the left; bids of independent costs
            // are about symmetric (SKEW about 0).
            if (const auto& skew = w.Wartosc(Ekran::SKEW))
                Dodaj(Przytnij(-*skew / skala_skew), [&] {
                    return "oferty przegrane skupione powyżej zwycięzcy: skośność " + Liczba(*skew) +
                           " poniżej zera, przy której oferty niezależnych kosztów są mniej więcej "
                           "symetryczne";
                });
            // A spread far from the market's in either direction; above it, only where the winner stands
            // apart: a competitive tender of wide spread has its winner among the others.
            const double rozrzut = std::min(std::fabs(pcv.z) - 2, 3.0);
            if (rozrzut > 0 && (pcv.z < 0 || odstaje)) {
                if (pcv.z < 0)
                    Dodaj(rozrzut, [&] {
                        return "rozrzut ofert (CV " + Procent(cv) + ") mniejszy" + wsrod + ": większy ma " +
                               Procent(pcv.Powyzej) + " z nich";
                    });
                else
                    Dodaj(rozrzut, [&] {
                        return "rozrzut ofert (CV " + Procent(cv) + ") większy" + wsrod + ": mniejszy ma " +
                               Procent(pcv.Ponizej) + " z nich";
                    });
            }
            if (w.ZwyciezcaDoSzacunku) {
                const Polozenie pc = rozklad_ceny.Poloz(Log(*w.ZwyciezcaDoSzacunku));
                const double cena = std::min(pc.z - 1, 3.0);
                if (cena > 0)
                    Dodaj(cena, [&] {
                        return "cena zwycięzcy wysoka wobec szacunku zamawiającego (" +
                               Procent(*w.ZwyciezcaDoSzacunku) + " szacunku, więcej" + wsrod + ": mniej ma " +
                               Procent(pc.Ponizej) + " z nich)";
                    });
            }
            std::stable_sort(czesci.begin(), czesci.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });
            for (auto& c : czesci)
                w.Powody.push_back(std::move(c.second));
            w.Wynik = wynik;
        }
    }
}

} // namespace

std::vector<EkranyPrzetargu> LiczEkranyPrzetargow(const std::vector<PrzetargCenowy>& przetargi,
                                                  const ProgiEkranow& progi, unsigned watki) {
    std::vector<EkranyPrzetargu> wyniki(przetargi.size());
    if (watki == 0) {
        // Small work is not worth a thread.
        std::size_t oferty = 0;
        for (const auto& p : przetargi)
            oferty += p.Kwoty.size();
        watki = oferty < 20'000 ? 1u : std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    }
    const auto Kawalek = [&](std::size_t od, std::size_t krok) {
        Bufory bufory;
        for (std::size_t i = od; i < przetargi.size(); i += krok)
            LiczPrzetarg(przetargi[i], wyniki[i], bufory);
    };
    if (watki == 1) {
        Kawalek(0, 1);
    } else {
        std::vector<std::thread> watki_robocze;
        for (unsigned t = 0; t < watki; ++t)
            watki_robocze.emplace_back(Kawalek, t, watki);
        for (auto& t : watki_robocze)
            t.join();
    }
    LiczWynik(wyniki, przetargi, progi);
    return wyniki;
}

} // namespace zmowy
