#include "analysis/analiza.hpp"

#include "model/arytmetyka.hpp"
#include "model/symulacja.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <thread>
#include <tuple>

namespace zmowy {

namespace {

constexpr std::int64_t kMaks32 = std::numeric_limits<std::int32_t>::max();

/// Why the default run stopped before N, in the warnings.
constexpr const char* kRegula = "domyślnie losowanie kończy się, gdy testy są rozstrzygnięte (przedział "
                                "Cloppera–Pearsona 99,9 % po jednej stronie progu 0,05)";

std::string Liczba(std::int64_t v) {
    return std::to_string(v);
}

/// One exact tail, or nothing when the engine says it is beyond its budget.
std::optional<long double> Dokladny(const Rynek& rynek, std::int64_t t, std::int64_t c,
                                    const LimitRozkladu& limit, const std::string& co,
                                    std::vector<std::string>& ostrzezenia) {
    try {
        const auto w = TestPodzialuRynku(rynek, t, c, limit);
        return t >= 0 ? w.PKolizji : w.PObszarow;
    } catch (const ObliczeniePrzerwane&) {
        throw; // a stop ends the whole run, it is not a case beyond the budget
    } catch (const BladDanych& e) {
        ostrzezenia.push_back(std::string("Dokładnego P(") + co +
                              ") nie da się policzyć w budżecie obliczeń dokładnych: " + e.what());
        return std::nullopt;
    }
}

} // namespace

void SprawdzOpcjeAnalizy(const TabelaOfert& tabela, const OpcjeAnalizy& opcje) {
    const auto widziane = static_cast<std::int64_t>(tabela.Obszary.size());
    if (opcje.A != 0 && (opcje.A < widziane || opcje.A > kMaks32))
        throw BladDanych("Liczba obszarów A musi być liczbą od " +
                         Liczba(std::max<std::int64_t>(widziane, 1)) + " do " + Liczba(kMaks32) +
                         ": w danych jest " + Liczba(widziane) +
                         " obszarów, a każdy z nich należy do rynku; podano " + Liczba(opcje.A) + ".");
    if (opcje.Proby < 1 || opcje.Proby > kMaks32)
        throw BladDanych("Liczba prób N musi być liczbą od 1 do " + Liczba(kMaks32) + "; podano " +
                         Liczba(opcje.Proby) + ".");
    if (opcje.Rozgrzewka && (*opcje.Rozgrzewka < 0 || *opcje.Rozgrzewka > kMaks32))
        throw BladDanych("Rozgrzewka łańcucha musi być liczbą wymian od 0 do " + Liczba(kMaks32) +
                         " (puste pole: domyślna); podano " + Liczba(*opcje.Rozgrzewka) + ".");
    if (opcje.Przerzedzenie && (*opcje.Przerzedzenie < 1 || *opcje.Przerzedzenie > kMaks32))
        throw BladDanych("Przerzedzenie łańcucha musi być liczbą wymian od 1 do " + Liczba(kMaks32) +
                         " (puste pole: domyślne); podano " + Liczba(*opcje.Przerzedzenie) + ".");
    if (!opcje.Niezalezni && !opcje.Staly)
        throw BladDanych("Wybierz co najmniej jeden model zerowy: niezależnych oferentów albo stałych "
                         "brzegów.");
}

Obserwacja Obserwuj(const TabelaOfert& tabela, std::int64_t A) {
    Obserwacja o;
    o.A = A;
    o.F = static_cast<std::int64_t>(tabela.ObszaryOferenta.size());
    // Areas beyond those seen have no bidders; A itself may be far larger.
    std::vector<std::int64_t> n(tabela.Obszary.size(), 0);
    for (const auto& obszary : tabela.ObszaryOferenta) {
        o.k.push_back(static_cast<std::int64_t>(obszary.size()));
        for (const auto a : obszary)
            ++n[a];
    }
    for (const std::int64_t na : n) {
        // n_a <= F < 2^32, so C(n_a, 2) < 2^63; the sum is at most C(F, 2) * max k, checked as it grows.
        const std::int64_t c = na * (na - 1) / 2;
        if (o.Kolizje > std::numeric_limits<std::int64_t>::max() - c)
            throw BladDanych("Liczba kolizji w danych przekracza 2^63 - 1.");
        o.Kolizje += c;
        o.Obszary += na >= 2 ? 1 : 0;
    }
    return o;
}

PWartosciMonteCarlo LosujPWartosci(const Rynek& rynek, std::int64_t kolizje, std::int64_t obszary,
                                   std::int64_t N, std::uint32_t ziarno, const PostepAnalizy& postep,
                                   std::optional<ZasadaProb> zasada) {
    // The p-value needs the collision tally up to the observed count; a chart of the law, its bulk too.
    const bool licz_kolizje = kolizje <= kMaksKolizjiMonteCarlo;
    std::int64_t zasieg = kolizje;
    if (licz_kolizje) {
        const long double srednia = DokladnaSredniaKolizji(rynek);
        const long double gora = srednia + 8 * std::sqrt(DokladnaWariancjaKolizji(rynek));
        if (gora < static_cast<long double>(kMaksKolizjiMonteCarlo))
            zasieg = std::max(zasieg, static_cast<std::int64_t>(std::ceil(gora)));
        else
            zasieg = kMaksKolizjiMonteCarlo;
    }
    std::vector<std::int32_t> kolizje_prob(static_cast<std::size_t>(licz_kolizje ? zasieg + 1 : 0), 0);
    std::vector<std::int32_t> obszary_prob(static_cast<std::size_t>(obszary + 1), 0);
    Generator g(ziarno);
    Partia partia(rynek, kolizje_prob, obszary_prob);
    // Pieces of about a million draws, so that progress comes a few times a second.
    const std::int64_t kawalek = LiczbaProbKawalka(rynek);
    PWartosciMonteCarlo w;
    const auto Zlicz = [](const std::vector<std::int32_t>& t, std::int64_t prog) {
        std::int64_t b = 0;
        for (std::int64_t i = 0; i <= prog && i < static_cast<std::int64_t>(t.size()); ++i)
            b += t[static_cast<std::size_t>(i)];
        return b;
    };
    // Pieces end at the looks of the rule too; they only divide the work.
    std::int64_t przeglad = zasada ? NastepnyPrzeglad(0, N) : N;
    std::int64_t wykonane = 0;
    while (wykonane < N) {
        const std::int64_t ile = std::min(kawalek, przeglad - wykonane);
        partia.Wykonaj(g, ile);
        wykonane += ile;
        if (wykonane == przeglad && wykonane < N) {
            przeglad = NastepnyPrzeglad(wykonane, N);
            if ((!zasada->Kolizje || !licz_kolizje ||
                 Rozstrzygniety(Zlicz(kolizje_prob, kolizje), wykonane, kProgPary)) &&
                (!zasada->Obszary || Rozstrzygniety(Zlicz(obszary_prob, obszary), wykonane, kProgPary))) {
                w.Powod = PowodKonca::Rozstrzygniete;
                break;
            }
        }
        if (postep && wykonane < N && !postep(wykonane, N)) {
            w.Przerwana = true;
            w.Powod = PowodKonca::Przerwane;
            break;
        }
    }
    if (licz_kolizje)
        w.Kolizje = PWartosc(Zlicz(kolizje_prob, kolizje), wykonane);
    w.Obszary = PWartosc(Zlicz(obszary_prob, obszary), wykonane);
    w.ProbyKolizji = std::move(kolizje_prob);
    w.ProbyObszarow = std::move(obszary_prob);
    return w;
}

WynikAnalizy Analizuj(const TabelaOfert& tabela, const OpcjeAnalizy& opcje, const PostepAnalizy& postep) {
    SprawdzOpcjeAnalizy(tabela, opcje);
    WynikAnalizy w;
    w.Ostrzezenia = tabela.Ostrzezenia;
    const std::int64_t A = opcje.A != 0 ? opcje.A : static_cast<std::int64_t>(tabela.Obszary.size());
    w.Dane = Obserwuj(tabela, A);
    const Obserwacja& o = w.Dane;
    const Rynek rynek(A, o.k);
    SprawdzParametryLosowania(rynek);

    const auto F = static_cast<std::uint64_t>(o.F);
    const bool pominiete = F * (F - (F > 0 ? 1 : 0)) / 2 > kMaksLiczbaPar;
    // The chain draws from a generator of its own and shares nothing with the trials and the weighted
    // draws until all are done, so with both null models it may run beside them on a thread of its own:
    // the same results to the last bit. It starts at once at the defaults (the sequential rule), and with
    // N given when an exact tail is beyond the budget (the weighted draws may follow the trials), beside
    // the trials too. Progress and stops stay on the calling thread: the chain only reports its samples
    // and looks at a flag, and its samples count in the progress meanwhile.
    const bool moze_obok =
        opcje.Niezalezni && opcje.Staly && !pominiete && std::thread::hardware_concurrency() >= 2;
    bool obok = false;
    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> probki{0};

    // Progress counts the trials, the weighted draws, then the chain's samples, as one run (the chain's
    // samples beside the rest when it runs beside them).
    std::int64_t wszystkie = (opcje.Niezalezni ? opcje.Proby : 0) + (opcje.Staly ? opcje.Proby : 0);
    std::int64_t wazone = 0;
    const auto Postep = [&](std::int64_t przed) -> PostepAnalizy {
        if (!postep)
            return {};
        return [&postep, przed, &wszystkie, &probki, &obok](std::int64_t wykonane, std::int64_t) {
            return postep(przed + wykonane + (obok ? probki.load(std::memory_order_relaxed) : 0), wszystkie);
        };
    };

    w.ZamowioneProby = opcje.Proby;
    w.Ziarno = opcje.Ziarno;
    w.Niezalezni = opcje.Niezalezni;
    w.StalyZamowiony = opcje.Staly;
    w.Sekwencyjnie = opcje.Sekwencyjnie && opcje.Niezalezni;

    std::vector<std::string> uwagi_par;
    const auto LiczTabelePar = [&] {
        w.Pary = LiczPary(tabela.ObszaryOferenta, A);
        if (F <= kMaksOferentowMapy)
            w.Mapa = LiczMapePar(w.Pary, o.k, A);
        else
            uwagi_par.push_back("Oferentów jest " + Liczba(o.F) +
                                ", więc mapy par nie narysowano (mapa obejmuje do " +
                                Liczba(static_cast<std::int64_t>(kMaksOferentowMapy)) + " oferentów).");
        // Z and the C-score from the pair table; the C-score sum exactly, up to 2^62 a pair.
        std::int64_t z = 0;
        __int128 c = 0;
        for (const Para& p : w.Pary) {
            const std::int64_t s = p.Wspolne;
            z += s == 0 ? 1 : 0;
            c += static_cast<__int128>(o.k[p.a] - s) * (o.k[p.b] - s);
        }
        w.Dane.Rozlaczne = z;
        if (!w.Pary.empty())
            w.Dane.CScore =
                static_cast<double>(static_cast<long double>(c) / static_cast<long double>(w.Pary.size()));
    };

    // Beside the rest: the chain over a copy of the pairs. Started at once, it samples while this thread
    // builds the pair table, and copies the table when its samples are done (the table is ready before
    // anything here can stop; a failure building it breaks the promise, which ends the chain too).
    std::vector<Para> pary_lancucha;
    std::future<std::optional<WynikModeluStalego>> lancuch;
    std::promise<void> tabela_par;
    const std::shared_future<void> tabela_gotowa = tabela_par.get_future().share();
    const auto UruchomLancuch = [&] {
        lancuch = std::async(std::launch::async, [&] {
            return LosujModelStaly(
                tabela.ObszaryOferenta, opcje.Proby, opcje.Rozgrzewka, opcje.Przerzedzenie, opcje.Ziarno,
                pary_lancucha,
                [&](std::int64_t wykonane, std::int64_t) {
                    probki.store(wykonane, std::memory_order_relaxed);
                    return !stop.load(std::memory_order_relaxed);
                },
                opcje.Sekwencyjnie,
                [&] {
                    tabela_gotowa.get();
                    pary_lancucha = w.Pary;
                });
        });
    };
    // Whatever leaves this scope first (a stop, an exception) stops the chain at its next piece.
    struct Zatrzymaj {
        std::atomic<bool>& stop;
        std::future<std::optional<WynikModeluStalego>>& lancuch;
        ~Zatrzymaj() {
            stop.store(true);
            if (lancuch.valid())
                lancuch.wait();
        }
    } zatrzymaj{stop, lancuch};
    const auto UruchomObok = [&] {
        obok = true;
        UruchomLancuch();
        std::promise<void> gotowa = std::move(tabela_par); // broken, not waited for, should this fail
        LiczTabelePar();
        gotowa.set_value();
    };
    if (moze_obok && opcje.Sekwencyjnie)
        UruchomObok();

    // The weighted draws the trials call for, run after the trials.
    std::function<void()> SzacujWazone;
    std::int64_t przed = opcje.Proby; // the progress before the next weighted draws

    if (opcje.Niezalezni) {
        w.DokladneKolizje = Dokladny(rynek, o.Kolizje, -1, opcje.Limit,
                                     "liczba kolizji ≤ " + Liczba(o.Kolizje), w.Ostrzezenia);
        w.DokladneObszary = Dokladny(rynek, -1, o.Obszary, opcje.Limit,
                                     "liczba obszarów konkurencyjnych ≤ " + Liczba(o.Obszary), w.Ostrzezenia);
        // The weighted draws a tail beyond the budget may need, known before the trials: the progress
        // counts them from the start and skips them when the trials make them needless.
        const bool moze_kolizje = !w.DokladneKolizje && o.Kolizje <= kMaksKolizjiMonteCarlo;
        const bool moze_obszary = !w.DokladneObszary;
        wazone = ((moze_kolizje ? 1 : 0) + (moze_obszary ? 1 : 0)) * opcje.Proby;
        wszystkie += wazone;
        if (moze_obok && !obok && wazone > 0)
            UruchomObok();
        if (o.Kolizje > kMaksKolizjiMonteCarlo)
            w.Ostrzezenia.push_back("Liczba kolizji w danych (" + Liczba(o.Kolizje) + ") przekracza " +
                                    Liczba(kMaksKolizjiMonteCarlo) +
                                    "; p-wartości Monte Carlo dla liczby kolizji nie policzono.");
        // The sequential rule carries the tails with no exact value: those the verdict reads from the
        // trials or from the weighted draws they call for.
        std::optional<ZasadaProb> zasada;
        if (opcje.Sekwencyjnie)
            zasada = ZasadaProb{!w.DokladneKolizje, !w.DokladneObszary};
        auto mc = LosujPWartosci(rynek, o.Kolizje, o.Obszary, opcje.Proby, opcje.Ziarno, Postep(0), zasada);
        w.McKolizje = mc.Kolizje;
        w.McObszary = mc.Obszary;
        w.Przerwana = mc.Przerwana;
        w.PowodProb = mc.Powod;
        w.ProbyKolizji = std::move(mc.ProbyKolizji);
        w.ProbyObszarow = std::move(mc.ProbyObszarow);
        if (w.Przerwana)
            w.Ostrzezenia.push_back("Losowanie przerwano po " + Liczba(w.McObszary.N) + " próbach z " +
                                    Liczba(opcje.Proby) +
                                    "; p-wartości Monte Carlo opisują tylko wykonane próby.");
        else if (w.McObszary.N < opcje.Proby) {
            wszystkie -= opcje.Proby - w.McObszary.N; // the rule decided before N
            w.Ostrzezenia.push_back("Próby Monte Carlo zakończono po " + Liczba(w.McObszary.N) +
                                    " z najwyżej " + Liczba(opcje.Proby) + ": " + kRegula + ".");
        }
        // A tail the trials can hardly see (below ten hits' worth) and the exact engine cannot reach.
        const auto Potrzebne = [&](const std::optional<PWartoscMonteCarlo>& p) {
            return p && (p->b == 0 || p->p < 10.0 / static_cast<double>(p->N));
        };
        const auto Szacuj = [&](StatystykaOgona s, std::int64_t prog, const char* co) {
            OpcjeLosowaniaWazonego wazone_opcje;
            wazone_opcje.MaksKrokow = kMaksKrokowWazonychAnalizy;
            auto wynik =
                SzacujOgonWazony(rynek, s, prog, opcje.Proby, opcje.Ziarno, Postep(przed), wazone_opcje);
            przed += opcje.Proby;
            if (wynik.PozaBudzetem)
                w.Ostrzezenia.push_back(std::string("Losowanie ważone dla ") + co + " zatrzymano po " +
                                        Liczba(wynik.Losowania) + " losowaniach z " + Liczba(opcje.Proby) +
                                        ": wyczerpało budżet " +
                                        Liczba(static_cast<std::int64_t>(kMaksKrokowWazonychAnalizy)) +
                                        " kroków obliczeń; szacunek opisuje wykonane losowania.");
            if (wynik.Przerwane) {
                w.Przerwana = true;
                w.Ostrzezenia.push_back(std::string("Losowanie ważone dla ") + co + " przerwano po " +
                                        Liczba(wynik.Losowania) + " losowaniach z " + Liczba(opcje.Proby) +
                                        "; szacunek opisuje tylko wykonane losowania.");
            }
            return wynik;
        };
        przed = w.McObszary.N;
        SzacujWazone = [&, Potrzebne, Szacuj] {
            if (!w.DokladneKolizje && o.Kolizje <= kMaksKolizjiMonteCarlo) {
                if (!w.Przerwana && Potrzebne(w.McKolizje))
                    w.WazoneKolizje = Szacuj(StatystykaOgona::Kolizje, o.Kolizje, "liczby kolizji");
                else
                    przed += opcje.Proby;
            }
            if (!w.DokladneObszary && !w.Przerwana && Potrzebne(w.McObszary))
                w.WazoneObszary = Szacuj(StatystykaOgona::ObszaryKonkurencyjne, o.Obszary,
                                         "liczby obszarów konkurencyjnych");
        };
    }
    const std::int64_t przed_lancuchem = opcje.Niezalezni ? w.McObszary.N + wazone : 0;
    if (obok) {
        SzacujWazone();
        if (w.Przerwana) {
            stop.store(true);
            lancuch.wait();
            w.Ostrzezenia.insert(w.Ostrzezenia.end(), uwagi_par.begin(), uwagi_par.end());
            w.Ostrzezenia.push_back("Łańcucha modelu o stałych brzegach nie uruchomiono: analizę przerwano.");
            return w;
        }
        while (lancuch.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
            if (postep && !stop.load() &&
                !postep(przed_lancuchem + probki.load(std::memory_order_relaxed), wszystkie))
                stop.store(true);
        w.Staly = lancuch.get();
        w.Ostrzezenia.insert(w.Ostrzezenia.end(), uwagi_par.begin(), uwagi_par.end());
        w.Pary = std::move(pary_lancucha);
    } else {
        if (SzacujWazone)
            SzacujWazone();
        if (pominiete) {
            w.ParyPominiete = true;
            w.Ostrzezenia.push_back("Oferentów jest " + Liczba(o.F) + ", więc par jest ponad " +
                                    Liczba(static_cast<std::int64_t>(kMaksLiczbaPar)) + "; tabeli par" +
                                    (opcje.Staly ? " ani modelu o stałych brzegach" : "") +
                                    " nie policzono.");
            return w;
        }
        LiczTabelePar();
        w.Ostrzezenia.insert(w.Ostrzezenia.end(), uwagi_par.begin(), uwagi_par.end());
        if (!opcje.Staly)
            return w;
        if (w.Przerwana) {
            w.Ostrzezenia.push_back("Łańcucha modelu o stałych brzegach nie uruchomiono: analizę przerwano.");
            return w;
        }
        w.Staly = LosujModelStaly(tabela.ObszaryOferenta, opcje.Proby, opcje.Rozgrzewka, opcje.Przerzedzenie,
                                  opcje.Ziarno, w.Pary, Postep(przed_lancuchem), opcje.Sekwencyjnie);
    }
    if (!w.Staly) {
        w.Przerwana = true;
        w.Ostrzezenia.push_back("Łańcuch modelu o stałych brzegach przerwano przed pierwszą próbką; jego "
                                "p-wartości nie policzono.");
    } else if (w.Staly->Przerwana) {
        w.Przerwana = true;
        w.Ostrzezenia.push_back("Łańcuch modelu o stałych brzegach przerwano po " +
                                Liczba(w.Staly->Rozlaczne.N) + " próbkach z " + Liczba(opcje.Proby) +
                                "; jego p-wartości opisują tylko wykonane próbki.");
    } else if (w.Staly->Powod == PowodKonca::Rozstrzygniete) {
        w.Ostrzezenia.push_back("Łańcuch modelu o stałych brzegach zakończono po " +
                                Liczba(w.Staly->Rozlaczne.N) + " próbkach z najwyżej " + Liczba(opcje.Proby) +
                                ": " + kRegula + ", także oznaczenia par.");
    } else if (w.Staly->Powod == PowodKonca::Budzet) {
        w.Ostrzezenia.push_back(
            "Łańcuch modelu o stałych brzegach zakończono po " + Liczba(w.Staly->Rozlaczne.N) +
            " próbkach z najwyżej " + Liczba(opcje.Proby) + ": " + kRegula +
            "; oznaczeń par nie rozstrzygnięto w budżecie " + Liczba(kBudzetLancucha) +
            " wymian, więc opisują tylko wykonane próbki (więcej daje podana liczba prób).");
    }
    if (!opcje.Niezalezni)
        // (a, b) order within ties, as the independent tails' table has it.
        std::sort(w.Pary.begin(), w.Pary.end(), [](const Para& x, const Para& y) {
            return std::tie(x.PDolnyStaly, x.a, x.b) < std::tie(y.PDolnyStaly, y.a, y.b);
        });
    return w;
}

} // namespace zmowy
