#include "behaviour/raport_rynkow.hpp"

#include "behaviour/formularz_rynkow.hpp"
#include "behaviour/teksty_analizy.hpp"

namespace zmowy {

TrescRaportu ZbudujRaportRynkow(const WynikRynkow& wynik, const MetryczkaRaportu& m, double poziom) {
    TrescRaportu t;
    t.Tytul = "Rynki kraju: gdzie szukać najpierw";
    t.Stopka = "zmowy " + m.Wersja + " · " + m.Plik;
    const auto wiersze = WierszeRynkow(wynik, poziom);
    std::size_t do_sprawdzenia = 0;
    for (const auto& w : wiersze)
        do_sprawdzenia += w.DoSprawdzenia;

    t.Bloki.push_back(PolaRaportu{
        {{"Plik", m.Plik},
         {"Data", m.Data},
         {"Wersja programu", m.Wersja},
         {"Rynki", std::to_string(wynik.Rynki.size()) + " z " + std::to_string(wynik.Zaplanowane) +
                       (wynik.Przerwane ? " (przerwano)" : "")},
         {"Do sprawdzenia", std::to_string(do_sprawdzenia)}}});
    t.Bloki.push_back(AkapitRaportu{TekstWynikuRynkow(wynik, poziom), false});

    t.Bloki.push_back(NaglowekRaportu{"Kolejność sprawdzania"});
    TabelaRaportu tabela;
    tabela.Naglowki = {"Poz.", "Rynek", "Oferenci", "Przetargi", "Oferty", "Najsilniejszy sygnał", "q"};
    tabela.Szerokosci = {0.5, 2.0, 1.0, 1.0, 0.8, 3.4, 0.9};
    tabela.Liczbowe = {true, false, true, true, true, false, true};
    tabela.Zawijaj = true;
    for (std::size_t i = 0; i < wiersze.size() && i < kRynkowWRaporcie; ++i) {
        const auto& w = wiersze[i];
        tabela.Wiersze.push_back({w.Pozycja, w.Rynek, w.Oferenci, w.Przetargi, w.Oferty, w.Sygnal,
                                  w.Q.empty() ? "—" : ZPrzecinkiem(w.Q)});
        tabela.Wyroznione.push_back(w.DoSprawdzenia);
    }
    tabela.Podpis =
        (wiersze.size() > kRynkowWRaporcie ? "Pierwsze " + std::to_string(kRynkowWRaporcie) + " z " +
                                                 std::to_string(wiersze.size()) + " rynków. "
                                           : std::string()) +
        "Wyróżnione: q < 0,05 po poprawce Benjaminiego–Hochberga na wszystkie testy wszystkich rynków.";
    t.Bloki.push_back(std::move(tabela));

    t.Bloki.push_back(NaglowekRaportu{"Jak czytać ten ranking"});
    t.Bloki.push_back(AkapitRaportu{"Każdy rynek zbadano osobno: jego przetargi są obszarami testu podziału "
                                    "rynku (za mało kolizji i obszarów "
                                    "konkurencyjnych przy niezależnych ofertach; za dużo par bez wspólnego "
                                    "przetargu i za duży C-score przy "
                                    "stałych sumach wierszy i kolumn), a jego pary oferentów sprawdzono, czy "
                                    "spotykają się za rzadko albo "
                                    "za często. Wszystkie p-wartości wszystkich rynków poprawiono razem, "
                                    "więc rynek na szczycie listy nie "
                                    "jest po prostu najlepszą z wielu prób.",
                                    false});
    t.Bloki.push_back(AkapitRaportu{"Sygnał podziału rynku przy niezależnych ofertach może też wynikać z "
                                    "obszarów o różnej sile przyciągania "
                                    "(przetargi duże i małe, firmy lokalne); model stałych sum bierze to pod "
                                    "uwagę. Pary spotykające się za "
                                    "często, jak w zmowie, ocenia się tylko przy stałych sumach, bo "
                                    "przetargi z wieloma oferentami zbliżają "
                                    "każdą parę.",
                                    false});
    bool ceny = false;
    for (const auto& r : wynik.Rynki)
        ceny = ceny || r.Ceny.has_value();
    if (ceny)
        t.Bloki.push_back(AkapitRaportu{
            "Gdzie oferty podają kwoty i zwycięzców, każdy rynek ma też swoje ekrany cenowe i pierścienie "
            "firm, policzone tylko na jego ofertach. Ekrany dają wynik podejrzenia, nie p-wartość, więc nie "
            "wchodzą do rankingu; test rotacji wygranych w grupach firm jest testem permutacyjnym i wchodzi "
            "do "
            "wspólnej poprawki jako sygnał rynku (najmniejsza p-wartość Simesa po jego grupach). Górne ogony "
            "par w ich rynku nie wchodzą, z tego samego powodu co pary spotykające się za często przy "
            "niezależnych ofertach.",
            false});
    t.Bloki.push_back(AkapitRaportu{std::string(kZastrzezenie), true});

    std::size_t opisane = 0;
    for (const auto& r : wynik.Rynki) {
        if (opisane == kRynkowOpisanych)
            break;
        if (!r.Analiza || !r.Najsilniejszy || r.Sygnaly[*r.Najsilniejszy].q >= poziom)
            continue;
        ++opisane;
        t.Bloki.push_back(NaglowekRaportu{std::to_string(r.Pozycja) + ". " + r.Nazwa});
        t.Bloki.push_back(AkapitRaportu{r.Powod, false});
        for (const auto& akapit : TekstInterpretacji(*r.Analiza))
            t.Bloki.push_back(AkapitRaportu{akapit, false});
        if (r.Ceny)
            for (const auto& akapit : TekstCenRynku(r.TabelaRynku, *r.Ceny))
                t.Bloki.push_back(AkapitRaportu{akapit, false});
    }
    for (const auto& u : wynik.Ostrzezenia)
        t.Bloki.push_back(AkapitRaportu{"Uwaga: " + u, true});
    return t;
}

} // namespace zmowy
