#include "behaviour/widok_firm.hpp"

#include "analysis/ekrany_cenowe.hpp"
#include "analysis/przetargi_cenowe.hpp"
#include "numbers/liczby.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace zmowy {

namespace {

std::string Liczba(std::uint64_t v) {
    return std::to_string(v);
}

std::string Ulamek(double v, double skala) {
    return std::isfinite(v) ? FloatToStr(std::round(v * skala) / skala) : std::string("—");
}

std::string Procent(double u) {
    return std::isfinite(u) ? FloatToStr(std::round(u * 1000) / 10) + " %" : std::string("—");
}

/// An amount to the grosz, or to six significant digits when it is small (shares, indices).
std::string Kwota(double v) {
    if (std::abs(v) >= 1000 || v == 0)
        return FloatToStr(std::round(v * 100) / 100);
    const double skala = std::pow(10.0, std::floor(std::log10(std::abs(v))) - 5);
    return FloatToStr(std::round(v / skala) * skala);
}

/// A p-value to two significant digits, "—" where there is none.
std::string TekstP(double p) {
    if (!std::isfinite(p))
        return "—";
    if (!(p > 0))
        return FloatToStr(p);
    const double skala = std::pow(10.0, std::floor(std::log10(p)) - 1);
    return FloatToStr(std::round(p / skala) * skala);
}

} // namespace

WynikPierscieni PierscienieZEkranami(const TabelaPrzetargow& tabela) {
    if (!tabela.MaKwoty())
        return AnalizujPierscienie(tabela);
    return PierscienieZEkranami(tabela, LiczEkranyPrzetargow(PrzetargiCenowe(tabela)));
}

WynikPierscieni PierscienieZEkranami(const TabelaPrzetargow& tabela,
                                     const std::vector<EkranyPrzetargu>& ekrany) {
    const auto rangi = RangiPodejrzen(ekrany);
    OpcjePierscieni o;
    o.EkranyPrzetargow = rangi;
    return AnalizujPierscienie(tabela, o);
}

ZachowanieWidokuFirm::ZachowanieWidokuFirm(const TabelaPrzetargow& tabela, const WynikPierscieni& wynik)
    : tabela_(tabela), wynik_(wynik) {
    const std::size_t G = wynik.GrupyFirm.size();
    const auto kolumny =
        static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(std::max<std::size_t>(G, 1)))));
    const std::size_t wiersze = (G + kolumny - 1) / std::max<std::size_t>(kolumny, 1);
    std::vector<std::uint32_t> wezel(tabela.Oferenci.size(), kBrak);
    for (std::size_t g = 0; g < G; ++g) {
        const auto& grupa = wynik.GrupyFirm[g];
        const double cx = (static_cast<double>(g % kolumny) + 0.5) / static_cast<double>(kolumny);
        const double cy =
            (static_cast<double>(g / kolumny) + 0.5) / static_cast<double>(std::max<std::size_t>(wiersze, 1));
        const double r = 0.35 / static_cast<double>(std::max(kolumny, wiersze));
        const std::size_t n = grupa.Czlonkowie.size();
        for (std::size_t c = 0; c < n; ++c) {
            const std::uint32_t f = grupa.Czlonkowie[c];
            const double kat = 2 * std::numbers::pi * static_cast<double>(c) / static_cast<double>(n);
            WezelFirmy w;
            w.Oferent = f;
            w.X = cx + r * std::cos(kat);
            w.Y = cy + r * std::sin(kat);
            w.Grupa = static_cast<std::uint32_t>(g);
            w.Nazwa = tabela.Oferenci[f];
            const FirmaPierscienia& fi = wynik.Firmy[f];
            w.Opis = w.Nazwa + "\ngrupa " + Liczba(grupa.Id) + "\nprzetargi: " + Liczba(fi.Przetargi) +
                     ", wygrane: " + Liczba(fi.Wygrane) + "\nwynik: " + Ulamek(fi.Wynik, 100);
            wezel[f] = static_cast<std::uint32_t>(wezly_.size());
            wezly_.push_back(std::move(w));
        }
    }
    for (const auto& p : wynik.Pary)
        if (p.QRynku < wynik.PoziomQ && wezel[p.a] != kBrak && wezel[p.b] != kBrak &&
            wezly_[wezel[p.a]].Grupa == wezly_[wezel[p.b]].Grupa)
            krawedzie_.push_back({wezel[p.a], wezel[p.b], p.Wspolne});
}

