#include "behaviour/werdykt.hpp"

#include "behaviour/teksty_analizy.hpp"
#include "numbers/czytelne.hpp"
#include "numbers/liczby.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace zmowy {

namespace {

/// The p-value a reading rests on: the exact one when there is one, else the weighted estimate when one
/// was made (it is made only where the trials hardly reach the tail), else the trials'.
struct Ocena {
    double p;
    const char* Rodzaj;
    bool Szacunek; ///< the weighted estimate, which the reading says it is
};

std::optional<Ocena> PDoOceny(const std::optional<long double>& dokladne,
                              const std::optional<PWartoscMonteCarlo>& mc,
                              const std::optional<SzacunekWazony>& wazony) {
    if (dokladne)
        return Ocena{static_cast<double>(*dokladne), "dokładnie", false};
    if (wazony && wazony->p)
        return Ocena{static_cast<double>(*wazony->p), "szacunek z losowania ważonego", true};
    if (mc)
        return Ocena{mc->p, "Monte Carlo", false};
    return std::nullopt;
}

/// A probability for reading, with a decimal comma: the reading is a Polish text whatever the locale.
std::string P(double p) {
    return ZPrzecinkiem(TekstCzytelnyP(p));
}

std::string P(const Ocena& o) {
    return o.Szacunek ? "około " + P(o.p) + " (szacunek z losowania ważonego)" : P(o.p);
}

WierszWerdyktu Wiersz(std::string test, std::string obserwowana, std::string pytanie,
                      const std::optional<Ocena>& o) {
    WierszWerdyktu w{std::move(test), std::move(obserwowana), std::move(pytanie), "—", "", "nie policzono"};
    if (o) {
        w.P = (o->Szacunek ? "≈ " : "") + TekstCzytelnyP(o->p);
        w.PPelne = FloatToStr(o->p);
        w.Rodzaj = o->Rodzaj;
        w.DoSprawdzenia = o->p < kProgUwagi;
    }
    return w;
}

Ocena OcenaMc(const PWartoscMonteCarlo& p) {
    return {p.p, "Monte Carlo, łańcuch wymian", false};
}

} // namespace

Werdykt LiczWerdykt(const WynikAnalizy& w) {
    Werdykt v;
    const Obserwacja& o = w.Dane;
    if (w.Niezalezni) {
        v.Wiersze.push_back(Wiersz("Liczba kolizji (niezależni oferenci)", TekstLicznika(o.Kolizje),
                                   "P(kolizji ≤ " + TekstLicznika(o.Kolizje) + ")",
                                   PDoOceny(w.DokladneKolizje, w.McKolizje, w.WazoneKolizje)));
        v.Wiersze.push_back(Wiersz("Obszary konkurencyjne (niezależni oferenci)", TekstLicznika(o.Obszary),
                                   "P(obszarów ≤ " + TekstLicznika(o.Obszary) + ")",
                                   PDoOceny(w.DokladneObszary, w.McObszary, w.WazoneObszary)));
    }
    if (w.Staly) {
        const std::string z = TekstLicznika(o.Rozlaczne.value_or(0));
        const std::string c = TekstCzytelnejStatystyki(o.CScore.value_or(0));
        v.Wiersze.push_back(Wiersz("Pary bez wspólnych obszarów, Z (stałe brzegi)", z, "P(Z ≥ " + z + ")",
                                   OcenaMc(w.Staly->Rozlaczne)));
        v.Wiersze.push_back(
            Wiersz("C-score (stałe brzegi)", c, "P(C-score ≥ " + c + ")", OcenaMc(w.Staly->CScore)));
    } else if (w.StalyZamowiony) {
        v.Wiersze.push_back(Wiersz("Model o stałych brzegach", "—", "nie policzono (zob. uwagi)", {}));
    }
    if (!w.ParyPominiete && !w.Pary.empty()) {
        std::int64_t podejrzane = 0;
        double q = 1;
        for (const Para& p : w.Pary) {
            podejrzane += PodejrzanaWWyniku(w, p) ? 1 : 0;
            q = std::min(q, p.QDolny);
            if (w.Staly)
                q = std::min(q, p.QDolnyStaly);
        }
        WierszWerdyktu p = Wiersz("Pary oferentów: podejrzane (q < 0,05)",
                                  TekstLicznika(podejrzane) + " z " +
                                      TekstLicznika(static_cast<std::int64_t>(w.Pary.size())),
                                  "najmniejsze q", Ocena{q, "po poprawce Benjaminiego–Hochberga", false});
        p.DoSprawdzenia = podejrzane > 0;
        v.Wiersze.push_back(std::move(p));
    }
    v.Odczyt = TekstOdczytu(w);
    return v;
}

std::string TekstWierszaWerdyktu(const WierszWerdyktu& w) {
    std::string s = (w.DoSprawdzenia ? std::string(kZnak) + " " : std::string()) + w.Test + ": " +
                    w.Obserwowana + "; " + w.Pytanie;
    if (w.PPelne.empty())
        return s;
    return s + " = " + w.P + " (" + w.Rodzaj + ") — " + (w.DoSprawdzenia ? kZnakUwagi : kZnakSpokoju);
}

