#include "behaviour/raport.hpp"

#include "behaviour/teksty_analizy.hpp"
#include "behaviour/werdykt.hpp"
#include "numbers/czytelne.hpp"
#include "model/arytmetyka.hpp"
#include "numbers/liczby.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace zmowy {

namespace {

std::string Calkowita(std::int64_t v) {
    return FloatToStr(v);
}

/// A probability for reading, with a decimal comma: the report is a Polish document whatever the locale.
std::string P(double p) {
    return ZPrzecinkiem(TekstCzytelnyP(p));
}

std::string P(const std::optional<long double>& p) {
    return p ? P(static_cast<double>(*p)) : "poza budżetem";
}

std::vector<std::string> WierszTestu(const std::string& co, std::int64_t obserwowana,
                                     const std::string& srednia, const std::optional<long double>& dokladne,
                                     const std::optional<PWartoscMonteCarlo>& mc) {
    std::vector<std::string> w = {co, Calkowita(obserwowana), srednia, P(dokladne)};
    if (mc) {
        w.push_back(P(mc->p));
        w.push_back(std::string("[").append(P(mc->Dolna)).append("; ").append(P(mc->Gorna)).append("]"));
        w.push_back(TekstLicznika(mc->b) + " z " + TekstLicznika(mc->N));
    } else {
        w.insert(w.end(), {"nie policzono", "—", "—"});
    }
    return w;
}

/// The mean of a tally of `n` trials.
std::optional<double> SredniaProb(const std::vector<std::int32_t>& proby) {
    double suma = 0, liczba = 0;
    for (std::size_t i = 0; i < proby.size(); ++i) {
        suma += static_cast<double>(i) * proby[i];
        liczba += proby[i];
    }
    if (liczba == 0)
        return std::nullopt;
    return suma / liczba;
}

std::string Srednia(double v) {
    return ZPrzecinkiem(TekstCzytelnejStatystyki(v));
}

} // namespace

std::string TekstStrony(int strona, int stron) {
    return "Strona " + std::to_string(strona) + " z " + std::to_string(stron);
}

WykresRaportu LiczWykres(const std::string& tytul, const std::string& opis_x, std::int64_t obserwowana,
                         const std::vector<long double>* rozklad, const std::vector<std::int32_t>& proby,
                         std::int64_t wykonane) {
    WykresRaportu w;
    w.Tytul = tytul;
    w.OpisX = opis_x;
    w.Obserwowana = obserwowana;
    std::vector<double> p;
    if (rozklad) {
        w.Dokladny = true;
        for (const long double v : *rozklad)
            p.push_back(static_cast<double>(v));
        w.Podpis =
            "Rozkład dokładny przy niezależnym wyborze obszarów; pionowa linia: wartość obserwowana (" +
            Calkowita(obserwowana) + ").";
    } else {
        std::int64_t w_zakresie = 0;
        for (const std::int32_t n : proby) {
            p.push_back(wykonane > 0 ? static_cast<double>(n) / static_cast<double>(wykonane) : 0.0);
            w_zakresie += n;
        }
        w.Podpis = "Rozkład z " + Calkowita(wykonane) +
                   " prób Monte Carlo (częstości względne); pionowa linia: wartość obserwowana (" +
                   Calkowita(obserwowana) + ").";
        if (w_zakresie < wykonane && !proby.empty())
            w.Podpis += " Próby z liczbą powyżej " + Calkowita(static_cast<std::int64_t>(proby.size()) - 1) +
                        " (" + Calkowita(wykonane - w_zakresie) + ") są poza wykresem.";
    }
    // The bars that can be seen, and always the observed value.
    const double najwyzszy = p.empty() ? 0.0 : *std::max_element(p.begin(), p.end());
    std::int64_t od = obserwowana, do_ = obserwowana;
    for (std::size_t i = 0; i < p.size(); ++i)
        if (p[i] > 0 && p[i] >= najwyzszy * 1e-4) {
            od = std::min(od, static_cast<std::int64_t>(i));
            do_ = std::max(do_, static_cast<std::int64_t>(i));
        }
    od = std::max<std::int64_t>(od, 0);
    w.Od = od;
    for (std::int64_t i = od; i <= do_; ++i)
        w.Wartosci.push_back(i < static_cast<std::int64_t>(p.size()) ? p[static_cast<std::size_t>(i)] : 0.0);
    return w;
}