std::vector<std::string> ZachowanieWidokuFirm::NaglowkiGrup() {
    return {"Grupa",
            "Członkowie",
            "Przetargi",
            "Wygrane członków",
            "p rotacji",
            "Marża osłony (mediana)",
            "Marża innych (mediana)"};
}

std::vector<std::vector<std::string>> ZachowanieWidokuFirm::WierszeGrup() const {
    std::vector<std::vector<std::string>> w;
    for (const auto& g : wynik_.GrupyFirm) {
        std::string czlonkowie;
        for (std::size_t c = 0; c < g.Czlonkowie.size(); ++c)
            czlonkowie +=
                (c ? ", " : "") + tabela_.Oferenci[g.Czlonkowie[c]] + " (" + Liczba(g.Wygrane[c]) + ")";
        w.push_back({Liczba(g.Id), czlonkowie, Liczba(g.Przetargi.size()), Liczba(g.WygraneCzlonkow),
                     Ulamek(g.Rotacja.PRotacji, 1000), Procent(g.Oslona.Mediana),
                     Procent(g.OslonaInnych.Mediana)});
    }
    return w;
}

std::vector<std::string> ZachowanieWidokuFirm::NaglowkiFirm() {
    return {"Firma",    "Przetargi", "Wygrane",   "Grupa", "Bliskie przegrane", "Wynik", "p par",
            "p osłony", "p rotacji", "p ekranów", "Powody"};
}

std::vector<std::vector<std::string>> ZachowanieWidokuFirm::WierszeFirm() const {
    std::vector<std::uint32_t> kolejnosc(wynik_.Firmy.size());
    std::iota(kolejnosc.begin(), kolejnosc.end(), 0u);
    std::stable_sort(kolejnosc.begin(), kolejnosc.end(), [&](std::uint32_t x, std::uint32_t y) {
        return wynik_.Firmy[x].Wynik > wynik_.Firmy[y].Wynik;
    });
    std::vector<std::vector<std::string>> w;
    for (const auto f : kolejnosc) {
        const FirmaPierscienia& fi = wynik_.Firmy[f];
        if (fi.Przetargi == 0)
            continue;
        std::string powody;
        for (std::size_t r = 0; r < fi.Powody.size(); ++r)
            powody += (r ? "; " : "") + fi.Powody[r];
        w.push_back({tabela_.Oferenci[f], Liczba(fi.Przetargi), Liczba(fi.Wygrane),
                     fi.Grupa ? Liczba(*fi.Grupa) : std::string("—"), Procent(fi.UdzialBliskich),
                     Ulamek(fi.Wynik, 100), TekstP(fi.PPary), TekstP(fi.POslony), TekstP(fi.PRotacji),
                     TekstP(fi.PEkranow), powody});
    }
    return w;
}

std::vector<std::string> ZachowanieWidokuFirm::NaglowkiPar() const {
    std::vector<std::string> n = {"Firma A",     "Firma B",     "Wspólne",    "Oczekiwane",
                                  "p za rzadko", "p za często", "q za często"};
    if (wynik_.Staly) {
        n.emplace_back("p za często (stałe sumy)");
        n.emplace_back("q za często (stałe sumy)");
    }
    for (const char* k : {"Rynek", "p za często w rynku", "q w rynku", "Wygrane A", "Wygrane B",
                          "Marża osłony (mediana)", "Marża innych (mediana)"})
        n.emplace_back(k);
    return n;
}

