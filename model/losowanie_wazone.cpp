#include "model/losowanie_wazone.hpp"

#include "model/arytmetyka.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace zmowy {

namespace {

constexpr std::int64_t kMaks32 = std::numeric_limits<std::int32_t>::max();
/// ln 2 rounded to a long double.
constexpr long double kLn2 = 0.693147180559945309417232121458176568L;

/// A positive value as m * 2^e with m in [0.5, 1), so that a product of thousands of factors neither
/// overflows nor underflows; frexp and ldexp are exact, so the bits do not depend on the library.
struct Skalowana {
    long double m = 0.5L;
    std::int64_t e = 1; // 1 = 0.5 * 2^1

    void Razy(long double x) {
        m *= x;
        // Brought back into [0.5, 1) only when it strays far: frexp is slow, and the exponent is exact
        // either way.
        if (!(m >= 0x1p-512L && m <= 0x1p512L))
            Normuj();
    }
    void Normuj() {
        int w = 0;
        m = std::frexp(m, &w);
        e += w;
    }
    void RazyDwaDo(std::int64_t wykladnik) { e += wykladnik; }
};

/// 2^(j / 64) for j = 0 .. 63 from square roots of 2 (correctly rounded, so the same everywhere).
std::array<long double, 64> PotegiDwojki() {
    std::array<long double, 6> pierwiastki{}; // 2^(2^i / 64), i = 0 .. 5
    long double r = 2.0L;
    for (int i = 5; i >= 0; --i) {
        r = std::sqrt(r);
        pierwiastki[static_cast<std::size_t>(i)] = r;
    }
    std::array<long double, 64> t{};
    for (int j = 0; j < 64; ++j) {
        long double v = 1.0L;
        for (int i = 0; i < 6; ++i)
            if (j & (1 << i))
                v *= pierwiastki[static_cast<std::size_t>(i)];
        t[static_cast<std::size_t>(j)] = v;
    }
    return t;
}

const std::array<long double, 64>& Tablica() {
    static const std::array<long double, 64> t = PotegiDwojki();
    return t;
}

/// 2^(w / 64) as a long double: 0 below the extended range, infinity above it.
long double DwaDo64(std::int64_t w) {
    const std::int64_t calkowita = w >= 0 ? w / 64 : -((-w + 63) / 64);
    const std::int64_t ulamek = w - 64 * calkowita; // 0 .. 63
    if (calkowita < -20000)
        return 0.0L;
    if (calkowita > 20000)
        return std::numeric_limits<long double>::infinity();
    return std::ldexp(Tablica()[static_cast<std::size_t>(ulamek)], static_cast<int>(calkowita));
}

/// A uniform value in [0, 1) on the grid of 2^-64 (exact: a long double holds 64 bits).
long double Jednostajna(std::mt19937_64& g) {
    return static_cast<long double>(g()) * 0x1p-64L;
}

/// The tilt: the step s of one addition to the statistic in 1/64 steps, and for competitive areas how
/// far the costs look ahead, in 1/64 (see UstawKoszty).
struct Pochylenie {
    std::int64_t Krok = 0;
    std::int64_t Przewidywanie = 0;
};

/// The market as the draws use it, and one draw's state.
class Losowanie {
public:
    Losowanie(const Rynek& rynek, StatystykaOgona statystyka, bool najwieksze_najpierw)
        : A_(rynek.LiczbaObszarow()), kolizje_(statystyka == StatystykaOgona::Kolizje) {
        for (const auto k : rynek.Oferty())
            if (k > 0)
                oferty_.push_back(k);
        if (najwieksze_najpierw)
            std::stable_sort(oferty_.begin(), oferty_.end(), std::greater<>());
        // Collisions need every level up to the bidders placed; competitive areas only 0, 1 and "2 or more".
        poziomy_.assign(kolizje_ ? oferty_.size() + 2 : 3, 0);
        // k! A^k / (A ... (A-k+1)) for each k below A, which turns the programme's sum into
        // Z / C(A, k) (see Bidder).
        const std::int64_t najwiecej =
            oferty_.empty() ? 0 : *std::max_element(oferty_.begin(), oferty_.end());
        czynniki_.resize(static_cast<std::size_t>(std::min(najwiecej, A_ - 1) + 1));
        for (std::int64_t k = 0; k < static_cast<std::int64_t>(czynniki_.size()); ++k) {
            Skalowana c;
            for (std::int64_t i = 0; i < k; ++i)
                c.Razy(static_cast<long double>(i + 1) /
                       (1.0L - static_cast<long double>(i) / static_cast<long double>(A_)));
            c.Normuj();
            czynniki_[static_cast<std::size_t>(k)] = c;
        }
        odwrotnosc_A_ = 1.0L / static_cast<long double>(A_);
        odwrotnosci_.resize(static_cast<std::size_t>(najwiecej) + 2);
        for (std::size_t r = 1; r < odwrotnosci_.size(); ++r)
            odwrotnosci_[r] = 1.0L / static_cast<long double>(r);
    }

