#include "model/rozklad.hpp"

#include "model/arytmetyka.hpp"
#include "model/symbol_newtona.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace zmowy {

namespace {

constexpr std::int64_t kMaks64 = std::numeric_limits<std::int64_t>::max();

std::string OpisParametrow(const Rynek& r) {
    std::string k = std::to_string(r.NajmniejOfert());
    if (!r.RowneOferty())
        k = "od " + k + " do " + std::to_string(r.NajwiecejOfert());
    return "A = " + std::to_string(r.LiczbaObszarow()) + ", F = " + std::to_string(r.LiczbaFirm()) +
           ", k = " + k;
}

/// The refusal beyond the budget: names the distribution, the market and the limit that was hit.
[[noreturn]] void PozaLimitem(const char* czego, const Rynek& r, const std::string& powod) {
    throw BladDanych(std::string("Dokładnego rozkładu ") + czego + " dla " + OpisParametrow(r) +
                     " nie da się policzyć w granicach limitu obliczeń (" + powod +
                     "). Skorzystaj z oszacowania z symulacji: średniej z partii prób i jej przedziału.");
}

constexpr const char* kKolizji = "liczby kolizji";
constexpr const char* kObszarow = "liczby obszarów konkurencyjnych";

std::string PowodStany(const LimitRozkladu& limit) {
    return "ponad " + std::to_string(limit.MaksStanow) + " stanów w jednym kroku albo ponad " +
           std::to_string(limit.MaksPamieci >> 20) + " MiB pamięci na stany";
}
std::string PowodKroki(std::uint64_t limit) {
    return "ponad " + std::to_string(limit) + " kroków obliczeń";
}
std::string PowodDlugosc(std::size_t limit) {
    return "wynik miałby ponad " + std::to_string(limit) + " pozycji";
}

/// x^n for n >= 0 by repeated squaring; 0^0 = 1.
long double Pot(long double x, std::int64_t n) {
    long double wynik = 1.0L;
    while (n > 0) {
        if (n & 1)
            wynik *= x;
        x *= x;
        n >>= 1;
    }
    return wynik;
}

/// Common preparation of both programmes: the binomials C(n, j), j <= k (the most offers of a bidder),
/// for every n an occupancy group can hold, and 1 / C(A, k_i) for every bidder's k_i.
///
/// After any number of bidders every group other than the empty areas holds at most min(A, S) areas,
/// S the offers of all bidders, and the empty areas number at least A - S, so the table keeps two blocks
/// of rows: 0..L and H..A.
class Dwumiany {
public:
    Dwumiany(const Rynek& r, std::int64_t Fk, std::size_t maks, const char* czego) : k_(r.NajwiecejOfert()) {
        const std::int64_t A = r.LiczbaObszarow();
        const std::int64_t k = k_;
        L_ = std::min(A, Fk);
        H_ = std::max(L_ + 1, A - Fk);
        const std::int64_t wiersze = (L_ + 1) + (H_ <= A ? A - H_ + 1 : 0);
        const auto kolumny = static_cast<std::size_t>(k + 1);
        if (static_cast<std::uint64_t>(wiersze) > maks / kolumny)
            PozaLimitem(czego, r,
                        "tablica współczynników dwumianowych miałaby ponad " + std::to_string(maks) +
                            " pozycji");
        dol_.assign(static_cast<std::size_t>(L_ + 1) * kolumny, 0.0L);
        for (std::int64_t n = 0; n <= L_; ++n) {
            long double* w = Wiersz(dol_, n);
            w[0] = 1.0L;
            if (n > 0) {
                const long double* p = Wiersz(dol_, n - 1);
                for (std::int64_t j = 1; j <= k; ++j)
                    w[j] = p[j - 1] + p[j];
            }
        }
        if (H_ <= A) {
            gora_.assign(static_cast<std::size_t>(A - H_ + 1) * kolumny, 0.0L);
            long double* w = Wiersz(gora_, 0);
            w[0] = 1.0L;
            for (std::int64_t j = 1; j <= k; ++j)
                w[j] = j <= 64
                           ? SymbolNewtonaExt(H_, j)
                           : w[j - 1] * static_cast<long double>(H_ - j + 1) / static_cast<long double>(j);
            for (std::int64_t n = H_ + 1; n <= A; ++n) {
                long double* v = Wiersz(gora_, n - H_);
                const long double* p = Wiersz(gora_, n - H_ - 1);
                v[0] = 1.0L;
                for (std::int64_t j = 1; j <= k; ++j)
                    v[j] = p[j - 1] + p[j];
            }
        }
        odwrotnosc_.assign(static_cast<std::size_t>(k + 1), 0.0L);
        for (const auto& g : r.Grupy()) {
            long double& o = odwrotnosc_[static_cast<std::size_t>(g.OfertNaFirme)];
            if (o > 0.0L)
                continue;
            const long double wszystkie = (*this)(A, g.OfertNaFirme);
            if (!std::isfinite(wszystkie) || !(wszystkie > 0.0L))
                PozaLimitem(czego, r, "liczba C(A, k) wykracza poza zakres liczb zmiennoprzecinkowych");
            o = 1.0L / wszystkie;
        }
    }