std::vector<std::string> TekstOdczytu(const WynikAnalizy& w) {
    std::vector<std::string> a;
    std::optional<Ocena> pk, po;
    if (w.Niezalezni) {
        pk = PDoOceny(w.DokladneKolizje, w.McKolizje, w.WazoneKolizje);
        const std::string kolizje = TekstLicznika(w.Dane.Kolizje);
        if (!pk)
            a.push_back("Testu liczby kolizji nie dało się przeprowadzić (zob. uwagi).");
        else if (pk->p < 0.01)
            a.push_back(
                "Oferenci spotykają się w tych samych obszarach znacznie rzadziej, niż gdyby każdy wybierał "
                "obszary niezależnie od innych: tak mało kolizji (" +
                kolizje + ") zdarza się przy niezależnym wyborze z prawdopodobieństwem " + P(*pk) +
                ". Taki układ ofert pasuje do podziału rynku między oferentów.");
        else if (pk->p < 0.05)
            a.push_back("Kolizji (" + kolizje +
                        ") jest mniej, niż można się spodziewać przy niezależnym wyborze obszarów "
                        "(prawdopodobieństwo " +
                        P(*pk) + "); odchylenie jest umiarkowane.");
        else
            a.push_back("Liczba kolizji (" + kolizje +
                        ") nie odbiega od tego, czego można się spodziewać, gdy oferenci wybierają obszary "
                        "niezależnie (prawdopodobieństwo " +
                        P(*pk) + "): dane jako całość nie wskazują na podział rynku.");

        po = PDoOceny(w.DokladneObszary, w.McObszary, w.WazoneObszary);
        if (po)
            a.push_back(
                std::string(
                    "Obszarów konkurencyjnych, czyli takich, w których ofertę złożyło co najmniej dwóch "
                    "oferentów, jest ") +
                TekstLicznika(w.Dane.Obszary) +
                (po->p < 0.05
                     ? "; tak mało zdarza się przy niezależnym wyborze z prawdopodobieństwem "
                     : "; przy niezależnym wyborze tyle lub mniej zdarza się z prawdopodobieństwem ") +
                P(*po) + ".");
    }

    // Too few meetings under independent bidding, in either count.
    const bool niezalezni_wskazuja = (pk && pk->p < kProgUwagi) || (po && po->p < kProgUwagi);
    if (w.Staly) {
        const double pz = w.Staly->Rozlaczne.p, pc = w.Staly->CScore.p;
        const std::string liczby = " (prawdopodobieństwo dla liczby par bez wspólnego obszaru " + P(pz) +
                                   ", dla C-score " + P(pc) + ")";
        if (std::min(pz, pc) < kProgUwagi)
            a.push_back(
                "Także w modelu o stałych brzegach, który bierze pod uwagę, że jedne obszary przyciągają "
                "więcej oferentów niż inne, oferenci omijają się częściej, niż wynikałoby z przypadku" +
                liczby + ". Różna atrakcyjność obszarów tego nie tłumaczy." +
                (w.Niezalezni && !niezalezni_wskazuja
                     ? " Model niezależnych oferentów nie widzi tego w liczbie kolizji całego rynku, bo "
                       "omijanie się jednych par ginie w niej wśród spotkań pozostałych; rozstrzyga tu model "
                       "o stałych brzegach, który porównuje właśnie pary."
                     : ""));
        else
            a.push_back(
                "W modelu o stałych brzegach, który bierze pod uwagę, że jedne obszary przyciągają więcej "
                "oferentów niż inne, oferenci nie omijają się częściej, niż wynikałoby z przypadku" +
                liczby + "." +
                (niezalezni_wskazuja
                     ? " Mało spotkań, które wskazał model niezależnych oferentów, wyjaśnia więc sama różna "
                       "atrakcyjność obszarów: oferenci tłoczą się w kilku popularnych obszarach, a w "
                       "pozostałych spotykają się rzadko. To nie jest ślad podziału rynku."
                     : " Jeśli model niezależnych oferentów wskazał mało spotkań, może to wynikać z samej "
                       "różnej atrakcyjności obszarów."));
    }

    if (w.ParyPominiete) {
        a.push_back("Par oferentów nie policzono: oferentów jest zbyt wielu.");
    } else {
        const auto podejrzane = std::count_if(w.Pary.begin(), w.Pary.end(),
                                              [&](const Para& p) { return PodejrzanaWWyniku(w, p); });
        if (podejrzane > 0)
            a.push_back(
                "Par oferentów, które dzielą mniej obszarów, niż wynikałoby z przypadku, także po poprawce "
                "na liczbę sprawdzanych par (q < 0,05): " +
                TekstLicznika(podejrzane) +
                ". Są na początku tabeli par. Warto sprawdzić, dlaczego oferenci tych par nie składają "
                "ofert tam, gdzie składa je drugi.");
        else
            a.push_back(
                "Żadna para oferentów nie dzieli wyraźnie mniej obszarów, niż wynikałoby z przypadku, po "
                "poprawce na liczbę sprawdzanych par (q ≥ 0,05 dla każdej pary)." +
                std::string(niezalezni_wskazuja || (w.Staly && std::min(w.Staly->Rozlaczne.p,
                                                                        w.Staly->CScore.p) < kProgUwagi)
                                ? " Sygnał całego rynku składa się więc z wielu par naraz, z których żadna "
                                  "osobno nie przekracza progu: warto obejrzeć mapę par i początek tabeli."
                                : ""));
    }
    return a;
}

} // namespace zmowy
