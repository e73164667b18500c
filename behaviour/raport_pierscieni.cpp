#include "behaviour/raport_pierscieni.hpp"

#include "numbers/liczby.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

namespace zmowy {

namespace {

std::string Liczba(std::uint64_t v) {
    return std::to_string(v);
}

std::string Procent(double u) {
    return std::isfinite(u) ? FloatToStr(std::round(u * 1000) / 10) + " %" : std::string("–");
}

/// A p-value to two significant digits, "–" where there is none.
std::string TekstP(double p) {
    if (!std::isfinite(p))
        return "–";
    if (!(p > 0))
        return FloatToStr(p);
    const double skala = std::pow(10.0, std::floor(std::log10(p)) - 1);
    return FloatToStr(std::round(p / skala) * skala);
}

} // namespace

std::vector<BlokRaportu> BlokiPierscieni(const TabelaPrzetargow& tabela, const WynikPierscieni& w,
                                         std::size_t ile) {
    std::vector<BlokRaportu> b;
    b.push_back(NaglowekRaportu{"Pierścienie firm"});
    std::size_t silne = 0;
    for (const auto& p : w.Pary)
        silne += p.QRynku < w.PoziomQ ? 1 : 0;
    b.push_back(AkapitRaportu{
        "Pary firm, które złożyły oferty razem co najmniej raz: " + Liczba(w.Pary.size()) +
        "; z nich częściej, niż wynikałoby z niezależnego wyboru przetargów w ich rynku (q < " +
        FloatToStr(w.PoziomQ) + " po poprawce Benjaminiego–Hochberga): " + Liczba(silne) +
        ". Grupy to społeczności grafu tych par (metoda Louvain). Test rotacji losuje zwycięzcę każdego "
        "przetargu grupy spośród jej członków, którzy w nim złożyli ofertę, zachowując przetargi i ich "
        "kolejność w czasie; małe p oznacza zwycięstwa rozłożone równiej albo bardziej po kolei, niż bywa "
        "przypadkiem. Marża osłony to (oferta − zwycięska) / zwycięska."});
    if (!w.Grupy) {
        b.push_back(AkapitRaportu{kBrakGrup});
    } else if (w.GrupyFirm.empty()) {
        b.push_back(AkapitRaportu{"Grup firm nie znaleziono: żadna para nie składa ofert razem częściej niż "
                                  "przypadkiem w swoim rynku."});
    } else {
        TabelaRaportu t;
        t.Naglowki = {"Grupa",       "Członkowie (udział w wygranych)",
                      "Przetargi",   "Wygrane członków",
                      "p rotacji",   "Marża osłony",
                      "Marża innych"};
        t.Szerokosci = {0.6, 4.2, 0.9, 0.9, 0.8, 1.0, 1.0};
        t.Liczbowe = {true, false, true, true, true, true, true};
        t.Zawijaj = true;
        for (const auto& g : w.GrupyFirm) {
            std::string czlonkowie;
            for (std::size_t c = 0; c < g.Czlonkowie.size(); ++c) {
                const double udzial = g.WygraneCzlonkow > 0
                                          ? static_cast<double>(g.Wygrane[c]) / g.WygraneCzlonkow
                                          : std::numeric_limits<double>::quiet_NaN();
                czlonkowie +=
                    (c ? ", " : "") + tabela.Oferenci[g.Czlonkowie[c]] + " (" + Procent(udzial) + ")";
            }
            t.Wiersze.push_back({Liczba(g.Id), czlonkowie, Liczba(g.Przetargi.size()),
                                 Liczba(g.WygraneCzlonkow), TekstP(g.Rotacja.PRotacji),
                                 Procent(g.Oslona.Mediana), Procent(g.OslonaInnych.Mediana)});
            t.Wyroznione.push_back(g.Rotacja.PRotacji < 0.05);
        }
        t.Podpis = "Grupy: " + Liczba(w.GrupyFirm.size()) +
                   ". Przetargi: te, w których ofertę złożyło co najmniej dwóch członków. Marże: mediany "
                   "przegranych ofert członków i innych oferentów tych przetargów nad zwycięską ofertą "
                   "członka.";
        b.push_back(std::move(t));
    }

    std::vector<std::uint32_t> kolejnosc(w.Firmy.size());
    std::iota(kolejnosc.begin(), kolejnosc.end(), 0u);
    std::stable_sort(kolejnosc.begin(), kolejnosc.end(),
                     [&](std::uint32_t x, std::uint32_t y) { return w.Firmy[x].Wynik > w.Firmy[y].Wynik; });
    TabelaRaportu t;
    t.Naglowki = {"Firma", "Wynik", "Przetargi", "Wygrane", "Grupa", "Powody"};
    t.Szerokosci = {1.6, 0.6, 0.8, 0.8, 0.6, 5.0};
    t.Liczbowe = {false, true, true, true, true, false};
    t.Zawijaj = true;
    const std::size_t pokazane = std::min(ile, kolejnosc.size());
    for (std::size_t r = 0; r < pokazane; ++r) {
        const FirmaPierscienia& f = w.Firmy[kolejnosc[r]];
        std::string powody;
        for (const auto& p : f.Powody)
            powody += (powody.empty() ? "" : "; ") + p;
        t.Wiersze.push_back({tabela.Oferenci[kolejnosc[r]], FloatToStr(std::round(f.Wynik * 100) / 100),
                             Liczba(f.Przetargi), Liczba(f.Wygrane),
                             f.Grupa ? Liczba(*f.Grupa) : std::string("–"),
                             powody.empty() ? "żadna część wyniku nie jest poniżej 0,05" : powody});
        t.Wyroznione.push_back(!f.Powody.empty());
    }
    t.Podpis = "Najbardziej podejrzane firmy: " + Liczba(pokazane) + " z " + Liczba(w.Firmy.size()) +
               ", od najwyższego wyniku. Wynik to −log10 łącznego p części (pary, osłona, rotacja" +
               std::string(w.Ekrany ? ", ekrany cenowe" : "") +
               ") metodą Stouffera; część, której firma nie mogła osiągnąć, jest pominięta.";
    b.push_back(std::move(t));
    b.push_back(AkapitRaportu{
        "Zastrzeżenia: częste wspólne oferty mają też uczciwe wyjaśnienia (wąska specjalność, ten sam "
        "region, "
        "stali podwykonawcy), a bliskie oferty bywają skutkiem tych samych cenników. Wynik firmy porządkuje "
        "firmy do sprawdzenia; nie jest testem ani dowodem zmowy.",
        true});
    return b;
}

} // namespace zmowy
