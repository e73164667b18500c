#include "symulacja.hpp"

#include "arytmetyka.hpp"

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

void Wyzeruj(std::vector<std::int32_t>& tablica, std::int64_t R) {
    tablica.assign(static_cast<std::size_t>(R + 1), 0);
}
} // namespace

void CzyscKolizje(ModelZmowy& m, std::int64_t R) { Wyzeruj(m.Kolizje, R); }
void CzyscObszaryKonkurencyjne(ModelZmowy& m, std::int64_t R) { Wyzeruj(m.ObszaryKonkurencyjne, R); }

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
                         std::to_string(m.OfertNaFirme) + ") musi należeć do przedziału od 0 do liczby "
                         "obszarów działania (" + std::to_string(m.LiczbaOfert) + ").");
    if (m.LiczbaOfert > kMaksLiczbaObszarowPartii)
        throw BladDanych("Nie można wylosować prób: liczba obszarów działania (" + std::to_string(m.LiczbaOfert) +
                         ") przekracza " + std::to_string(kMaksLiczbaObszarowPartii) + ".");
}

Partia::Partia(ModelZmowy& m)
    : m_(m), proba_(m.LiczbaFirm >= 1 && m.OfertNaFirme >= 1 ? m.LiczbaOfert : 0),
      losuje_(m.LiczbaFirm >= 1 && m.OfertNaFirme >= 1) {
    // A trial can have up to min(A, floor(F*k/2)) competitive areas, and the statistics read the tally up
    // to A: make room for every count a trial can give. With F >= 2 that never exceeds C(F,2)*k.
    if (losuje_ && m.LiczbaFirm >= 2) {
        const std::int64_t najwiecej = std::min(m.LiczbaOfert, m.LiczbaFirm * m.OfertNaFirme / 2);
        if (static_cast<std::int64_t>(m.ObszaryKonkurencyjne.size()) < najwiecej + 1)
            m.ObszaryKonkurencyjne.resize(static_cast<std::size_t>(najwiecej + 1), 0);
    }
}

void Partia::Wykonaj(Generator& g, std::int64_t ile) {
    auto& kolizje = m_.Kolizje;
    auto& obszary = m_.ObszaryKonkurencyjne;
    for (std::int64_t t = 0; t < ile; ++t) {
        std::int64_t c = 0;
        std::int64_t o = 0;
        if (losuje_) {
            proba_.WylosujObserwacje(g, m_.LiczbaFirm, m_.OfertNaFirme);
            o = proba_.ZliczObszaryKonkurencyjne();
            c = proba_.ZliczKolizje();
            proba_.CzyscTablice();
        }
        ++obszary[static_cast<std::size_t>(o)];
        // Counts above R are only possible when the parameters changed after LiczbaKolizji was last
        // stored (a confirmation that failed part way); nothing reads such entries.
        if (c < static_cast<std::int64_t>(kolizje.size()))
            ++kolizje[static_cast<std::size_t>(c)];
    }
}

} // namespace zmowy
