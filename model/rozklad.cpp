#include "model/rozklad.hpp"

#include "model/rozklad_wspolne.hpp"

#include <algorithm>
#include <string>

namespace zmowy {

using szczegoly::kMaks64;
using szczegoly::RozkladKolizji;
using szczegoly::RozkladObszarow;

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