std::vector<std::vector<std::string>> ZachowanieWidokuFirm::WierszePar() const {
    std::vector<std::vector<std::string>> w;
    for (std::size_t r = 0; r < std::min(kParWWidoku, wynik_.Pary.size()); ++r) {
        const ParaPierscienia& p = wynik_.Pary[r];
        const std::uint32_t ka = wynik_.Firmy[p.a].Przetargi, kb = wynik_.Firmy[p.b].Przetargi;
        const auto dolny = static_cast<double>(OgonHipergeometryczny(wynik_.A, ka, kb, p.Wspolne));
        const OslonaPary o = wynik_.Oslona(r);
        std::vector<std::string> wiersz = {
            tabela_.Oferenci[p.a], tabela_.Oferenci[p.b],
            Liczba(p.Wspolne),     Ulamek(static_cast<double>(OczekiwaneWspolne(ka, kb, wynik_.A)), 100),
            TekstP(dolny),         TekstP(p.PGorny),
            TekstP(p.QGorny)};
        if (wynik_.Staly) {
            wiersz.push_back(TekstP(p.PGornyStaly));
            wiersz.push_back(TekstP(p.QGornyStaly));
        }
        for (auto&& s : {Liczba(p.Rynek), TekstP(p.PRynku), TekstP(p.QRynku), Liczba(p.WygraneA),
                         Liczba(p.WygraneB), Procent(o.Pary.Mediana), Procent(o.Innych.Mediana)})
            wiersz.push_back(s);
        w.push_back(std::move(wiersz));
    }
    return w;
}

std::vector<std::string> ZachowanieWidokuFirm::NaglowkiPrzetargow() {
    return {"Przetarg", "Zwycięzca", "Oferty"};
}

std::vector<std::vector<std::string>> ZachowanieWidokuFirm::WierszePrzetargow(std::size_t grupa) const {
    std::vector<std::vector<std::string>> w;
    if (grupa >= wynik_.GrupyFirm.size())
        return w;
    const auto& g = wynik_.GrupyFirm[grupa];
    for (const auto t : g.Przetargi) {
        const std::uint32_t z = wynik_.Zwyciezca[t];
        std::string oferty;
        for (std::uint32_t u = wynik_.PoczatekUdzialow[t]; u < wynik_.PoczatekUdzialow[t + 1]; ++u) {
            const auto& d = wynik_.Udzialy[u];
            const bool czlonek = std::binary_search(g.Czlonkowie.begin(), g.Czlonkowie.end(), d.Oferent);
            oferty += (u > wynik_.PoczatekUdzialow[t] ? ", " : "") + tabela_.Oferenci[d.Oferent] +
                      (czlonek ? "*" : "") + ": " +
                      (std::isfinite(d.Kwota) ? Kwota(d.Kwota) : std::string("—"));
        }
        w.push_back(
            {tabela_.Przetargi[t].Nazwa, z == kBrak ? std::string("—") : tabela_.Oferenci[z], oferty});
    }
    return w;
}

std::string ZachowanieWidokuFirm::Opis() const {
    if (!wynik_.Grupy)
        return kBrakGrup;
    if (wynik_.GrupyFirm.empty())
        return "Grup firm nie znaleziono: żadna para nie składa ofert razem częściej niż przypadkiem w swoim "
               "rynku "
               "(q < " +
               FloatToStr(wynik_.PoziomQ) + ").";
    return "Grupy firm: " + Liczba(wynik_.GrupyFirm.size()) +
           ". Węzły to firmy (kolor grupy), krawędzie to pary "
           "składające oferty razem częściej niż przypadkiem w swoim rynku (q < " +
           FloatToStr(wynik_.PoziomQ) + "); nazwa firmy po najechaniu.";
}

} // namespace zmowy