std::vector<std::string> TekstInterpretacji(const WynikAnalizy& w) {
    std::vector<std::string> a = TekstOdczytu(w);
    a.push_back(std::string(kZastrzezenie) +
                " Wynik statystyczny wskazuje, gdzie szukać; nie rozstrzyga, czy do zmowy doszło.");
    a.push_back(
        "Oferenci unikają się także z uczciwych powodów: ograniczonych mocy, odległości, specjalizacji, "
        "wymagań przetargów. Zanim wyciągnie się wnioski, trzeba sprawdzić te wyjaśnienia.");
    a.push_back(
        "Model porównawczy zakłada, że oferenci wybierają obszary niezależnie od siebie i że każdy obszar "
        "jest dla każdego z nich jednakowo atrakcyjny; liczbę ofert każdego oferenta przyjmuje się taką, "
        "jaka jest w danych. Gdy obszary różnią się wielkością (duże miasto, popularna grupa produktów), "
        "już sama ta różnica zmienia liczbę spotkań.");
    a.push_back("Wartości Monte Carlo są oszacowaniami z wylosowanych prób; przedział 95 % pokazuje ich "
                "niepewność. Wartości dokładne są policzone bez przybliżeń.");
    if (w.Przerwana)
        a.push_back("Losowanie przerwano przed końcem: wartości Monte Carlo opisują tylko wykonane próby.");
    return a;
}

