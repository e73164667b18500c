#include "behaviour/raport_ekranow.hpp"

#include "analysis/json_ekranow.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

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

/// The axis title of a screen plotted, and what its low or high values point to.
std::string OpisOsi(Ekran e) {
    switch (e) {
    case Ekran::CV:
        return "CV: odchylenie standardowe ofert przez ich średnią";
    case Ekran::RD:
        return "RD: różnica dwóch najniższych ofert przez odchylenie standardowe przegranych";
    default:
        return NazwaEkranu(e);
    }
}

std::string Znaczenie(Ekran e) {
    switch (e) {
    case Ekran::CV:
        return " Niski CV: oferty skupione blisko siebie, częsty ślad ofert osłonowych.";
    case Ekran::RD:
        return " Wysoki RD: zwycięzca odstaje od przegranych bardziej, niż oni różnią się między sobą.";
    default:
        return "";
    }
}

/// The q-th quantile of sorted values, by the rank below.
double Kwantyl(const std::vector<double>& v, double q) {
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

/// The distribution of screen `e` with the `zaznaczone` tenders marked by name; none without values.
std::optional<WykresXYRaportu> WykresRozkladu(const std::vector<EkranyPrzetargu>& ekrany, Ekran e,
                                              const std::vector<std::size_t>& zaznaczone) {
    const auto r = LiczRozkladEkranu(ekrany, e, kPrzedzialowWRaporcie, std::nullopt);
    if (r.Liczebnosci.empty())
        return std::nullopt;
    const std::string nazwa = NazwaEkranu(e);
    WykresXYRaportu w;
    w.Tytul = "Rozkład " + nazwa + " w przetargach z ekranami";
    w.OpisX = OpisOsi(e);
    w.OpisY = "przetargi";
    w.OdX = r.Od;
    w.DoX = r.Do;
    SeriaWykresu slupki;
    slupki.Ksztalt = SeriaWykresu::Rodzaj::Slupki;
    slupki.Szerokosc = (r.Do - r.Od) / static_cast<double>(r.Liczebnosci.size());
    int razem = 0, najwyzej = 1;
    for (std::size_t i = 0; i < r.Liczebnosci.size(); ++i) {
        slupki.Punkty.emplace_back(r.Od + slupki.Szerokosc * static_cast<double>(i), r.Liczebnosci[i]);
        razem += r.Liczebnosci[i];
        najwyzej = std::max(najwyzej, r.Liczebnosci[i]);
    }
    w.DoY = najwyzej;
    w.Serie.push_back(std::move(slupki));
    std::size_t oznaczone = 0;
    for (const std::size_t i : zaznaczone)
        if (const auto& v = ekrany[i].Wartosc(e); v && std::isfinite(*v)) {
            w.Znaczniki.push_back({std::clamp(*v, r.Od, r.Do), ekrany[i].Przetarg});
            ++oznaczone;
        }
    w.Podpis = "Przetargów z " + nazwa + ": " + std::to_string(razem) +
               "; oś od 1. do 99. percentyla, wartości poza nią w skrajnych słupkach." + Znaczenie(e);
    if (oznaczone > 0)
        w.Podpis += " Czerwone linie: " + std::to_string(oznaczone) +
                    " najbardziej podejrzanych przetargów z tabeli wyżej, podpisane ich nazwą.";
    return w;
}

/// The learning's ROC curve against chance.
WykresXYRaportu WykresRoc(const UczenieCen& u) {
    WykresXYRaportu w;
    w.Tytul = "Krzywa ROC uczenia (walidacja krzyżowa)";
    w.OpisX = "odsetek fałszywych alarmów (przetargi konkurencyjne powyżej progu)";
    w.OpisY = "odsetek wykrytych zmów";
    SeriaWykresu krzywa;
    krzywa.Ksztalt = SeriaWykresu::Rodzaj::Linia;
    krzywa.Nazwa = "uczenie, ROC AUC " + Wartosc(u.Auc.Auc, "%.3f");
    krzywa.Punkty = u.Roc;
    SeriaWykresu los;
    los.Ksztalt = SeriaWykresu::Rodzaj::Linia;
    los.Nazwa = "przypadek";
    los.Przerywana = true;
    los.Punkty = {{0, 0}, {1, 1}};
    w.Serie = {std::move(krzywa), std::move(los)};
    w.Podpis = "Każdy punkt krzywej to próg prawdopodobieństwa zmowy z modelu, który nie widział danego "
               "przetargu: ile zmów wykrywa i ile przetargów konkurencyjnych oznacza przy nim. Przekątna to "
               "zgadywanie.";
    return w;
}

} // namespace