    std::int64_t Oferenci() const { return static_cast<std::int64_t>(oferty_.size()); }
    std::int64_t SumaOfert() const {
        std::int64_t s = 0;
        for (const auto k : oferty_)
            s += k;
        return s;
    }

    /// One weighted draw with tilt `p`: whether the statistic stayed at most `prog` and, if so,
    /// the weight (its value as m * 2^e). The draw stops as soon as the statistic passes `prog`, as
    /// neither count ever falls again.
    bool Losuj(std::mt19937_64& g, const Pochylenie& p, std::int64_t prog, Skalowana& waga) {
        std::fill(poziomy_.begin(), poziomy_.end(), 0);
        poziomy_[0] = A_;
        najwyzszy_ = 0;
        std::int64_t T = 0;
        // The sum over the chosen areas of their level's cost less the bidder's normalising cost, in
        // 1/64 steps: the proposal's product of x is 2^(-sum / 64) times the normalisers'.
        __int128 wykladnik_pochylenia = 0;
        waga = Skalowana{};
        if (!ustawione_ || p.Krok != ustawione_->Krok || p.Przewidywanie != ustawione_->Przewidywanie)
            UstawKoszty(p);
        const bool pochylone = p.Krok != 0;
        for (std::size_t i = 0; i < oferty_.size(); ++i) {
            const std::int64_t k = oferty_[i];
            std::int64_t dodane = 0;
            if (k >= A_) {
                // Every area: the proposal and the model agree, the ratio is 1.
                for (std::int64_t j = 0; j <= najwyzszy_; ++j)
                    dodane += poziomy_[static_cast<std::size_t>(j)] * Delta(j);
                PrzesunWszystkie();
            } else {
                dodane = Oferent(g, k, i, pochylone, waga, wykladnik_pochylenia);
            }
            T += dodane;
            if (T > prog)
                return false;
        }
        if (pochylone) {
            // 2^(sum / 64) as 2^(integer) * 2^(j / 64).
            const __int128 w = wykladnik_pochylenia;
            if (w > (__int128{1} << 62) || w < -(__int128{1} << 62))
                throw BladDanych(kZakres);
            const auto w64 = static_cast<std::int64_t>(w);
            const std::int64_t calkowita = w64 >= 0 ? w64 / 64 : -((-w64 + 63) / 64);
            waga.Razy(Tablica()[static_cast<std::size_t>(w64 - 64 * calkowita)]);
            waga.RazyDwaDo(calkowita);
        } else {
            // No tilt: the proposal is the model itself and every weight is 1 by definition (the
            // programme's ratio would be 1 up to its rounding).
            waga = Skalowana{};
        }
        return true;
    }

    static constexpr const char* kZakres =
        "Wag losowania ważonego nie da się przedstawić w zakresie liczb zmiennoprzecinkowych dla tego "
        "rynku.";

private:
    std::int64_t Delta(std::int64_t j) const { return kolizje_ ? j : (j == 1 ? 1 : 0); }

    /// The cost of level j to bidder i in 1/64 steps, the factor x = 2^(-cost / 64): for collisions
    /// s j, the addition times the step; for competitive areas one cost per level and bidder.
    std::int64_t Koszt(std::size_t i, std::int64_t j) const {
        return kolizje_ ? krok_ * j : koszty_[3 * i + static_cast<std::size_t>(j)];
    }