TrescRaportu ZbudujRaport(const TabelaOfert& t, const WynikAnalizy& w, const MetryczkaRaportu& m,
                          const LimitRozkladu& limit) {
    const Obserwacja& o = w.Dane;
    TrescRaportu r;
    r.Tytul = "Raport z analizy danych przetargowych";
    r.Stopka = "zmowy " + m.Wersja + " · " + m.Plik;
    if (!t.Sha256.empty())
        r.Stopka += " · SHA-256 " + t.Sha256.substr(0, 16) + "…";
    auto& b = r.Bloki;

    b.push_back(NaglowekRaportu{"Dane wejściowe"});
    std::string wczytane = TekstWczytanych(t);
    std::replace(wczytane.begin(), wczytane.end(), '\n', ' ');
    b.push_back(PolaRaportu{{{"Plik", m.Plik},
                             {"SHA-256", t.Sha256.empty() ? "brak (dane nie z pliku)" : t.Sha256},
                             {"Wczytano", wczytane},
                             {"Data raportu", m.Data},
                             {"Wersja programu", "zmowy " + m.Wersja}}});

    b.push_back(NaglowekRaportu{"Ustawienia analizy"});
    std::string proby = Calkowita(w.McObszary.N);
    if (w.Przerwana)
        proby += " z zamówionych " + Calkowita(w.ZamowioneProby) + " (losowanie przerwano)";
    b.push_back(
        PolaRaportu{{{"Liczba obszarów A", Calkowita(o.A) + " (obszary widziane w danych: " +
                                               Calkowita(static_cast<std::int64_t>(t.Obszary.size())) + ")"},
                     {"Liczba oferentów F", Calkowita(o.F)},
                     {"Liczba prób N", proby},
                     {"Ziarno generatora", Calkowita(w.Ziarno)},
                     {"Wartości dokładne",
                      "liczone w budżecie obliczeń; poza nim „nie do policzenia”, nigdy przybliżenie"},
                     {"Para podejrzana", "q < 0,05 po poprawce Benjaminiego–Hochberga na liczbę par"}}});
    {
        // The null models asked for, each with what it keeps and how it was sampled.
        auto& pola = std::get<PolaRaportu>(b.back()).Pola;
        auto miejsce = pola.begin() + 4;
        if (w.StalyZamowiony) {
            std::string opis = "każda tabela oferent × obszar z obserwowaną liczbą ofert każdego oferenta i "
                               "liczbą oferentów w każdym obszarze jednakowo prawdopodobna";
            if (w.Staly)
                opis += "; łańcuch wymian (curveball): rozgrzewka " + Calkowita(w.Staly->Rozgrzewka) +
                        " wymian, próbka co " + Calkowita(w.Staly->Przerzedzenie) + " wymian, próbek " +
                        Calkowita(w.Staly->Rozlaczne.N) +
                        ", oferenci w wymianach: " + Calkowita(w.Staly->Aktywni) +
                        ", generator mt19937_64, ziarno " +
                        Calkowita(static_cast<std::int64_t>(w.Staly->Ziarno));
            else
                opis += "; nie policzono (zob. uwagi)";
            miejsce = pola.insert(miejsce, {"Model o stałych brzegach", opis});
        }
        if (w.Niezalezni)
            pola.insert(miejsce,
                        {"Model niezależnych oferentów",
                         "oferent i wybiera k_i różnych obszarów spośród A, każdy zbiór k_i obszarów "
                         "jednakowo prawdopodobny, niezależnie od pozostałych oferentów"});
    }

    // The whole exact laws for the charts, within the report's budget; else the trials' tallies.
    const Rynek rynek(o.A, o.k);
    std::optional<RozkladDokladny> rozklad;
    try {
        rozklad = LiczRozklad(rynek, limit);
    } catch (const BladDanych&) {
        // beyond the budget: the trials' tallies stand in, and the report says so
    }
    const long double srednia_kolizji = DokladnaSredniaKolizji(rynek);
    std::string srednia_obszarow = "—";
    if (rozklad)
        srednia_obszarow = Srednia(static_cast<double>(SredniaRozkladu(rozklad->ObszaryKonkurencyjne)));
    else if (const auto s = SredniaProb(w.ProbyObszarow))
        srednia_obszarow = Srednia(*s) + "*";

    b.push_back(NaglowekRaportu{"Model niezależnych oferentów: testy całego rynku"});
    if (!w.Niezalezni) {
        b.push_back(
            AkapitRaportu{"Tego modelu nie wybrano: kolizji i obszarów konkurencyjnych nie testowano."});
    } else {
        TabelaRaportu testy;
        testy.Naglowki = {"Liczba",         "Obserwowana", "Średnia w modelu", "P dokładne", "P Monte Carlo",
                          "Przedział 95 %", "b z N"};
        testy.Szerokosci = {1.75, 1.65, 1.35, 1.5, 1.25, 1.95, 1.45};
        testy.Zawijaj = true;
        testy.Liczbowe = {false, true, true, true, true, true, true};
        testy.Wiersze.push_back(WierszTestu("kolizje", o.Kolizje,
                                            Srednia(static_cast<double>(srednia_kolizji)), w.DokladneKolizje,
                                            w.McKolizje));
        testy.Wiersze.push_back(WierszTestu("obszary konkurencyjne", o.Obszary, srednia_obszarow,
                                            w.DokladneObszary,
                                            std::optional<PWartoscMonteCarlo>(w.McObszary)));
        testy.Wyroznione = {false, false};
        testy.Podpis =
            "Kolizja to para oferentów w jednym obszarze; obszar konkurencyjny to obszar z co najmniej "
            "dwoma oferentami. P to prawdopodobieństwo, że przy niezależnym wyborze obszarów liczba "
            "byłaby nie większa od obserwowanej. Monte Carlo: p = (b + 1)/(N + 1), gdzie b z N prób miało "
            "liczbę nie większą od obserwowanej; przedział Cloppera–Pearsona dla b/N.";
        if (!rozklad)
            testy.Podpis +=
                " * Średnia z prób Monte Carlo: rozkładu dokładnego nie policzono w budżecie obliczeń.";
        b.push_back(std::move(testy));
        // A tail beyond the exact budget that the trials hardly saw: its weighted estimate, as an estimate.
        std::string wazone;
        const auto Dopisz = [&](const char* co, std::int64_t obserwowana,
                                const std::optional<SzacunekWazony>& s) {
            if (s)
                wazone += std::string(wazone.empty() ? "" : " ") + "P(" + co + " ≤ " +
                          Calkowita(obserwowana) + "): " + TekstSzacunkuWazonego(*s) + ".";
        };
        Dopisz("liczba kolizji", o.Kolizje, w.WazoneKolizje);
        Dopisz("liczba obszarów konkurencyjnych", o.Obszary, w.WazoneObszary);
        if (!wazone.empty())
            b.push_back(AkapitRaportu{
                "Szacunek z losowania ważonego tam, gdzie dokładnego P nie policzono w budżecie obliczeń, a "
                "w próbach Monte Carlo ogon wystąpił rzadziej niż dziesięć razy. Losowanie ważone przesuwa "
                "wybory oferentów ku małym liczbom i waży każde losowanie dokładnym ilorazem "
                "prawdopodobieństw; wynik jest szacunkiem, nie wartością dokładną. " +
                wazone});

        b.push_back(NaglowekRaportu{"Rozkłady przy niezależnym wyborze obszarów"});
        if (!rozklad)
            b.push_back(AkapitRaportu{"Rozkłady dokładne przekraczają budżet obliczeń raportu (" +
                                          FloatToStr(static_cast<std::int64_t>(limit.MaksKrokow)) +
                                          " kroków), więc wykresy pokazują rozkłady z prób Monte Carlo.",
                                      true});
        b.push_back(LiczWykres("Liczba kolizji", "liczba kolizji", o.Kolizje,
                               rozklad ? &rozklad->Kolizje : nullptr, w.ProbyKolizji, w.McObszary.N));
        b.push_back(LiczWykres("Liczba obszarów konkurencyjnych", "liczba obszarów konkurencyjnych",
                               o.Obszary, rozklad ? &rozklad->ObszaryKonkurencyjne : nullptr, w.ProbyObszarow,
                               w.McObszary.N));
    }

    b.push_back(NaglowekRaportu{"Model o stałych brzegach"});
    if (!w.StalyZamowiony) {
        b.push_back(AkapitRaportu{"Tego modelu nie wybrano."});
    } else if (!w.Staly) {
        b.push_back(AkapitRaportu{"Modelu nie policzono (zob. uwagi)."});
    } else {
        TabelaRaportu stale;
        stale.Naglowki = {"Liczba", "Obserwowana", "P Monte Carlo", "Przedział 95 %", "b z N"};
        stale.Szerokosci = {3.0, 1.4, 1.4, 2.2, 1.6};
        stale.Liczbowe = {false, true, true, true, true};
        stale.Zawijaj = true;
        const auto Wiersz = [](const std::string& co, const std::string& obserwowana,
                               const PWartoscMonteCarlo& p) {
            return std::vector<std::string>{
                co, obserwowana, P(p.p),
                std::string("[").append(P(p.Dolna)).append("; ").append(P(p.Gorna)).append("]"),
                TekstLicznika(p.b) + " z " + TekstLicznika(p.N)};
        };
        stale.Wiersze.push_back(
            Wiersz("pary bez wspólnego obszaru (Z)", Calkowita(o.Rozlaczne.value_or(0)), w.Staly->Rozlaczne));
        stale.Wiersze.push_back(
            Wiersz("C-score", ZPrzecinkiem(TekstCzytelnejStatystyki(o.CScore.value_or(0))), w.Staly->CScore));
        stale.Wyroznione = {false, false};
        stale.Podpis =
            "Model zachowuje liczbę ofert każdego oferenta i liczbę oferentów w każdym obszarze, więc "
            "uwzględnia, że niektóre obszary przyciągają więcej oferentów; kolizje i obszary "
            "konkurencyjne są w nim stałe. Z to liczba par, które nie dzielą żadnego obszaru; C-score "
            "to średnia po parach z (k_i − s_ij)(k_j − s_ij). P to prawdopodobieństwo wartości co "
            "najmniej tak dużej jak obserwowana (górny ogon), p = (b + 1)/(N + 1) z N próbek łańcucha.";
        b.push_back(std::move(stale));
    }

    b.push_back(NaglowekRaportu{"Pary oferentów"});
    b.push_back(AkapitRaportu{TekstPar(w)});
    if (!w.Pary.empty()) {
        TabelaRaportu pary;
        pary.Naglowki = {"Lp.",     "Oferent A",  "Oferent B",      "k A",   "k B",
                         "Wspólne", "Oczekiwane", "P(≤\u00A0obs.)", "q (BH)"};
        pary.Szerokosci = {0.5, 2.3, 2.3, 0.6, 0.6, 1.0, 1.3, 1.2, 1.0};
        pary.Liczbowe = {true, false, false, true, true, true, true, true, true};
        std::vector<KolumnaPary> kolumny = {
            KolumnaPary::OferentA, KolumnaPary::OferentB,   KolumnaPary::KA,     KolumnaPary::KB,
            KolumnaPary::Wspolne,  KolumnaPary::Oczekiwane, KolumnaPary::PDolny, KolumnaPary::QDolny};
        if (w.Staly) {
            pary.Naglowki.insert(pary.Naglowki.end(), {"P stałe brzegi", "q stałe brzegi"});
            pary.Szerokosci = {0.5, 1.75, 1.75, 0.55, 0.55, 1.05, 1.35, 1.1, 0.9, 1.1, 1.1};
            pary.Liczbowe.insert(pary.Liczbowe.end(), {true, true});
            kolumny.insert(kolumny.end(), {KolumnaPary::PDolnyStaly, KolumnaPary::QDolnyStaly});
        }
        const std::size_t ile = std::min(kParWRaporcie, w.Pary.size());
        for (std::size_t i = 0; i < ile; ++i) {
            const Para& p = w.Pary[i];
            std::vector<std::string> wiersz = {Calkowita(static_cast<std::int64_t>(i + 1))};
            for (const auto k : kolumny)
                wiersz.push_back(k == KolumnaPary::OferentA || k == KolumnaPary::OferentB
                                     ? TekstKomorkiPary(t, w, p, k)
                                     : ZPrzecinkiem(TekstKomorkiPary(t, w, p, k)));
            pary.Wiersze.push_back(std::move(wiersz));
            pary.Wyroznione.push_back(PodejrzanaWWyniku(w, p));
        }
        pary.Podpis =
            "Pary o najmniejszym P(wspólnych ≤ obserwowanej) (w modelu o stałych brzegach, gdy tylko ten "
            "policzono), " +
            Calkowita(static_cast<std::int64_t>(ile)) + " z " +
            Calkowita(static_cast<std::int64_t>(w.Pary.size())) +
            ". Oczekiwane = k A · k B / A. P: ogon hipergeometryczny przy niezależnym wyborze; q: "
            "wartość po poprawce Benjaminiego–Hochberga; „stałe brzegi”: to samo w modelu o stałych "
            "brzegach. "
            "Wyróżnione wiersze: pary podejrzane (q < 0,05) w którymkolwiek modelu. "
            "Wszystkie pary zapisuje „Zapisz pary (CSV)…”.";
        b.push_back(std::move(pary));
    }

    b.push_back(NaglowekRaportu{"Mapa par"});
    if (w.Mapa) {
        MapaRaportu mapa;
        mapa.Mapa = *w.Mapa;
        for (const auto i : w.Mapa->Kolejnosc)
            mapa.Nazwy.push_back(t.Oferenci[i]);
        mapa.Podpis =
            "Kolor komórki: liczba wspólnych obszarów pary minus liczba oczekiwana (k_i · k_j / A). "
            "Czerwony: para dzieli mniej obszarów, niż oczekiwano; niebieski: więcej. Oferenci są "
            "uporządkowani metodą średniego wiązania (UPGMA) według stosunku wspólnych obszarów do "
            "oczekiwanych, więc grupy oferentów, które działają głównie między sobą, tworzą niebieskie "
            "bloki wzdłuż przekątnej, a czerwone pola między blokami to grupy, które się unikają.";
        if (mapa.Nazwy.size() > kNazwNaMapie)
            mapa.Podpis += " Oferentów jest " + Calkowita(static_cast<std::int64_t>(mapa.Nazwy.size())) +
                           ", więc mapa nie ma podpisów; kolejność oferentów podaje okno programu.";
        b.push_back(std::move(mapa));
    } else {
        b.push_back(AkapitRaportu{"Mapy par nie narysowano (zob. uwagi).", true});
    }

    b.push_back(NaglowekRaportu{"Jak czytać ten wynik"});
    for (auto& akapit : TekstInterpretacji(w))
        b.push_back(AkapitRaportu{std::move(akapit)});

    if (!w.Ostrzezenia.empty()) {
        b.push_back(NaglowekRaportu{"Uwagi"});
        for (const auto& u : w.Ostrzezenia)
            b.push_back(AkapitRaportu{u, true});
    }
    return r;
}

} // namespace zmowy
