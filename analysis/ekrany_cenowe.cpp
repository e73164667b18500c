#include "analysis/ekrany_cenowe.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <thread>
#include <utility>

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

/// Reused buffers of one thread.
struct Bufory {
    std::vector<double> kwoty;
    std::vector<double> wartosci[kLiczbaEkranow];
};

/// The screens of N sorted amounts (N = 3 or 4) by the same definitions as LiczEkrany, unrolled for the
/// subsets' inner loop; NaN where a screen is undefined.
template <std::size_t N>
inline void EkranyPodzbioru(const double* b, double (&w)[kLiczbaEkranow]) {
    constexpr double n = N;
    const double lo = b[0], hi = b[N - 1];
    double przesuniecia = 0;
    for (std::size_t i = 1; i < N; ++i)
        przesuniecia += b[i] - lo;
    const double ms = przesuniecia / n, m = lo + ms;
    double s2 = 0, s3 = 0, s4 = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const double d = (b[i] - lo) - ms, d2 = d * d;
        s2 += d2;
        s3 += d2 * d;
        s4 += d2 * d2;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const bool rowne = hi == lo;
    const double luka = b[1] - lo;
    w[static_cast<int>(Ekran::CV)] = rowne ? 0.0 : std::sqrt(s2 / (n - 1)) / m;
    w[static_cast<int>(Ekran::SPD)] = (hi - lo) / lo;
    w[static_cast<int>(Ekran::DIFFP)] = luka / lo;
    if (rowne) {
        w[static_cast<int>(Ekran::KS)] = w[static_cast<int>(Ekran::RDNOR)] =
            w[static_cast<int>(Ekran::SKEW)] = w[static_cast<int>(Ekran::KURT)] = nan;
    } else {
        const double rozstep = hi - lo;
        double ks = 0;
        for (std::size_t i = 1; i <= N; ++i) {
            const double F = (b[i - 1] - lo) / rozstep;
            ks = std::max(ks, std::max(static_cast<double>(i) / n - F, F - static_cast<double>(i - 1) / n));
        }
        w[static_cast<int>(Ekran::KS)] = ks;
        w[static_cast<int>(Ekran::RDNOR)] = (n - 1) * luka / rozstep;
        const double m2 = s2 / n;
        w[static_cast<int>(Ekran::SKEW)] =
            (s3 / n) / (m2 * std::sqrt(m2)) * (std::sqrt(n * (n - 1)) / (n - 2));
        w[static_cast<int>(Ekran::KURT)] =
            N >= 4 ? ((n + 1) * ((s4 / n) / (m2 * m2) - 3) + 6) * (n - 1) / ((n - 2) * (n - 3)) : nan;
    }
    if (b[1] == hi) {
        w[static_cast<int>(Ekran::RD)] = w[static_cast<int>(Ekran::RDALT)] = nan;
    } else {
        double sl = 0;
        for (std::size_t i = 2; i < N; ++i)
            sl += b[i] - b[1];
        const double ml = sl / (n - 1);
        double ql = ml * ml;
        for (std::size_t i = 2; i < N; ++i)
            ql += ((b[i] - b[1]) - ml) * ((b[i] - b[1]) - ml);
        w[static_cast<int>(Ekran::RD)] = luka / std::sqrt(ql / (n - 2));
        w[static_cast<int>(Ekran::RDALT)] = (n - 2) * luka / (hi - b[1]);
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
    for (auto& w : bufory.wartosci)
        w.resize(ile);
    std::size_t zapisane[kLiczbaEkranow] = {};
    std::array<std::size_t, K> idx{};
    double podzbior[K];
    double ekrany[kLiczbaEkranow];
    const auto Jeden = [&] {
        for (std::size_t j = 0; j < K; ++j)
            podzbior[j] = b[idx[j]];
        EkranyPodzbioru<K>(podzbior, ekrany);
        for (int e = 0; e < kLiczbaEkranow; ++e) {
            bufory.wartosci[e][zapisane[e]] = ekrany[e];
            zapisane[e] += !std::isnan(ekrany[e]);
        }
    };
    if (!probka) {
        for (std::size_t j = 0; j < K; ++j)
            idx[j] = j;
        while (true) {
            Jeden();
            std::size_t j = K;
            while (j > 0 && idx[j - 1] == n - K + (j - 1))
                --j;
            if (j == 0)
                break;
            ++idx[j - 1];
            for (std::size_t i = j; i < K; ++i)
                idx[i] = idx[i - 1] + 1;
        }
    } else {
        // The seed depends on the number of bids and the size only: the same tender draws the same subsets.
        Strumien los{0x5A4D4F5759ull ^ (static_cast<std::uint64_t>(n) << 8) ^ K};
        for (std::size_t p = 0; p < kMaksPodzbiorow; ++p) {
            for (std::size_t j = 0; j < K; ++j) {
                bool powtorzony = true;
                while (powtorzony) {
                    idx[j] = los.Ponizej(n);
                    powtorzony = std::find(idx.begin(), idx.begin() + static_cast<std::ptrdiff_t>(j),
                                           idx[j]) != idx.begin() + static_cast<std::ptrdiff_t>(j);
                }
            }
            std::sort(idx.begin(), idx.end());
            Jeden();
        }
    }
    wynik.Liczba = ile;
    wynik.Probka = probka;
    for (int e = 0; e < kLiczbaEkranow; ++e)
        bufory.wartosci[e].resize(zapisane[e]);
    for (int e = 0; e < kLiczbaEkranow; ++e) {
        auto& w = bufory.wartosci[e];
        if (w.empty())
            continue;
        auto& p = wynik.Ekrany[e];
        double suma = 0, mn = w[0], mx = w[0];
        for (const double v : w) {
            suma += v;
            mn = std::min(mn, v);
            mx = std::max(mx, v);
        }
        p.Srednia = suma / static_cast<double>(w.size());
        p.Minimum = mn;
        p.Maksimum = mx;
        const std::size_t h = w.size() / 2;
        std::nth_element(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(h), w.end());
        double mediana = w[h];
        if (w.size() % 2 == 0) {
            const double nizsza = *std::max_element(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(h));
            mediana = nizsza + (mediana - nizsza) / 2;
        }
        p.Mediana = mediana;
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

/// The score of every tender with a CV (see the README, "The suspicion score"): the literature's two marks
/// of cover bidding (clustered bids, a winner apart) as signed distances from their reference values in
/// robust standard deviations of the file, plus the tender's distance from the tenders of its file nearest in
/// time where it is unusual in either direction (its spread, beyond two robust standard deviations) or its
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
            const auto Dodaj = [&](double czesc, std::string powod) {
                wynik += czesc;
                if (czesc > 0)
                    czesci.emplace_back(czesc, std::move(powod));
            };
            const Polozenie pcv = rozklad_cv.Poloz(Log(cv));
            // A spread far above the file's is the other side's mark (rigging by phantom high bids), judged
            // by the relative part below: there a CV above the literature's threshold is no sign of
            // competition, and only its positive side (never reached there) would count.
            const double skupienie = Przytnij((std::log(progi.ProgCV) - Log(cv)) / skala_cv);
            Dodaj(pcv.z > 2 ? std::max(skupienie, 0.0) : skupienie,
                  "oferty skupione: współczynnik zmienności " + Procent(cv) + " poniżej progu " +
                      Procent(progi.ProgCV) + " z literatury");
            if (const auto& rd = w.Wartosc(Ekran::RD))
                Dodaj(Przytnij((Log(*rd) - std::log(progi.ProgRD)) / skala_rd),
                      "zwycięzca odstaje: różnica dwóch najniższych ofert to " + Liczba(*rd) +
                          " odchylenia standardowego ofert przegranych (RD powyżej " + Liczba(progi.ProgRD) +
                          " z literatury)");
            const double rozrzut = std::min(std::fabs(pcv.z) - 2, 3.0);
            if (rozrzut > 0) {
                if (pcv.z < 0)
                    Dodaj(rozrzut, "rozrzut ofert (CV " + Procent(cv) + ") mniejszy" + wsrod +
                                       ": większy ma " + Procent(pcv.Powyzej) + " z nich");
                else
                    Dodaj(rozrzut, "rozrzut ofert (CV " + Procent(cv) + ") większy" + wsrod +
                                       ": mniejszy ma " + Procent(pcv.Ponizej) + " z nich");
            }
            if (w.ZwyciezcaDoSzacunku) {
                const Polozenie pc = rozklad_ceny.Poloz(Log(*w.ZwyciezcaDoSzacunku));
                const double cena = std::min(pc.z - 1, 3.0);
                if (cena > 0)
                    Dodaj(cena, "cena zwycięzcy wysoka wobec szacunku zamawiającego (" +
                                    Procent(*w.ZwyciezcaDoSzacunku) + " szacunku, więcej" + wsrod +
                                    ": mniej ma " + Procent(pc.Ponizej) + " z nich)");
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
