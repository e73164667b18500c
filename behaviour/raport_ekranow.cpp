#include "behaviour/raport_ekranow.hpp"

#include "analysis/json_ekranow.hpp"

#include <algorithm>
#include <cstdio>
#include <map>

namespace zmowy {

namespace {

std::string Wartosc(const std::optional<double>& v, const char* format = "%.3g") {
    if (!v)
        return "–";
    char t[32];
    std::snprintf(t, sizeof t, format, *v);
    std::string s = t;
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

} // namespace

std::vector<BlokRaportu> BlokiEkranow(const std::vector<EkranyPrzetargu>& ekrany,
                                      const std::optional<UczenieWRaporcie>& uczenie, std::size_t ile) {
    std::vector<BlokRaportu> b;
    b.push_back(NaglowekRaportu{"Ekrany cenowe"});
    const auto kolejnosc = KolejnoscPodejrzen(ekrany);
    std::map<std::string, std::size_t> bez;
    for (const auto& e : ekrany)
        if (!e.BrakEkranow.empty())
            ++bez[e.BrakEkranow];
    std::string opis = "Przetargów: " + std::to_string(ekrany.size()) +
                       ", z ekranami cenowymi: " + std::to_string(kolejnosc.size()) + ".";
    for (const auto& [powod, liczba] : bez)
        opis += " Bez ekranów (" + powod + "): " + std::to_string(liczba) + ".";
    opis += " Wynik podejrzenia łączy skupienie ofert (CV) i odstęp zwycięzcy (RD) wobec progów z literatury "
            "z nietypowym rozrzutem i ceną wobec przetargów tego samego pliku z tego samego okresu; każda "
            "część w odchyleniach standardowych pliku.";
    b.push_back(AkapitRaportu{opis});
    if (!kolejnosc.empty()) {
        TabelaRaportu t;
        t.Naglowki = {"Przetarg", "Wynik", "Ofert", "CV", "RD", "Powody"};
        t.Szerokosci = {1.2, 0.7, 0.6, 0.8, 0.8, 5.0};
        t.Liczbowe = {false, true, true, true, true, false};
        t.Zawijaj = true;
        const std::size_t pokazane = std::min(ile, kolejnosc.size());
        for (std::size_t r = 0; r < pokazane; ++r) {
            const auto& e = ekrany[kolejnosc[r]];
            std::string powody;
            for (const auto& p : e.Powody)
                powody += (powody.empty() ? "" : "; ") + p;
            t.Wiersze.push_back({e.Przetarg, Wartosc(e.Wynik, "%.2f"), std::to_string(e.Oferty),
                                 Wartosc(e.Wartosc(Ekran::CV), "%.4f"), Wartosc(e.Wartosc(Ekran::RD)),
                                 powody.empty() ? "nic nietypowego w cenach" : powody});
            t.Wyroznione.push_back(!e.Powody.empty());
        }
        t.Podpis = "Najbardziej podejrzane przetargi: " + std::to_string(pokazane) + " z " +
                   std::to_string(kolejnosc.size()) + ", od najwyższego wyniku.";
        b.push_back(std::move(t));
    }
    if (uczenie) {
        b.push_back(NaglowekRaportu{"Uczenie na etykietach"});
        b.push_back(AkapitRaportu{
            "ROC AUC w " + std::to_string(uczenie->Foldy) +
            "-krotnej walidacji krzyżowej: " + Wartosc(uczenie->Auc, "%.3f") + " (95 % przedział " +
            Wartosc(uczenie->Dolna, "%.3f") + "–" + Wartosc(uczenie->Gorna, "%.3f") + "), na " +
            std::to_string(uczenie->Przetargi) + " przetargach, w tym " + std::to_string(uczenie->Dodatnie) +
            " oznaczonych jako zmowa; ziarno " + std::to_string(uczenie->Ziarno) + "."});
    }
    b.push_back(AkapitRaportu{
        "Zastrzeżenia: ekrany wskazują wzory w cenach, nie zmowę. Każdy wzór ma też uczciwe wyjaśnienia: "
        "proste "
        "zamówienie wycenione przez wszystkich podobnie, przewaga kosztowa jednej firmy, rynek kilku firm, "
        "oferty liczone z tego samego cennika. Wynik podejrzenia to powód, by się przyjrzeć przetargowi, nie "
        "dowód; przetargi porównuje się tylko z przetargami tego samego pliku.",
        true});
    return b;
}

TrescRaportu ZbudujRaportEkranow(const std::vector<EkranyPrzetargu>& ekrany,
                                 const std::optional<UczenieWRaporcie>& uczenie, const MetryczkaRaportu& m) {
    TrescRaportu r;
    r.Tytul = "Raport z ekranów cenowych przetargów";
    r.Stopka = "zmowy " + m.Wersja + " · " + m.Plik;
    r.Bloki.push_back(NaglowekRaportu{"Dane wejściowe"});
    r.Bloki.push_back(
        PolaRaportu{{{"Pliki", m.Plik}, {"Data raportu", m.Data}, {"Wersja programu", "zmowy " + m.Wersja}}});
    for (auto& blok : BlokiEkranow(ekrany, uczenie))
        r.Bloki.push_back(std::move(blok));
    return r;
}

} // namespace zmowy
