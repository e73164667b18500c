// The first collision programme: every split of a bidder's offers over the occupancy levels enumerated
// for every state, the states in a hash table of packed histograms. The model's programme must give the
// same values wherever this one completes.

#include "reference/rozklad_kolizji_mapa.hpp"

#include "model/rozklad_wspolne.hpp"
#include "reference/mapa_stanow.hpp"

#include <algorithm>
#include <bit>
#include <utility>

namespace zmowy::wzorzec {

using namespace zmowy::szczegoly;

namespace {

// ---------------------------------------------------------------------------------------------------
// Collisions: the state is the histogram of occupancy levels 1 .. F-1 (the empty areas follow from A),
// each level's count in its own bit field. Fields never straddle a word, so adding a signed change of
// the counts to the packed words, modulo 2^64, gives the packed new histogram.

class ProgramKolizji {
public:
    /// `maks`: the largest collision count kept (>= 0). A state with more collisions is dropped, as its
    /// count can only grow; the result then holds P(collisions = i) for i = 0 .. maks only.
    ProgramKolizji(const Rynek& r, std::int64_t S, std::int64_t maks, const LimitRozkladu& limit)
        : rynek_(r), A_(r.LiczbaObszarow()), F_(r.LiczbaLosujacychFirm()), maks_(maks), limit_(limit),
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

} // namespace

std::vector<long double> RozkladKolizjiMapa(const Rynek& r, std::int64_t maks, const LimitRozkladu& limit) {
    SprawdzParametryRozkladu(r);
    if (r.LiczbaLosujacychFirm() <= 1)
        return {1.0L};
    const std::int64_t zakres = ZakresKolizji(r, maks, limit);
    const std::int64_t S = SprawdzBudzet(r, limit, kKolizji);
    ProgramKolizji program(r, S, zakres, limit);
    return program.Licz(static_cast<std::size_t>(zakres + 1));
}

} // namespace zmowy::wzorzec