    /// For competitive areas the costs look ahead: an empty area chosen now becomes a single one, and
    /// turns competitive if a later bidder picks it too. With m the chance that an area escapes all
    /// later bidders (their k_j / A as in the model), a single area is worth about
    /// w = m + (1 - m) 2^(-s) of the tilt on the final count, so an empty area costs c = -log2 w (in 1/64
    /// steps, rounded up) and a single one s - c: early bidders, whose single areas will mostly be hit,
    /// are pushed into the competitive areas, the last bidder only away from the single ones. The
    /// empty area's cost is then scaled by `przewidywanie` / 64 (and the single one's lowered by as
    /// much); 0 is the myopic tilt, which sees only the bidder's own addition.
    void UstawKoszty(const Pochylenie& p) {
        ustawione_ = p;
        krok_ = p.Krok;
        if (kolizje_)
            return;
        koszty_.assign(3 * oferty_.size(), 0);
        const long double x1 = DwaDo64(-p.Krok);
        long double chybia = 1.0L; // m: the later bidders all miss a given area
        for (std::size_t i = oferty_.size(); i-- > 0;) {
            const long double w = chybia + (1.0L - chybia) * x1;
            // The smallest c in 0 .. s with 2^(-c / 64) <= w; w lies in [2^(-s / 64), 1].
            std::int64_t dol = -1, gora = p.Krok;
            while (gora - dol > 1) {
                const std::int64_t srodek = dol + (gora - dol) / 2;
                (DwaDo64(-srodek) <= w ? gora : dol) = srodek;
            }
            const std::int64_t u = gora * p.Przewidywanie / 64;
            koszty_[3 * i] = u;
            koszty_[3 * i + 1] = p.Krok - u;
            koszty_[3 * i + 2] = 0;
            chybia *= 1.0L - static_cast<long double>(std::min(oferty_[i], A_)) * odwrotnosc_A_;
        }
    }

    std::int64_t Nastepny(std::int64_t j) const {
        return kolizje_ ? j + 1 : std::min<std::int64_t>(j + 1, 2);
    }

    void Przesun(std::int64_t j, std::int64_t ile) {
        const std::int64_t n = Nastepny(j);
        poziomy_[static_cast<std::size_t>(j)] -= ile;
        poziomy_[static_cast<std::size_t>(n)] += ile;
        najwyzszy_ = std::max(najwyzszy_, n);
    }

    void PrzesunWszystkie() {
        for (std::int64_t j = najwyzszy_; j >= 0; --j)
            if (const std::int64_t h = poziomy_[static_cast<std::size_t>(j)]; h > 0 && Nastepny(j) != j)
                Przesun(j, h);
    }

