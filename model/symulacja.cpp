#include "model/symulacja.hpp"

#include "model/arytmetyka.hpp"

#include <algorithm>
#include <string>

namespace zmowy {

Proba::Proba(std::int64_t A) : A_(A) {
    if (A > 0) {
        obszary_.assign(static_cast<std::size_t>(A), 0);
        znacznik_.assign(static_cast<std::size_t>(A), 0);
    }
}

void Proba::WylosujFirme(Generator& g, std::int64_t k) {
    ++firma_;
    if (firma_ == 0) { // stamps wrapped: forget all of them so no area looks chosen by this bidder
        std::fill(znacznik_.begin(), znacznik_.end(), 0);
        firma_ = 1;
    }
    for (std::int64_t j = 0; j < k; ++j) {
        auto Liczba = static_cast<std::size_t>(g.Losuj(A_));
        while (znacznik_[Liczba] == firma_)
            Liczba = static_cast<std::size_t>(g.Losuj(A_));
        znacznik_[Liczba] = firma_;
        if (obszary_[Liczba]++ == 0)
            dotkniete_.push_back(static_cast<std::uint32_t>(Liczba));
    }
}

void Proba::WylosujObserwacje(Generator& g, std::int64_t F, std::int64_t k) {
    for (std::int64_t f = 0; f < F; ++f)
        WylosujFirme(g, k);
}

std::int64_t Proba::ZliczObszaryKonkurencyjne() const {
    std::int64_t c = 0;
    for (const auto i : dotkniete_)
        c += obszary_[i] > 1 ? 1 : 0;
    return c;
}

std::int64_t Proba::ZliczKolizje() const {
    std::int64_t c = 0;
    for (const auto i : dotkniete_) {
        const std::int64_t n = obszary_[i];
        c += n * (n - 1) / 2; // C(n, 2); n <= F < 2^31, so the product fits
    }
    return c;
}

void Proba::CzyscTablice() {
    for (const auto i : dotkniete_)
        obszary_[i] = 0;
    dotkniete_.clear();
}

namespace {
/// Digits of a whole, non-negative double (all such doubles are below 2^1024; those that matter here are
/// far below 2^128), independent of the C locale.
std::string TekstCalkowitej(double x) {
    if (!(x < 0x1p127))
        return "ponad 10^38";
    auto v = static_cast<unsigned __int128>(x);
    std::string cyfry;
    do {
        cyfry.insert(cyfry.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
        v /= 10;
    } while (v != 0);
    return cyfry;
}

/// All ones when `firma` >= `pierwsza`, else zero. By the sign of the difference rather than a comparison,
/// which the compiler would turn into a branch, and whether an area is current is unpredictable.
inline std::uint32_t Biezacy(std::uint32_t firma, std::uint32_t pierwsza) {
    return ~static_cast<std::uint32_t>(
        (static_cast<std::int64_t>(firma) - static_cast<std::int64_t>(pierwsza)) >> 63);
}

void Wyzeruj(std::vector<std::int32_t>& tablica, std::int64_t R) {
    tablica.assign(static_cast<std::size_t>(R + 1), 0);
}
} // namespace

void CzyscKolizje(ModelZmowy& m, std::int64_t R) {
    Wyzeruj(m.Kolizje, R);
}
void CzyscObszaryKonkurencyjne(ModelZmowy& m, std::int64_t R) {
    Wyzeruj(m.ObszaryKonkurencyjne, R);
}

std::int64_t LiczbaKolumnKolizji(const ModelZmowy& m) {
    if (m.LiczbaKolizji > static_cast<double>(kMaksLiczbaKolizjiPartii))
        throw BladDanych("Maksymalna liczba kolizji (" + TekstCalkowitej(m.LiczbaKolizji) + ") przekracza " +
                         std::to_string(kMaksLiczbaKolizjiPartii) +
                         " – tylu kolumn rozkładu nie da się pokazać; zmniejsz liczbę oferentów "
                         "lub liczbę ofert składanych przez oferenta.");
    return ZaokraglijDoParzystej(m.LiczbaKolizji);
}

void SprawdzParametryLosowania(const ModelZmowy& m) {
    if (m.LiczbaFirm < 1 || m.OfertNaFirme < 1)
        return; // no draw is made
    if (m.OfertNaFirme > m.LiczbaOfert)
        throw BladDanych("Nie można wylosować prób: liczba ofert składanych przez oferenta (" +
                         std::to_string(m.OfertNaFirme) +
                         ") musi należeć do przedziału od 0 do liczby "
                         "obszarów działania (" +
                         std::to_string(m.LiczbaOfert) + ").");
    if (m.LiczbaOfert > kMaksLiczbaObszarowPartii)
        throw BladDanych("Nie można wylosować prób: liczba obszarów działania (" +
                         std::to_string(m.LiczbaOfert) + ") przekracza " +
                         std::to_string(kMaksLiczbaObszarowPartii) + ".");
}

Partia::Partia(ModelZmowy& m)
    : m_(m), losuje_(m.LiczbaFirm >= 1 && m.OfertNaFirme >= 1),
      reduktor_(losuje_ ? static_cast<std::uint64_t>(m.LiczbaOfert) : 1u) {
    if (losuje_) {
        F_ = static_cast<std::uint32_t>(m.LiczbaFirm);
        k_ = static_cast<std::uint32_t>(m.OfertNaFirme);
        obszary_.assign(static_cast<std::size_t>(m.LiczbaOfert), Obszar{0, 0});
        losy_.resize(Generator::kSlowa / 2);
    }
    // A trial can have up to min(A, floor(F*k/2)) competitive areas, and the statistics read the tally up
    // to A: make room for every count a trial can give. With F >= 2 that never exceeds C(F,2)*k.
    if (losuje_ && m.LiczbaFirm >= 2) {
        const std::int64_t najwiecej = std::min(m.LiczbaOfert, m.LiczbaFirm * m.OfertNaFirme / 2);
        if (static_cast<std::int64_t>(m.ObszaryKonkurencyjne.size()) < najwiecej + 1)
            m.ObszaryKonkurencyjne.resize(static_cast<std::size_t>(najwiecej + 1), 0);
    }
}

std::size_t Partia::Dobierz(Generator& g, std::size_t zuzyte, bool& z_bloku) {
    if (z_bloku)
        g.Zuzyj(2 * zuzyte);
    const auto blok = g.Blok();
    const std::size_t pary = blok.size() / 2;
    if (pary == 0) {
        losy_[0] = static_cast<std::uint32_t>(g.Losuj(reduktor_));
        z_bloku = false;
        return 1;
    }
    LosujZPar(reduktor_, blok.data(), pary, losy_.data(), g.AktualnaSciezka());
    z_bloku = true;
    return pary;
}

void Partia::Wykonaj(Generator& g, std::int64_t ile) {
    auto& kolizje = m_.Kolizje;
    auto& konkurencyjne = m_.ObszaryKonkurencyjne;
    if (!losuje_) {
        for (std::int64_t t = 0; t < ile; ++t) {
            ++konkurencyjne[0];
            if (!kolizje.empty())
                ++kolizje[0];
        }
        return;
    }

    // Draws are taken from the generator's current block: all pairs of outputs left in it are reduced
    // at once into losy_, and the generator is told how many were used whenever the buffer runs out and
    // when this call returns, so it stands exactly after the last draw a trial used. A pair that would
    // span two blocks (after an odd number of single outputs) is drawn on its own.
    const std::uint32_t* const losy = losy_.data();
    const std::uint32_t* los = losy;
    const std::uint32_t* koniec = los;
    bool z_bloku = false; // the buffer holds previewed pairs of the block, not yet consumed

    // A bidder takes an area unless its own number is already there. The area's count is current when
    // the number there belongs to this trial (at least `pierwsza`, the trial's first bidder), and stale,
    // that is zero, otherwise; so nothing is cleared between trials. Taking an area that n bidders of
    // the trial already hold adds n collisions, and makes it competitive when n = 1.
    //
    // Whether an area is current is unpredictable, so it is a mask, not a branch. A rejected draw is a
    // branch: mispredicting it now and then costs less than making every draw wait for the previous
    // one's outcome.
    Obszar* const obszary = obszary_.data();
    const std::uint32_t F = F_;
    const std::uint32_t k = k_;
    const std::size_t R1 = kolizje.size();
    std::uint32_t firma = firma_; // the last bidder number used
    for (std::int64_t t = 0; t < ile; ++t) {
        if (firma > UINT32_MAX - F) {
            // Bidder numbers would wrap within this trial: forget every number, so all counts are stale.
            for (auto& o : obszary_)
                o.firma = 0;
            firma = 0;
        }
        const std::uint32_t pierwsza = firma + 1;
        std::uint64_t c = 0;
        std::uint32_t o = 0;
        for (std::uint32_t f = 0; f < F; ++f) {
            ++firma;
            for (std::uint32_t j = 0; j < k;) {
                if (los == koniec) {
                    koniec = losy + Dobierz(g, static_cast<std::size_t>(koniec - losy), z_bloku);
                    los = losy;
                }
                Obszar& obszar = obszary[*los++];
                if (obszar.firma == firma)
                    continue; // drawn again
                const std::uint32_t n = obszar.liczba & Biezacy(obszar.firma, pierwsza);
                obszar = Obszar{firma, n + 1};
                c += n;
                o += n == 1 ? 1u : 0u;
                ++j;
            }
        }
        ++konkurencyjne[o];
        // Counts above R are only possible when the parameters changed after LiczbaKolizji was last
        // stored (a confirmation that failed part way); nothing reads such entries.
        if (c < R1)
            ++kolizje[static_cast<std::size_t>(c)];
    }
    firma_ = firma;
    if (z_bloku)
        g.Zuzyj(2 * static_cast<std::size_t>(los - losy));
}

} // namespace zmowy