    /// C(n, j) for 0 <= j <= k and n in one of the two blocks.
    long double operator()(std::int64_t n, std::int64_t j) const {
        const auto kol = static_cast<std::size_t>(k_ + 1);
        if (n <= L_)
            return dol_[static_cast<std::size_t>(n) * kol + static_cast<std::size_t>(j)];
        return gora_[static_cast<std::size_t>(n - H_) * kol + static_cast<std::size_t>(j)];
    }

    /// 1 / C(A, k) for a bidder's k.
    long double Odwrotnosc(std::int64_t k) const { return odwrotnosc_[static_cast<std::size_t>(k)]; }

private:
    long double* Wiersz(std::vector<long double>& blok, std::int64_t i) {
        return blok.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(k_ + 1);
    }

    std::int64_t k_;
    std::int64_t L_ = 0;
    std::int64_t H_ = 0;
    std::vector<long double> dol_, gora_;
    std::vector<long double> odwrotnosc_;
};

/// Checks shared by both programmes once the market is valid and the case is not degenerate (two
/// drawing bidders or more): every bidder costs at least one step, and the binomial table needs k + 1
/// columns for the largest k. Returns S, the offers of all bidders, which then fits comfortably.
std::int64_t SprawdzBudzet(const Rynek& r, const LimitRozkladu& limit, const char* czego) {
    if (static_cast<std::uint64_t>(r.LiczbaFirm()) > limit.MaksKrokow)
        PozaLimitem(czego, r, PowodKroki(limit.MaksKrokow));
    if (static_cast<std::uint64_t>(r.NajwiecejOfert()) >= limit.MaksStanow)
        PozaLimitem(czego, r, PowodStany(limit));
    const std::int64_t S = r.SumaOfert();
    if (S == std::numeric_limits<std::int64_t>::max())
        PozaLimitem(czego, r, PowodKroki(limit.MaksKrokow));
    return S;
}

/// Bidders that draw (k_i >= 1), in order; the others change nothing.
std::int64_t LosujacychFirm(const Rynek& r) {
    std::int64_t F = 0;
    for (const auto& g : r.Grupy())
        if (g.OfertNaFirme >= 1)
            F += g.LiczbaFirm;
    return F;
}

/// The offers of the last drawing bidder.
std::int64_t OfertyOstatniej(const Rynek& r) {
    for (auto g = r.Grupy().rbegin(); g != r.Grupy().rend(); ++g)
        if (g->OfertNaFirme >= 1)
            return g->OfertNaFirme;
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// Collisions: the state is the histogram of occupancy levels 1 .. F-1 (the empty areas follow from A),
// each level's count in its own bit field. Fields never straddle a word, so adding a signed change of
// the counts to the packed words, modulo 2^64, gives the packed new histogram.

/// Open-addressing hash table (linear probing) from packed histograms to probabilities. An entry is W
/// key words followed by the probability's 16 bytes, all in one run of words, so a lookup touches one
/// place in memory. Stored probabilities are positive: an entry whose probability bytes are all zero is
/// empty.
class MapaStanow {
public:
    /// `limit` states at most, and a slot table of at most `bajty` bytes.
    MapaStanow(std::size_t W, std::size_t limit, std::size_t bajty) : W_(W), E_(W + 2), limit_(limit) {
        const std::size_t wpisy = bajty / (E_ * sizeof(std::uint64_t));
        maksPojemnosc_ = wpisy < 4 ? 2 : std::bit_floor(wpisy);
        Przebuduj(std::min<std::size_t>(1024, maksPojemnosc_));
    }

    /// Hash of a key, for Dodaj and Przygotuj.
    std::size_t Skrot(const std::uint64_t* klucz) const {
        std::uint64_t h = 0x9E3779B97F4A7C15ull;
        for (std::size_t w = 0; w < W_; ++w) {
            h ^= klucz[w];
            h *= 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
        }
        h *= 0x94D049BB133111EBull;
        h ^= h >> 29;
        return static_cast<std::size_t>(h);
    }

    /// Asks the processor to fetch the slot where a key with this hash starts its search.
    void Przygotuj(std::size_t skrot) const { __builtin_prefetch(wpisy_.data() + (skrot & maska_) * E_, 1); }

    /// Adds p > 0 to the probability of the state; false when the state is new and the table is full.
    bool Dodaj(const std::uint64_t* klucz, std::size_t skrot, long double p) {
        std::size_t s = skrot & maska_;
        for (;;) {
            std::uint64_t* e = wpisy_.data() + s * E_;
            if (Pusty(e))
                break;
            if (Rowne(e, klucz)) {
                Zapisz(e, Wartosc(e) + p);
                return true;
            }
            s = (s + 1) & maska_;
        }
        if (rozmiar_ >= limit_ || (2 * (rozmiar_ + 1) > Pojemnosc() && Pojemnosc() >= maksPojemnosc_))
            return false;
        std::uint64_t* e = wpisy_.data() + s * E_;
        std::memcpy(e, klucz, W_ * sizeof(std::uint64_t));
        Zapisz(e, p);
        ++rozmiar_;
        if (2 * rozmiar_ > Pojemnosc())
            Przebuduj(2 * Pojemnosc());
        return true;
    }

    std::size_t Rozmiar() const { return rozmiar_; }
    std::size_t Pojemnosc() const { return maska_ + 1; }
    /// Entry s of the table (0 <= s < Pojemnosc()); its key, or nullptr for an empty slot.
    const std::uint64_t* Klucz(std::size_t s) const {
        const std::uint64_t* e = wpisy_.data() + s * E_;
        return Pusty(e) ? nullptr : e;
    }
    long double P(std::size_t s) const { return Wartosc(wpisy_.data() + s * E_); }

    void Wyczysc() {
        std::fill(wpisy_.begin(), wpisy_.end(), 0u);
        rozmiar_ = 0;
    }

private:
    bool Pusty(const std::uint64_t* e) const { return (e[W_] | e[W_ + 1]) == 0; }
    bool Rowne(const std::uint64_t* e, const std::uint64_t* klucz) const {
        for (std::size_t w = 0; w < W_; ++w)
            if (e[w] != klucz[w])
                return false;
        return true;
    }
    long double Wartosc(const std::uint64_t* e) const {
        long double p = 0.0L;
        std::memcpy(&p, e + W_, sizeof p);
        return p;
    }
    void Zapisz(std::uint64_t* e, long double p) const {
        e[W_] = 0; // the padding bytes of the extended value stay zero
        e[W_ + 1] = 0;
        std::memcpy(e + W_, &p, 10);
    }

    void Przebuduj(std::size_t pojemnosc) {
        std::vector<std::uint64_t> stare(pojemnosc * E_, 0u);
        stare.swap(wpisy_);
        const std::size_t staraPojemnosc = stare.size() / E_;
        maska_ = pojemnosc - 1;
        for (std::size_t t = 0; t < staraPojemnosc; ++t) {
            const std::uint64_t* e = stare.data() + t * E_;
            if (Pusty(e))
                continue;
            std::size_t s = Skrot(e) & maska_;
            while (!Pusty(wpisy_.data() + s * E_))
                s = (s + 1) & maska_;
            std::memcpy(wpisy_.data() + s * E_, e, E_ * sizeof(std::uint64_t));
        }
    }

    std::size_t W_, E_;
    std::size_t limit_;
    std::size_t maksPojemnosc_ = 2;
    std::vector<std::uint64_t> wpisy_;
    std::size_t maska_ = 0;
    std::size_t rozmiar_ = 0;
};

class ProgramKolizji {
public:
    /// `maks`: the largest collision count kept (>= 0). A state with more collisions is dropped, as its
    /// count can only grow; the result then holds P(collisions = i) for i = 0 .. maks only.
    ProgramKolizji(const Rynek& r, std::int64_t S, std::int64_t maks, const LimitRozkladu& limit)
        : rynek_(r), A_(r.LiczbaObszarow()), F_(LosujacychFirm(r)), maks_(maks), limit_(limit),
          dwumiany_(r, S, limit.MaksStanow, kKolizji) {
        const std::int64_t A = A_, F = F_;
        // Field of level l (1 <= l <= F-1): a stored state lacks the last drawing bidder, so it holds at
        // most S' = S - (its offers) offers and at most S' / l areas of level l.
        const std::int64_t zapisane = S - OfertyOstatniej(r);
        slowo_.assign(static_cast<std::size_t>(F), 0);
        przesuniecie_.assign(static_cast<std::size_t>(F), 0);
        maska_.assign(static_cast<std::size_t>(F), 0);
        std::size_t w = 0;
        int zajete = 0;
        for (std::int64_t l = 1; l <= F - 1; ++l) {
            const std::int64_t ile = std::min(A, zapisane / l);
            const auto bity = static_cast<int>(std::bit_width(static_cast<std::uint64_t>(ile)));
            if (zajete + bity > 64) {
                ++w;
                zajete = 0;
            }
            const auto i = static_cast<std::size_t>(l);
            slowo_[i] = w;
            przesuniecie_[i] = zajete;
            maska_[i] = bity == 64 ? ~0ull : (1ull << bity) - 1;
            zajete += bity;
        }
        W_ = w + 1;
        klucz_.assign(W_, 0);
        nowy_.assign(W_, 0);
        kolejka_.assign(kKolejka * W_, 0);
        licznosc_.assign(static_cast<std::size_t>(F + 1), 0);
        poziom_.assign(static_cast<std::size_t>(F + 1), 0);
        zapas_.assign(static_cast<std::size_t>(F + 2), 0);
    }

    std::vector<long double> Licz(std::size_t dlugosc) {
        wynik_.assign(dlugosc, 0.0L);
        MapaStanow biezaca(W_, limit_.MaksStanow, limit_.MaksPamieci / 2);
        MapaStanow nastepna(W_, limit_.MaksStanow, limit_.MaksPamieci / 2);
        if (!biezaca.Dodaj(klucz_.data(), biezaca.Skrot(klucz_.data()),
                           1.0L)) // no bidder yet: all areas empty
            PozaLimitem(kKolizji, rynek_, PowodStany(limit_));
        std::int64_t f = 0;
        for (const auto& g : rynek_.Grupy()) {
            if (g.OfertNaFirme < 1)
                continue;
            k_ = g.OfertNaFirme;
            for (std::int64_t i = 0; i < g.LiczbaFirm && biezaca.Rozmiar() > 0; ++i, ++f) {
                // (empty: all mass beyond maks_)
                ostatni_ = f == F_ - 1;
                nastepna.Wyczysc();
                docelowa_ = &nastepna;
                for (std::size_t s = 0; s < biezaca.Pojemnosc(); ++s)
                    if (const std::uint64_t* klucz = biezaca.Klucz(s))
                        Rozwin(klucz, biezaca.P(s), f);
                while (oczekujace_ > 0)
                    Wstaw();
                std::swap(biezaca, nastepna);
            }
        }
        return std::move(wynik_);
    }

private:
    /// Adds the next bidder to one state with f bidders.
    void Rozwin(const std::uint64_t* klucz, long double p, std::int64_t f) {
        std::copy(klucz, klucz + W_, nowy_.begin());
        std::int64_t zajete = 0;
        kolizje_ = 0;
        liczbaPoziomow_ = 0;
        for (std::int64_t l = f; l >= 1; --l) {
            const auto i = static_cast<std::size_t>(l);
            const auto a = static_cast<std::int64_t>((klucz[slowo_[i]] >> przesuniecie_[i]) & maska_[i]);
            if (a > 0) {
                poziom_[liczbaPoziomow_] = l;
                licznosc_[liczbaPoziomow_] = a;
                ++liczbaPoziomow_;
                zajete += a;
                kolizje_ += a * (l * (l - 1) / 2);
            }
        }
        if (A_ - zajete > 0) {
            poziom_[liczbaPoziomow_] = 0;
            licznosc_[liczbaPoziomow_] = A_ - zajete;
            ++liczbaPoziomow_;
        }
        // zapas_[i]: areas in the groups i, i+1, ... (the highest level first), for pruning.
        zapas_[liczbaPoziomow_] = 0;
        for (std::size_t i = liczbaPoziomow_; i-- > 0;)
            zapas_[i] = zapas_[i + 1] + licznosc_[i];
        Policz(static_cast<std::uint64_t>(f) + liczbaPoziomow_);
        Podziel(0, k_, p * dwumiany_.Odwrotnosc(k_), 0);
    }

    /// Chooses how many of the remaining r areas fall in group i and beyond. On entry
    /// kolizje_ + dodane <= maks_; every area put in group i adds l collisions.
    void Podziel(std::size_t i, std::int64_t r, long double waga, std::int64_t dodane) {
        const std::int64_t a = licznosc_[i];
        const std::int64_t l = poziom_[i];
        const std::int64_t wolne = maks_ - kolizje_ - dodane; // collisions still allowed, >= 0
        if (i + 1 == liczbaPoziomow_) { // the last group takes the rest (r <= a by the pruning)
            if (r * l > wolne)
                return; // over the kept count: the mass belongs to the tail beyond maks_
            Przesun(l, r);
            Zapisz(waga * dwumiany_(a, r), dodane + r * l);
            Przesun(l, -r);
            return;
        }
        const std::int64_t od = std::max<std::int64_t>(0, r - zapas_[i + 1]);
        const std::int64_t dok = l > 0 ? std::min({r, a, wolne / l}) : std::min(r, a);
        if (dok < od)
            return;
        Przesun(l, od);
        for (std::int64_t j = od; j <= dok; ++j) {
            Podziel(i + 1, r - j, waga * dwumiany_(a, j), dodane + j * l);
            if (j < dok)
                Przesun(l, 1);
        }
        Przesun(l, -dok);
    }

    /// Moves j areas from level l to level l+1 in the packed key (j may be negative to undo).
    void Przesun(std::int64_t l, std::int64_t j) {
        if (ostatni_ || j == 0)
            return; // the last bidder's states are not stored
        const auto u = static_cast<std::uint64_t>(j);
        if (l >= 1) {
            const auto i = static_cast<std::size_t>(l);
            nowy_[slowo_[i]] -= u << przesuniecie_[i];
        }
        const auto i = static_cast<std::size_t>(l + 1);
        nowy_[slowo_[i]] += u << przesuniecie_[i];
    }

    void Zapisz(long double waga, std::int64_t dodane) {
        Policz(1);
        if (!(waga > 0.0L))
            return; // underflow: the state no longer carries probability
        if (ostatni_) {
            wynik_[static_cast<std::size_t>(kolizje_ + dodane)] += waga;
        } else {
            // The insertion waits in a short queue while its slot is fetched from memory.
            if (oczekujace_ == kKolejka)
                Wstaw();
            const std::size_t i = (poczatek_ + oczekujace_) % kKolejka;
            std::copy(nowy_.begin(), nowy_.end(), kolejka_.begin() + static_cast<std::ptrdiff_t>(i * W_));
            skroty_[i] = docelowa_->Skrot(nowy_.data());
            wagi_[i] = waga;
            docelowa_->Przygotuj(skroty_[i]);
            ++oczekujace_;
        }
    }

    /// Inserts the oldest waiting state.
    void Wstaw() {
        const std::size_t i = poczatek_;
        if (!docelowa_->Dodaj(kolejka_.data() + i * W_, skroty_[i], wagi_[i]))
            PozaLimitem(kKolizji, rynek_, PowodStany(limit_));
        poczatek_ = (poczatek_ + 1) % kKolejka;
        --oczekujace_;
    }

    void Policz(std::uint64_t ile) {
        kroki_ += ile;
        if (kroki_ > limit_.MaksKrokow)
            PozaLimitem(kKolizji, rynek_, PowodKroki(limit_.MaksKrokow));
    }

    const Rynek& rynek_;
    std::int64_t A_, F_; // F_: the drawing bidders
    std::int64_t k_ = 0; // offers of the bidder being added
    std::int64_t maks_;
    LimitRozkladu limit_;
    Dwumiany dwumiany_;
    std::size_t W_ = 1;
    std::vector<std::size_t> slowo_;
    std::vector<int> przesuniecie_;
    std::vector<std::uint64_t> maska_;
    std::vector<std::uint64_t> klucz_, nowy_;
    std::vector<std::int64_t> licznosc_, poziom_, zapas_;
    std::size_t liczbaPoziomow_ = 0;
    std::int64_t kolizje_ = 0;
    bool ostatni_ = false;
    MapaStanow* docelowa_ = nullptr;
    static constexpr std::size_t kKolejka = 16;
    std::vector<std::uint64_t> kolejka_;
    std::size_t skroty_[kKolejka] = {};
    long double wagi_[kKolejka] = {};
    std::size_t poczatek_ = 0, oczekujace_ = 0;
    std::vector<long double> wynik_;
    std::uint64_t kroki_ = 0;
};

/// The largest collision count, the sum over pairs of min(k_i, k_j) (C(F, 2) * k for equal offers), or
/// -1 when it leaves the signed 64-bit range.
std::int64_t MaksKolizji(const Rynek& r) {
    std::vector<GrupaFirm> grupy;
    for (const auto& g : r.Grupy())
        if (g.OfertNaFirme >= 1)
            grupy.push_back(g);
    std::sort(grupy.begin(), grupy.end(),
              [](const GrupaFirm& x, const GrupaFirm& y) { return x.OfertNaFirme < y.OfertNaFirme; });
    using u128 = unsigned __int128;
    constexpr auto kGranica = static_cast<u128>(std::numeric_limits<std::int64_t>::max());
    u128 wynik = 0;
    u128 dalej = 0; // bidders with more offers than the group in hand
    for (const auto& g : grupy)
        dalej += static_cast<u128>(g.LiczbaFirm);
    for (const auto& g : grupy) {
        const auto c = static_cast<u128>(g.LiczbaFirm), k = static_cast<u128>(g.OfertNaFirme);
        dalej -= c;
        // Both factors below 2^63 and the sum checked at every step, so nothing wraps in 128 bits
        // before the check (C(c, 2) < 2^125 / k is not guaranteed; divide first).
        const u128 pary = c % 2 == 0 ? (c / 2) * (c - 1) : c * ((c - 1) / 2);
        if (pary > kGranica || (k != 0 && pary > kGranica / k))
            return -1;
        wynik += pary * k;
        if (c * k > kGranica || (dalej != 0 && c * k > kGranica / dalej))
            return -1;
        wynik += c * k * dalej;
        if (wynik > kGranica)
            return -1;
    }
    return static_cast<std::int64_t>(wynik);
}

} // namespace

void SprawdzParametryRozkladu(std::int64_t A, std::int64_t F, std::int64_t k) {
    if (A < 1)
        throw BladDanych("Liczba obszarów działania A musi wynosić co najmniej 1; podano " +
                         std::to_string(A) + ".");
    if (F < 0)
        throw BladDanych("Liczba oferentów F nie może być ujemna (dozwolone od 0 wzwyż); podano " +
                         std::to_string(F) + ".");
    if (k < 0 || k > A)
        throw BladDanych("Liczba ofert składanych przez oferenta k musi należeć do przedziału od 0 do A = " +
                         std::to_string(A) + "; podano " + std::to_string(k) + ".");
}

void SprawdzParametryRozkladu(const Rynek& r) {
    const std::int64_t A = r.LiczbaObszarow();
    if (r.RowneOferty()) {
        SprawdzParametryRozkladu(A, r.LiczbaFirm(), r.OfertNaFirme());
        return;
    }
    if (A < 1)
        throw BladDanych("Liczba obszarów działania A musi wynosić co najmniej 1; podano " +
                         std::to_string(A) + ".");
    std::int64_t i = 0;
    for (const auto& g : r.Grupy()) {
        if (g.OfertNaFirme < 0 || g.OfertNaFirme > A)
            throw BladDanych("Liczba ofert oferenta nr " + std::to_string(i + 1) +
                             " musi należeć do przedziału od 0 do A = " + std::to_string(A) + "; podano " +
                             std::to_string(g.OfertNaFirme) + ".");
        i += g.LiczbaFirm;
    }
}

namespace {

/// P(collisions = i) for i = 0 .. min(maks, R), R the largest count, maks >= 0; kMaks64 gives the whole
/// distribution. The states past maks are dropped, so a small maks needs far fewer states and steps.
std::vector<long double> RozkladKolizji(const Rynek& r, std::int64_t maks, const LimitRozkladu& limit) {
    SprawdzParametryRozkladu(r);
    if (LosujacychFirm(r) <= 1)
        return {1.0L};
    std::int64_t R = MaksKolizji(r);
    if (R < 0) // beyond the 64-bit range: only a smaller maks can be computed
        R = kMaks64;
    const std::int64_t zakres = std::min(R, maks);
    if (static_cast<std::uint64_t>(zakres) >= limit.MaksStanow)
        PozaLimitem(kKolizji, r, PowodDlugosc(limit.MaksStanow));
    const std::int64_t S = SprawdzBudzet(r, limit, kKolizji);
    ProgramKolizji program(r, S, zakres, limit);
    return program.Licz(static_cast<std::size_t>(zakres + 1));
}

/// P(competitive areas = i) for i = 0 .. min(maks, A, floor(S/2)), S the offers of all bidders, maks >= 0;
/// kMaks64 gives the whole distribution. The cells with more than maks competitive areas are never formed.
std::vector<long double> RozkladObszarow(const Rynek& r, std::int64_t maks, const LimitRozkladu& limit) {
    SprawdzParametryRozkladu(r);
    if (LosujacychFirm(r) <= 1)
        return {1.0L};
    const std::int64_t A = r.LiczbaObszarow();
    const std::int64_t S = SprawdzBudzet(r, limit, kObszarow);
    // Cells (a1, a2): a1 areas with one bidder, a2 with two or more.
    const std::int64_t M1 = std::min(A, S);
    const std::int64_t M2 = std::min({A, S / 2, maks});
    const std::uint64_t komorki = static_cast<std::uint64_t>(M2 + 1);
    if (static_cast<std::uint64_t>(M1 + 1) > limit.MaksStanow / komorki ||
        static_cast<std::uint64_t>(M1 + 1) > limit.MaksPamieci / (2 * sizeof(long double)) / komorki)
        PozaLimitem(kObszarow, r, PowodStany(limit));
    const Dwumiany C(r, S, limit.MaksStanow, kObszarow);
    const auto szer = static_cast<std::size_t>(M2 + 1);
    std::vector<long double> biezaca(static_cast<std::size_t>(M1 + 1) * szer, 0.0L);
    std::vector<long double> nastepna(biezaca.size(), 0.0L);
    biezaca[0] = 1.0L;
    std::uint64_t kroki = 0;
    std::int64_t dotad = 0; // offers of the bidders added so far
    for (const auto& grupa : r.Grupy()) {
        const std::int64_t k = grupa.OfertNaFirme;
        if (k < 1)
            continue;
        const long double odwrotnosc = C.Odwrotnosc(k);
        for (std::int64_t f = 0; f < grupa.LiczbaFirm; ++f, dotad += k) {
            std::fill(nastepna.begin(), nastepna.end(), 0.0L);
            const std::int64_t g1 = std::min(M1, dotad);
            const std::int64_t g2 = std::min(M2, dotad / 2);
            for (std::int64_t a1 = 0; a1 <= g1; ++a1) {
                kroki += static_cast<std::uint64_t>(g2 + 1);
                for (std::int64_t a2 = 0; a2 <= g2 && a1 + a2 <= A; ++a2) {
                    const long double p =
                        biezaca[static_cast<std::size_t>(a1) * szer + static_cast<std::size_t>(a2)];
                    if (!(p > 0.0L))
                        continue;
                    const std::int64_t a0 = A - a1 - a2;
                    const long double pw = p * odwrotnosc;
                    const std::int64_t j1do = std::min({a1, k, M2 - a2}); // a2 + j1 competitive afterwards
                    for (std::int64_t j1 = 0; j1 <= j1do; ++j1) {
                        const long double w1 = pw * C(a1, j1);
                        const std::int64_t j2od = std::max<std::int64_t>(0, k - j1 - a0);
                        const std::int64_t j2do = std::min(a2, k - j1);
                        for (std::int64_t j2 = j2od; j2 <= j2do; ++j2) {
                            const std::int64_t j0 = k - j1 - j2;
                            const long double w = w1 * C(a2, j2) * C(a0, j0);
                            const auto n1 = static_cast<std::size_t>(a1 + j0 - j1);
                            const auto n2 = static_cast<std::size_t>(a2 + j1);
                            nastepna[n1 * szer + n2] += w;
                        }
                        kroki += static_cast<std::uint64_t>(std::max<std::int64_t>(0, j2do - j2od + 1));
                    }
                }
                if (kroki > limit.MaksKrokow)
                    PozaLimitem(kObszarow, r, PowodKroki(limit.MaksKrokow));
            }
            std::swap(biezaca, nastepna);
        }
    }
    std::vector<long double> wynik(static_cast<std::size_t>(M2 + 1), 0.0L);
    for (std::size_t a1 = 0; a1 <= static_cast<std::size_t>(M1); ++a1)
        for (std::size_t a2 = 0; a2 < szer; ++a2)
            wynik[a2] += biezaca[a1 * szer + a2];
    return wynik;
}

} // namespace

std::vector<long double> LiczRozkladKolizji(const Rynek& r, const LimitRozkladu& limit) {
    return RozkladKolizji(r, kMaks64, limit);
}

std::vector<long double> LiczRozkladObszarowKonkurencyjnych(const Rynek& r, const LimitRozkladu& limit) {
    return RozkladObszarow(r, kMaks64, limit);
}

RozkladDokladny LiczRozklad(const Rynek& r, const LimitRozkladu& limit) {
    RozkladDokladny wynik;
    wynik.ObszaryKonkurencyjne = LiczRozkladObszarowKonkurencyjnych(r, limit);
    wynik.Kolizje = LiczRozkladKolizji(r, limit);
    return wynik;
}

std::vector<long double> LiczRozkladKolizji(std::int64_t A, std::int64_t F, std::int64_t k,
                                            const LimitRozkladu& limit) {
    SprawdzParametryRozkladu(A, F, k);
    return LiczRozkladKolizji(Rynek(A, F, k), limit);
}

std::vector<long double> LiczRozkladObszarowKonkurencyjnych(std::int64_t A, std::int64_t F, std::int64_t k,
                                                            const LimitRozkladu& limit) {
    SprawdzParametryRozkladu(A, F, k);
    return LiczRozkladObszarowKonkurencyjnych(Rynek(A, F, k), limit);
}

RozkladDokladny LiczRozklad(std::int64_t A, std::int64_t F, std::int64_t k, const LimitRozkladu& limit) {
    SprawdzParametryRozkladu(A, F, k);
    return LiczRozklad(Rynek(A, F, k), limit);
}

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

long double SredniaRozkladu(const std::vector<long double>& rozklad) {
    long double s = 0.0L;
    for (std::size_t i = 0; i < rozklad.size(); ++i)
        s += static_cast<long double>(i) * rozklad[i];
    return s;
}

long double WariancjaRozkladu(const std::vector<long double>& rozklad) {
    const long double m = SredniaRozkladu(rozklad);
    long double s = 0.0L;
    for (std::size_t i = 0; i < rozklad.size(); ++i) {
        const long double d = static_cast<long double>(i) - m;
        s += d * d * rozklad[i];
    }
    return s;
}

long double PrawdopodobienstwoOgona(const std::vector<long double>& rozklad, std::int64_t prog) {
    if (prog < 0 || rozklad.empty())
        return 0.0L;
    const std::size_t n =
        std::min(static_cast<std::size_t>(std::min<std::int64_t>(prog, kMaks64 - 1)) + 1, rozklad.size());
    long double s = 0.0L;
    for (std::size_t i = 0; i < n; ++i)
        s += rozklad[i];
    return std::min(s, 1.0L);
}

WynikTestuPodzialu TestPodzialuRynku(const Rynek& r, std::int64_t t, std::int64_t c,
                                     const LimitRozkladu& limit) {
    // Both counts only grow as bidders are added, so the programmes keep only the states that can still
    // end at or below the threshold; the tail is the whole mass that remains. Below 0 it is empty.
    SprawdzParametryRozkladu(r);
    WynikTestuPodzialu w{};
    w.PKolizji = t < 0 ? 0.0L : PrawdopodobienstwoOgona(RozkladKolizji(r, t, limit), t);
    w.PObszarow = c < 0 ? 0.0L : PrawdopodobienstwoOgona(RozkladObszarow(r, c, limit), c);
    return w;
}

WynikTestuPodzialu TestPodzialuRynku(std::int64_t A, std::int64_t F, std::int64_t k, std::int64_t t,
                                     std::int64_t c, const LimitRozkladu& limit) {
    SprawdzParametryRozkladu(A, F, k);
    return TestPodzialuRynku(Rynek(A, F, k), t, c, limit);
}

} // namespace zmowy