    /// Places one bidder of k < A offers by the tilted proposal; multiplies `waga` by Z / C(A, k) and adds
    /// (added - c k) to `wykladnik`, c the normalising level below. Returns the addition to the statistic.
    std::int64_t Oferent(std::mt19937_64& g, std::int64_t k, std::size_t i, bool pochylone, Skalowana& waga,
                         __int128& wykladnik) {
        // The occupied levels, in the order of the programme: cheapest first.
        lista_.clear();
        for (std::int64_t j = 0; j <= najwyzszy_; ++j)
            if (poziomy_[static_cast<std::size_t>(j)] > 0)
                lista_.push_back(j);
        if (!kolizje_)
            std::stable_sort(lista_.begin(), lista_.end(),
                             [this, i](std::int64_t a, std::int64_t b) { return Koszt(i, a) < Koszt(i, b); });
        // c: the largest cost among the k cheapest areas. Dividing every factor by 2^(-c / 64) makes the
        // cheapest subset's product at least 1, so Z cannot underflow.
        std::int64_t c = 0;
        for (std::int64_t zebrane = 0; const auto j : lista_) {
            c = Koszt(i, j);
            zebrane += poziomy_[static_cast<std::size_t>(j)];
            if (zebrane >= k)
                break;
        }
        const std::size_t L = lista_.size();
        const auto K = static_cast<std::size_t>(k);
        // Level l's coefficients h^(r) / (A^r r!) x^r for r = 0 .. min(k, h), x = 2^(-(cost - c) / 64): the
        // binomial C(h, r) x^r scaled by r! / A^r so that no coefficient overflows whatever A is.
        wspolczynniki_.resize(L);
        for (std::size_t l = 0; l < L; ++l) {
            const std::int64_t h = poziomy_[static_cast<std::size_t>(lista_[l])];
            const long double x = pochylone ? DwaDo64(-(Koszt(i, lista_[l]) - c)) : 1.0L;
            if (!std::isfinite(x))
                throw BladDanych(kZakres);
            auto& w = wspolczynniki_[l];
            const auto R = static_cast<std::size_t>(std::min(k, h));
            w.assign(R + 1, 0.0L);
            w[0] = 1.0L;
            for (std::size_t r = 0; r < R; ++r)
                w[r + 1] = w[r] *
                           (static_cast<long double>(h - static_cast<std::int64_t>(r)) * odwrotnosc_A_) * x *
                           odwrotnosci_[r + 1];
        }
        // E_l[m]: the sum over splits of m areas among levels 0 .. l, each row scaled by a power of two
        // (its largest entry brought into [0.5, 1) when it strays past 2^-256 .. 2^256). Row l is zero past
        // m = nosnik (its levels hold no more areas), so the sums start where the row before is non-zero:
        // the zeros skipped would only have been added first, to nothing. The last row is wanted only at
        // m = k (the draw below forms its terms itself), so only that entry is summed, and scaled by
        // itself: the weight is a product, and a power of two moved from one factor to another changes no
        // bit of its value.
        wiersze_.resize(L);
        std::int64_t skala = 0;
        long double z = 0;
        std::size_t nosnik = 0;
        for (std::size_t l = 0; l < L; ++l) {
            const auto& w = wspolczynniki_[l];
            const std::size_t Rl = w.size() - 1;
            if (l + 1 == L) {
                if (l == 0) {
                    z = K <= Rl ? w[K] : 0.0L;
                } else if (K <= nosnik + Rl) {
                    const auto& P = wiersze_[l - 1];
                    for (std::size_t r = K > nosnik ? K - nosnik : 0; r <= std::min(K, Rl); ++r)
                        z += P[K - r] * w[r];
                }
                if (!std::isfinite(z))
                    throw BladDanych(kZakres);
                if (z > 0 && (z < 0x1p-256L || z > 0x1p256L)) {
                    int e = 0;
                    std::frexp(z, &e);
                    z = std::ldexp(z, -e);
                    skala += e;
                }
                break;
            }
            auto& E = wiersze_[l];
            E.assign(K + 1, 0.0L);
            if (l == 0) {
                std::copy(w.begin(), w.end(), E.begin());
                nosnik = std::min(K, Rl);
            } else {
                const auto& P = wiersze_[l - 1];
                const std::size_t dalej = std::min(K, nosnik + Rl);
                for (std::size_t m = 0; m <= dalej; ++m) {
                    long double s = 0;
                    for (std::size_t r = m > nosnik ? m - nosnik : 0; r <= std::min(m, Rl); ++r)
                        s += P[m - r] * w[r];
                    E[m] = s;
                }
                nosnik = dalej;
            }
            const long double najwieksza =
                *std::max_element(E.begin(), E.begin() + static_cast<std::ptrdiff_t>(nosnik) + 1);
            if (!(najwieksza > 0) || !std::isfinite(najwieksza))
                throw BladDanych(kZakres);
            if (najwieksza < 0x1p-256L || najwieksza > 0x1p256L) {
                // Multiplying by a power of two is exact.
                int e = 0;
                std::frexp(najwieksza, &e);
                const long double czynnik = std::ldexp(1.0L, -e);
                for (std::size_t m = 0; m <= nosnik; ++m)
                    E[m] *= czynnik;
                skala += e;
            }
        }
        if (!(z > 0))
            throw BladDanych(kZakres);
        // The split, drawn backwards: level l takes r of the m areas left with weight E_(l-1)[m - r] w_l[r].
        podzial_.assign(L, 0);
        std::size_t m = K;
        for (std::size_t l = L; l-- > 1 && m > 0;) {
            const auto& P = wiersze_[l - 1];
            const auto& w = wspolczynniki_[l];
            const std::size_t R = std::min(m, w.size() - 1);
            long double suma = 0;
            for (std::size_t r = 0; r <= R; ++r)
                suma += P[m - r] * w[r];
            const long double cel = Jednostajna(g) * suma;
            long double narastajaco = 0;
            std::size_t wybrane = R + 1;
            std::size_t ostatnie_dodatnie = 0;
            for (std::size_t r = 0; r <= R; ++r) {
                const long double v = P[m - r] * w[r];
                if (v > 0)
                    ostatnie_dodatnie = r;
                narastajaco += v;
                if (v > 0 && cel < narastajaco) {
                    wybrane = r;
                    break;
                }
            }
            if (wybrane > R) // the rounding of the running sum left the target past its end
                wybrane = ostatnie_dodatnie;
            podzial_[l] = static_cast<std::int64_t>(wybrane);
            m -= wybrane;
        }
        podzial_[0] = static_cast<std::int64_t>(m); // the first level's row was the coefficients themselves
        std::int64_t dodane = 0, koszt = 0;
        for (std::size_t l = L; l-- > 0;) {
            const std::int64_t j = lista_[l], ile = podzial_[l];
            if (ile == 0)
                continue;
            dodane += ile * Delta(j);
            koszt += ile * (Koszt(i, j) - c);
            if (Nastepny(j) != j)
                Przesun(j, ile);
        }
        if (pochylone) {
            const Skalowana& f = czynniki_[static_cast<std::size_t>(k)];
            waga.Razy(z * f.m);
            waga.RazyDwaDo(skala + f.e);
            wykladnik += koszt;
        }
        return dodane;
    }

