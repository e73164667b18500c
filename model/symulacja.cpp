#include "model/symulacja.hpp"

#include "model/arytmetyka.hpp"
#include "numbers/liczby.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace zmowy {

namespace {
/// Digits of a whole, non-negative double (the counts that matter here are far below 2^127).
std::string TekstCalkowitej(double x) {
    return x < 0x1p127 ? CyfryNaturalnej(static_cast<unsigned __int128>(x)) : "ponad 10^38";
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

void CzyscKolizje(std::vector<std::int32_t>& Kolizje, std::int64_t R) {
    Wyzeruj(Kolizje, R);
}
void CzyscObszaryKonkurencyjne(std::vector<std::int32_t>& ObszaryKonkurencyjne, std::int64_t R) {
    Wyzeruj(ObszaryKonkurencyjne, R);
}

std::int64_t LiczbaKolumnKolizji(double LiczbaKolizji) {
    if (LiczbaKolizji > static_cast<double>(kMaksLiczbaKolizjiPartii))
        throw BladDanych("Maksymalna liczba kolizji (" + TekstCalkowitej(LiczbaKolizji) + ") przekracza " +
                         std::to_string(kMaksLiczbaKolizjiPartii) +
                         " – tylu kolumn rozkładu nie da się pokazać; zmniejsz liczbę oferentów "
                         "lub liczbę ofert składanych przez oferenta.");
    return ZaokraglijDoParzystej(LiczbaKolizji);
}

void SprawdzParametryLosowania(const Rynek& rynek) {
    const std::int64_t A = rynek.LiczbaObszarow();
    std::int64_t k = 0; // the most offers of a drawing bidder
    for (const auto& g : rynek.Grupy())
        k = std::max(k, g.OfertNaFirme);
    if (k < 1)
        return; // no draw is made
    if (k > A)
        throw BladDanych("Nie można wylosować prób: liczba ofert składanych przez oferenta (" +
                         std::to_string(k) +
                         ") musi należeć do przedziału od 0 do liczby "
                         "obszarów działania (" +
                         std::to_string(A) + ").");
    if (A > kMaksLiczbaObszarowPartii)
        throw BladDanych("Nie można wylosować prób: liczba obszarów działania (" + std::to_string(A) +
                         ") przekracza " + std::to_string(kMaksLiczbaObszarowPartii) + ".");
}

namespace {

/// H_n - H_m for 0 <= m <= n: the terms themselves for a short difference, else the asymptotic series
/// H_j = ln j + gamma + 1/(2j) - 1/(12 j^2) (H_0 = 0), which is within 0.01 for every j >= 1.
double RoznicaHarmonicznych(std::int64_t n, std::int64_t m) {
    if (n - m <= 64) {
        double s = 0;
        for (std::int64_t j = m + 1; j <= n; ++j)
            s += 1.0 / static_cast<double>(j);
        return s;
    }
    const auto H = [](std::int64_t j) {
        if (j == 0)
            return 0.0;
        const auto x = static_cast<double>(j);
        return std::log(x) + 0.5772156649015329 + 1.0 / (2.0 * x) - 1.0 / (12.0 * x * x);
    };
    return H(n) - H(m);
}

} // namespace

double LiczOczekiwaneLosowaniaProby(const Rynek& rynek) {
    const std::int64_t A = rynek.LiczbaObszarow();
    double losowania = 0;
    for (const auto& g : rynek.Grupy())
        if (g.OfertNaFirme >= 1 && g.OfertNaFirme <= A)
            losowania += static_cast<double>(g.LiczbaFirm) * static_cast<double>(A) *
                         RoznicaHarmonicznych(A, A - g.OfertNaFirme);
    return losowania;
}

std::int64_t LiczbaProbKawalka(const Rynek& rynek) {
    constexpr double kLosowanNaKawalek = 1 << 20;
    constexpr std::int64_t kNajwiecej = 1 << 16;
    // A trial costs something even with few draws: its bidders and its tallies.
    const double koszt = std::max(1.0, LiczOczekiwaneLosowaniaProby(rynek) +
                                           static_cast<double>(rynek.LiczbaLosujacychFirm()));
    const double ile = kLosowanNaKawalek / koszt;
    return ile >= static_cast<double>(kNajwiecej) ? kNajwiecej
                                                  : std::max<std::int64_t>(1, static_cast<std::int64_t>(ile));
}

Partia::Partia(const Rynek& rynek, std::vector<std::int32_t>& kolizje, std::vector<std::int32_t>& obszary)
    : kolizje_(kolizje), obszary_konkurencyjne_(obszary), losuje_(false), reduktor_(1u) {
    // The drawing bidders and their offers in all: both below 2^31 in a market a batch takes.
    std::int64_t oferty = 0;
    for (const auto& g : rynek.Grupy())
        if (g.OfertNaFirme >= 1) {
            grupy_.push_back(
                {static_cast<std::uint32_t>(g.OfertNaFirme), static_cast<std::uint32_t>(g.LiczbaFirm)});
            F_ += static_cast<std::uint32_t>(g.LiczbaFirm);
            oferty += g.OfertNaFirme * g.LiczbaFirm;
        }
    const std::int64_t A = rynek.LiczbaObszarow();
    losuje_ = F_ >= 1;
    if (losuje_) {
        reduktor_ = Reduktor(static_cast<std::uint64_t>(A));
        obszary_.assign(static_cast<std::size_t>(A), Obszar{0, 0});
        losy_.resize(Generator::kSlowa / 2);
    }
    // A trial can have up to min(A, floor(sum of k_i / 2)) competitive areas, and the statistics read the
    // tally up to A: make room for every count a trial can give. With two equal bidders or more that never
    // exceeds C(F,2)*k.
    std::size_t potrzeba = 1;
    if (losuje_ && rynek.LiczbaFirm() >= 2)
        potrzeba = static_cast<std::size_t>(std::min(A, oferty / 2)) + 1;
    if (obszary.size() < potrzeba)
        obszary.resize(potrzeba, 0);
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
    auto& kolizje = kolizje_;
    auto& konkurencyjne = obszary_konkurencyjne_;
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
    const Grupa* const grupy = grupy_.data();
    const std::size_t ile_grup = grupy_.size();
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
        for (std::size_t gr = 0; gr < ile_grup; ++gr) {
            const std::uint32_t k = grupy[gr].k;
            for (std::uint32_t f = grupy[gr].firmy; f > 0; --f) {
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
        }
        ++konkurencyjne[o];
        // The window sizes its tally by the stored LiczbaKolizji, which a confirmation that failed part way
        // can leave behind the parameters; nothing reads counts past the end.
        if (c < R1)
            ++kolizje[static_cast<std::size_t>(c)];
    }
    firma_ = firma;
    if (z_bloku)
        g.Zuzyj(2 * static_cast<std::size_t>(los - losy));
}

} // namespace zmowy