std::optional<WykresXYRaportu> WykresEkranuWCzasie(const std::vector<EkranyPrzetargu>& ekrany,
                                                   const std::vector<std::optional<double>>& daty, Ekran e,
                                                   const std::vector<std::size_t>& zaznaczone) {
    // (time, value, marked) of every tender with both, in time order.
    std::vector<std::tuple<double, double, bool>> p;
    for (std::size_t i = 0; i < ekrany.size() && i < daty.size(); ++i)
        if (const auto& v = ekrany[i].Wartosc(e); daty[i] && v && std::isfinite(*v))
            p.emplace_back(*daty[i], *v,
                           std::find(zaznaczone.begin(), zaznaczone.end(), i) != zaznaczone.end());
    if (p.size() < 3)
        return std::nullopt;
    std::sort(p.begin(), p.end());
    std::vector<double> wartosci;
    for (const auto& [t, v, z] : p)
        wartosci.push_back(v);
    std::vector<double> posortowane = wartosci;
    std::sort(posortowane.begin(), posortowane.end());
    // The 99th percentile by the rank above, so that a file of few tenders keeps its highest in view.
    const double od = Kwantyl(posortowane, 0.01);
    double doo =
        posortowane[static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(posortowane.size() - 1)))];
    if (doo <= od)
        doo = od + std::max(1e-12, std::abs(od) * 0.01);

    const std::string nazwa = NazwaEkranu(e);
    WykresXYRaportu w;
    w.Tytul = nazwa + " w czasie";
    w.OpisX = "data przetargu";
    w.OpisY = nazwa;
    w.CzasX = true;
    w.OdX = std::get<0>(p.front());
    w.DoX = std::get<0>(p.back());
    if (w.DoX <= w.OdX)
        w.DoX = w.OdX + 86400;
    w.OdY = od;
    w.DoY = doo;
    SeriaWykresu zwykle, podejrzane, mediana;
    zwykle.Nazwa = "przetargi";
    podejrzane.Nazwa = "najbardziej podejrzane";
    podejrzane.Wyrozniona = true;
    mediana.Ksztalt = SeriaWykresu::Rodzaj::Linia;
    // The running median of the tenders nearest in time: a change of level shows, one tender does not.
    const std::size_t n = p.size(), h = std::max<std::size_t>(3, n / 25);
    mediana.Nazwa = "mediana " + std::to_string(std::min(n, 2 * h + 1)) + " przetargów najbliższych w czasie";
    std::vector<double> okno;
    for (std::size_t j = 0; j < n; ++j) {
        const auto& [t, v, z] = p[j];
        (z ? podejrzane : zwykle).Punkty.emplace_back(t, std::clamp(v, od, doo));
        const std::size_t a = j > h ? j - h : 0, b = std::min(n, j + h + 1);
        okno.assign(wartosci.begin() + static_cast<std::ptrdiff_t>(a),
                    wartosci.begin() + static_cast<std::ptrdiff_t>(b));
        const auto srodek = okno.begin() + static_cast<std::ptrdiff_t>(okno.size() / 2);
        std::nth_element(okno.begin(), srodek, okno.end());
        mediana.Punkty.emplace_back(t, std::clamp(*srodek, od, doo));
    }
    w.Serie.push_back(std::move(zwykle));
    if (!podejrzane.Punkty.empty())
        w.Serie.push_back(std::move(podejrzane));
    w.Serie.push_back(std::move(mediana));
    w.Podpis = "Każdy punkt to przetarg z datą (" + std::to_string(n) +
               "); linia to mediana przetargów najbliższych w czasie. Zmiana jej poziomu (na przykład "
               "koniec zmowy) to powód, by porównać okresy; wartości poza 1. i 99. percentylem leżą na "
               "krawędzi wykresu." +
               Znaczenie(e);
    return w;
}

std::vector<BlokRaportu> BlokiEkranow(const std::vector<EkranyPrzetargu>& ekrany,
                                      const std::vector<std::optional<double>>& daty,
                                      const std::optional<UczenieCen>& uczenie, std::size_t ile) {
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
    // The plots: the distributions with the most suspicious tenders marked, then the same over time.
    const std::vector<std::size_t> zaznaczone(
        kolejnosc.begin(), kolejnosc.begin() + static_cast<std::ptrdiff_t>(
                                                   std::min(kZaznaczonychNaWykresach, kolejnosc.size())));
    std::vector<BlokRaportu> wykresy;
    for (const Ekran e : kEkranyWRaporcie)
        if (auto w = WykresRozkladu(ekrany, e, zaznaczone))
            wykresy.push_back(std::move(*w));
    bool w_czasie = false;
    for (const Ekran e : kEkranyWRaporcie)
        if (auto w = WykresEkranuWCzasie(ekrany, daty, e, zaznaczone)) {
            wykresy.push_back(std::move(*w));
            w_czasie = true;
        }
    if (!wykresy.empty()) {
        b.push_back(NaglowekRaportu{"Wykresy ekranów"});
        for (auto& w : wykresy)
            b.push_back(std::move(w));
        if (!w_czasie)
            b.push_back(AkapitRaportu{"Przetargi nie mają dat: bez wykresów ekranów w czasie.", true});
    }
    if (uczenie) {
        b.push_back(NaglowekRaportu{"Uczenie na etykietach"});
        b.push_back(AkapitRaportu{TekstUczeniaCen(*uczenie)});
        if (!uczenie->Roc.empty())
            b.push_back(WykresRoc(*uczenie));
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
                                 const std::vector<std::optional<double>>& daty,
                                 const std::optional<UczenieCen>& uczenie, const MetryczkaRaportu& m) {
    TrescRaportu r;
    r.Tytul = "Raport z ekranów cenowych przetargów";
    r.Stopka = "zmowy " + m.Wersja + " · " + m.Plik;
    r.Bloki.push_back(NaglowekRaportu{"Dane wejściowe"});
    r.Bloki.push_back(
        PolaRaportu{{{"Pliki", m.Plik}, {"Data raportu", m.Data}, {"Wersja programu", "zmowy " + m.Wersja}}});
    for (auto& blok : BlokiEkranow(ekrany, daty, uczenie))
        r.Bloki.push_back(std::move(blok));
    return r;
}

} // namespace zmowy