    std::int64_t A_;
    bool kolizje_;
    std::vector<std::int64_t> oferty_;
    std::vector<Skalowana> czynniki_; // by k, for k < A
    long double odwrotnosc_A_ = 0;
    std::vector<long double> odwrotnosci_; // 1 / r
    std::vector<std::int64_t> poziomy_;    // areas at each occupancy level
    std::int64_t najwyzszy_ = 0;           // the highest level that may be occupied
    std::int64_t krok_ = 0;
    std::optional<Pochylenie> ustawione_; // the tilt the costs were computed for
    std::vector<std::int64_t> koszty_;    // competitive areas: 3 costs per bidder
    std::vector<std::int64_t> lista_;
    std::vector<std::vector<long double>> wspolczynniki_, wiersze_;
    std::vector<std::int64_t> podzial_;
};

/// The running sums of one set of draws: hits and the sums of their weights and squared weights, scaled
/// by 2^-e0 (e0 the first hit's exponent) so that a tail of 10^-3000 still squares within range.
struct Sumy {
    std::int64_t losowania = 0, trafienia = 0;
    std::int64_t e0 = 0;
    long double s1 = 0, s2 = 0;

    void Dodaj(bool trafienie, const Skalowana& w) {
        ++losowania;
        if (!trafienie)
            return;
        if (trafienia++ == 0)
            e0 = w.e;
        const long double v =
            std::ldexp(w.m, static_cast<int>(std::clamp<std::int64_t>(w.e - e0, -30000, 30000)));
        s1 += v;
        s2 += v * v;
    }
    /// The sample's relative variance of the terms, Var / mean^2; infinite without a hit.
    long double WzglednaWariancja() const {
        if (trafienia == 0)
            return std::numeric_limits<long double>::infinity();
        const long double n = static_cast<long double>(losowania);
        return std::max(0.0L, n * s2 / (s1 * s1) - 1.0L);
    }
};

constexpr std::uint64_t kStrumienPilota = std::uint64_t{1} << 32;
constexpr std::uint64_t kStrumienWyboru = std::uint64_t{2} << 32;

} // namespace

SzacunekWazony SzacujOgonWazony(const Rynek& rynek, StatystykaOgona statystyka, std::int64_t prog,
                                std::int64_t N, std::uint32_t ziarno, const PostepLosowaniaWazonego& postep,
                                const OpcjeLosowaniaWazonego& opcje) {
    if (N < 1 || N > kMaks32)
        throw BladDanych("Liczba losowań ważonych musi być liczbą od 1 do " + std::to_string(kMaks32) +
                         "; podano " + std::to_string(N) + ".");
    SzacunekWazony w;
    w.Zamowione = N;
    if (prog < 0)
        return w;
    Losowanie los(rynek, statystyka, opcje.NajwiekszeNajpierw);
    const auto Dalej = [&](std::int64_t wykonane) { return !postep || postep(wykonane, N); };

    // The pilot, from streams of its own: the smallest step whose tilted draws reach the tail at least half
    // the time (the tilt that makes the tail typical), by bisection with the same draws at every step;
    // then the step of the smallest relative variance among a few around it.
    Skalowana waga;
    std::int32_t krok = 0;
    const std::int64_t u0 = std::clamp(opcje.Przewidywanie.value_or(kPrzewidywanie), 0, kMaksPrzewidywanie);
    if (opcje.Krok) {
        krok = std::clamp(*opcje.Krok, 0, kMaksKrokPochylenia);
    } else {
        const std::int64_t n1 = std::clamp<std::int64_t>(N / 256, 64, 512);
        const std::int64_t n2 = std::clamp<std::int64_t>(N / 128, 128, 2048);
        const auto Trafienia = [&](std::int32_t k) {
            std::mt19937_64 g(ziarno + kStrumienPilota);
            std::int64_t t = 0;
            for (std::int64_t i = 0; i < n1; ++i)
                t += los.Losuj(g, Pochylenie{k, u0}, prog, waga) ? 1 : 0;
            w.LosowaniaPilota += n1;
            return t;
        };
        std::int32_t dol = 0, gora = kMaksKrokPochylenia;
        if (2 * Trafienia(0) >= n1) {
            gora = 0;
        } else {
            while (gora - dol > 1) {
                if (!Dalej(0)) {
                    w.Przerwane = true;
                    return w;
                }
                const std::int32_t srodek = (dol + gora) / 2;
                (2 * Trafienia(srodek) >= n1 ? gora : dol) = srodek;
            }
        }
        krok = gora;
        if (krok > 0) {
            long double najlepsza = std::numeric_limits<long double>::infinity();
            std::int32_t wybrany = krok;
            for (const int procent : {50, 75, 100, 125, 150}) {
                if (!Dalej(0)) {
                    w.Przerwane = true;
                    return w;
                }
                const std::int32_t k = std::clamp(krok * procent / 100, 1, kMaksKrokPochylenia);
                std::mt19937_64 g(ziarno + kStrumienWyboru);
                Sumy s;
                for (std::int64_t i = 0; i < n2; ++i) {
                    const bool t = los.Losuj(g, Pochylenie{k, u0}, prog, waga);
                    s.Dodaj(t, waga);
                }
                w.LosowaniaPilota += n2;
                // Too few hits say nothing of the variance.
                if (s.trafienia >= 10 && s.WzglednaWariancja() < najlepsza) {
                    najlepsza = s.WzglednaWariancja();
                    wybrany = k;
                }
            }
            krok = wybrany;
        }
    }
    w.Krok = krok;
    w.Theta = static_cast<double>(static_cast<long double>(krok) / 64.0L * kLn2);

    // The main draws, in pieces of about a million elementary steps between two looks at the progress.
    const std::int64_t praca = std::max<std::int64_t>(1, 4 * (los.SumaOfert() + los.Oferenci()));
    const std::int64_t kawalek = std::clamp<std::int64_t>((std::int64_t{1} << 20) / praca, 1, 65536);
    std::mt19937_64 g(ziarno);
    Sumy s;
    while (s.losowania < N) {
        const std::int64_t koniec = std::min(N, s.losowania + kawalek);
        while (s.losowania < koniec) {
            const bool t = los.Losuj(g, Pochylenie{krok, u0}, prog, waga);
            s.Dodaj(t, waga);
        }
        if (s.losowania < N && !Dalej(s.losowania)) {
            w.Przerwane = true;
            break;
        }
    }
    w.Losowania = s.losowania;
    w.Trafienia = s.trafienia;
    if (s.trafienia == 0)
        return w;
    const long double n = static_cast<long double>(s.losowania);
    const auto e0 = static_cast<int>(std::clamp<std::int64_t>(s.e0, -30000, 30000));
    const long double srednia = s.s1 / n; // scaled by 2^-e0
    // The sample variance of the N terms weight * [hit], zeros included.
    const long double wariancja =
        s.losowania > 1 ? std::max(0.0L, (s.s2 - n * srednia * srednia) / (n - 1)) : 0.0L;
    const long double se = std::sqrt(wariancja / n);
    w.p = std::ldexp(srednia, e0);
    w.BladStandardowy = std::ldexp(se, e0);
    w.BladWzgledny = se / srednia;
    w.Dolna = std::max(0.0L, *w.p - 1.96L * w.BladStandardowy);
    w.Gorna = *w.p + 1.96L * w.BladStandardowy;
    return w;
}

} // namespace zmowy
