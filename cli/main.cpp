// zmowy-cli: the window's numbers and texts on the command line.

#include "cli/ekrany.hpp"
#include "cli/opcje_czytnika.hpp"
#include "cli/polecenia.hpp"

#include "numbers/liczby.hpp"
#include "generated/wersja.hpp"

#include <CLI/CLI.hpp>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
// Every text is UTF-8. Output goes out byte for byte as on any other system ("\n", no "\r\n" added),
// so a file holds exactly what the Linux build writes; a console shows it correctly with its output code
// page set to UTF-8 for the run, and with whole texts in each write: the C runtime writes to a console
// one byte at a time, and a letter whose two bytes come in two writes is shown as two wrong ones. The
// console's own code page is given back at the end, after the last buffered text has gone out.
class WyjscieUtf8 {
public:
    WyjscieUtf8() : poprzednia_(GetConsoleOutputCP()) {
        for (FILE* strumien : {stdout, stderr}) {
            _setmode(_fileno(strumien), _O_BINARY);
            DWORD tryb = 0;
            if (GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(strumien))), &tryb))
                std::setvbuf(strumien, nullptr, _IOFBF, 1 << 16);
        }
        if (poprzednia_ != 0)
            SetConsoleOutputCP(CP_UTF8);
    }
    ~WyjscieUtf8() {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(stdout);
        std::fflush(stderr);
        if (poprzednia_ != 0)
            SetConsoleOutputCP(poprzednia_);
    }
    WyjscieUtf8(const WyjscieUtf8&) = delete;
    WyjscieUtf8& operator=(const WyjscieUtf8&) = delete;

private:
    UINT poprzednia_; // 0 when the program has no console
};

// A console, not a file, a pipe or NUL (which the C runtime's isatty also takes for a terminal).
bool BledyNaTerminal() {
    DWORD tryb = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &tryb) != 0;
}
#else
struct WyjscieUtf8 {};

bool BledyNaTerminal() {
    return isatty(STDERR_FILENO) != 0;
}
#endif

/// The arguments as CLI11 takes them (in reverse order), with every option written with an empty value,
/// "--name=", given that empty value as a word of its own: CLI11 would take "--name=" for "--name" and
/// fill it from the next word. The empty value is then refused by the option's reader as any other bad
/// value of it is. After "--" every word is a value and stays as it is.
std::vector<std::string> Argumenty(int argc, char** argv) {
    std::vector<std::string> slowa;
    bool opcje = true;
    for (int i = 1; i < argc; ++i) {
        std::string slowo = argv[i];
        if (slowo == "--")
            opcje = false;
        if (opcje && slowo.size() > 3 && slowo.compare(0, 2, "--") == 0 &&
            slowo.find('=') == slowo.size() - 1) {
            slowo.pop_back();
            slowa.push_back(std::move(slowo));
            slowa.emplace_back();
        } else {
            slowa.push_back(std::move(slowo));
        }
    }
    return {slowa.rbegin(), slowa.rend()};
}

/// The signal that asked a batch to stop, 0 while none has come. Lock-free, so a handler may set it.
std::atomic<int> g_stop{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void PrzyjmijStop(int numer) {
#ifdef _WIN32
    // The C runtime has already put back the default action: a second Ctrl-C ends the program at once.
    g_stop.store(numer);
#else
    // The first signal asks the batch to stop after its piece; a second one ends the program at once, as
    // the signal would have without this handler (it is delivered when the handler returns).
    if (g_stop.exchange(numer) != 0) {
        std::signal(numer, SIG_DFL);
        std::raise(numer);
    }
#endif
}

/// Ctrl-C (SIGINT) and SIGTERM stop a batch instead of ending the program; a signal ignored by whoever
/// started the program (a background job) stays ignored.
void PrzechwycStop() {
    for (const int numer : {SIGINT, SIGTERM}) {
#ifdef _WIN32
        if (std::signal(numer, PrzyjmijStop) == SIG_IGN)
            std::signal(numer, SIG_IGN);
#else
        struct sigaction dzialanie {};
        sigaction(numer, nullptr, &dzialanie);
        if (dzialanie.sa_handler == SIG_IGN)
            continue;
        dzialanie = {};
        dzialanie.sa_handler = PrzyjmijStop;
        sigemptyset(&dzialanie.sa_mask);
        dzialanie.sa_flags = SA_RESTART; // writes and reads go on where the signal came
        sigaction(numer, &dzialanie, nullptr);
#endif
    }
}

/// Ends the program with `kod` once everything written to stdout is known to have reached it. A write that
/// failed (a full disk, a pipe whose reader is gone, a closed stdout) would otherwise end the program
/// silently with success: it is a failure, said on stderr, the status 1 unless the run had already failed.
int Zakoncz(int kod) {
    std::cout.flush();
    const bool zapisane = std::fflush(stdout) == 0 && !std::ferror(stdout) && !std::cout.fail();
    if (zapisane)
        return kod;
    // errno is that of the last write that failed (the output ends with writes, and a flush of what is
    // left tries again); the reason is named only when errno is one a write gives.
    const int blad = errno;
    std::string powod = "błąd zapisu";
    if (blad == ENOSPC)
        powod = "brak miejsca na urządzeniu";
    else if (blad == EPIPE)
        powod = "odbiorca zamknął potok";
    else if (blad == EBADF)
        powod = "standardowe wyjście jest zamknięte";
    else if (blad == EIO || blad == EFBIG)
        powod += std::string(" (") + std::strerror(blad) + ")";
    std::cerr << "Nie udało się zapisać wyniku na standardowe wyjście: " << powod << ".\n" << std::flush;
    return kod == 0 ? 1 : kod;
}

/// A value CLI11 converts itself may not be empty: it would make "" the number 0.
const CLI::Validator kNiepusta(
    [](const std::string& wartosc) { return wartosc.empty() ? std::string("pusta wartość") : std::string(); },
    "");

} // namespace

int main(int argc, char** argv) {
#ifdef SIGPIPE
    // A reader that has gone away is a failed write, reported as every other one, not a silent end.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    [[maybe_unused]] const WyjscieUtf8 utf8;
    zmowy::WczytajSeparatorDziesietny();

    CLI::App app{"Dokładne wielkości modelu zmów cenowych i serie losowych prób, tak jak pokazuje je okno "
                 "programu. Liczby A, F, k i N czyta się tak jak w oknie ($1F to 31). Wartości ujemne "
                 "podaje się po \"--\", np. simulate -- 0 0 0 -5.",
                 "zmowy-cli"};
    app.set_version_flag("--version", std::string("zmowy-cli ") + zmowy::kWersja);
    app.require_subcommand(1);
    // Options are written "--name" on every system; on Windows CLI11 would also take "/name", and so take
    // a path such as /dane/oferty.csv for an option.
    app.allow_windows_style_options(false);

    bool json = false;
    std::string A, F, k, N, ziarno;

    // Every command reads A, F, k as its first positionals and can answer in JSON.
    const auto DodajDane = [&](CLI::App* polecenie) {
        polecenie->add_option("A", A, "liczba obszarów działania")->required();
        polecenie->add_option("F", F, "liczba oferentów")->required();
        polecenie->add_option("k", k, "liczba ofert składanych przez oferenta")->required();
        polecenie->add_flag("--json", json, "wynik jako obiekt JSON");
    };

    auto* exact = app.add_subcommand("exact", "Potwierdzenie danych A, F, k w świeżym oknie");
    DodajDane(exact);

    auto* simulate = app.add_subcommand("simulate", "Seria N prób po potwierdzeniu danych A, F, k");
    DodajDane(simulate);
    simulate->add_option("N", N, "liczba prób")->required();
    const std::string opis_ziarna = "ziarno generatora, liczba od 0 do 4294967295 czytana jak A, F, k i N "
                                    "(dziesiętnie albo szesnastkowo z $, x lub 0x, ósemkowo z &, dwójkowo "
                                    "z %; $FFFFFFFF to 4294967295); domyślnie licznik milisekund";
    auto* opcja_ziarna = simulate->add_option("--seed", ziarno, opis_ziarna);

    auto* distribution =
        app.add_subcommand("distribution", "Dokładne rozkłady liczby kolizji i liczby obszarów "
                                           "konkurencyjnych w jednej próbie, ich średnie i wariancje");
    DodajDane(distribution);

    std::string t, c;
    auto* test =
        app.add_subcommand("test", "Test podziału rynku: dokładne P(liczba kolizji <= t) i "
                                   "P(liczba obszarów konkurencyjnych <= c) przy niezależnym wyborze; "
                                   "poza budżetem obliczeń dokładnych szacunek z losowania ważonego");
    DodajDane(test);
    test->add_option("--collisions", t, "zaobserwowana liczba kolizji t")->required();
    test->add_option("--competitive", c, "zaobserwowana liczba obszarów konkurencyjnych c")->required();
    std::string losowania_testu, ziarno_testu;
    auto* opcja_losowan_testu = test->add_option(
        "--draws", losowania_testu,
        "liczba losowań ważonych N (1..2147483647) szacunku ogona, którego nie da się policzyć dokładnie "
        "w budżecie; domyślnie 100000");
    auto* opcja_ziarna_testu = test->add_option(
        "--seed", ziarno_testu,
        "ziarno losowania ważonego, od 0 do 4294967295 czytane jak A, F, k i N; domyślnie 5489, jak w oknie");

    zmowy::cli::OpcjeAnalyze analiza;
    zmowy::cli::OpcjeCzytnika czytnik;
    std::string obszary, ziarno_analizy, rozgrzewka, przerzedzenie;
    auto* analyze = app.add_subcommand(
        "analyze",
        "Analiza danych przetargowych z pliku (tabela ofert CSV/TSV lub .xlsx, CSV/TSV w postaci długiej lub "
        "macierzy, OCDS JSON): "
        "obserwowane kolizje i obszary konkurencyjne, dokładne i Monte Carlo P(liczba <= "
        "obserwowana) przy niezależnym wyborze obszarów, pary oferentów; model o stałych brzegach "
        "(łańcuch wymian): pary bez wspólnych obszarów, C-score i pary");
    analyze->add_option("FILE", analiza.plik, "plik z ofertami")->required();
    zmowy::cli::DodajOpcjeCzytnika(*analyze, czytnik);
    auto* opcja_obszarow = analyze->add_option(
        "--areas", obszary, "liczba obszarów rynku A; domyślnie obszary widziane w danych");
    auto* opcja_prob_analizy = analyze->add_option(
        "--trials", analiza.N,
        "liczba prób Monte Carlo N i próbek łańcucha; domyślnie do 100000, aż testy są rozstrzygnięte");
    auto* opcja_ziarna_analizy = analyze->add_option("--seed", ziarno_analizy, opis_ziarna);
    analyze
        ->add_option("--null", analiza.modele,
                     "model zerowy: independent (niezależni oferenci), fixed (stałe brzegi) albo both; "
                     "domyślnie both")
        ->check(CLI::IsMember({"independent", "fixed", "both"}));
    auto* opcja_rozgrzewki = analyze->add_option("--burnin", rozgrzewka,
                                                 "rozgrzewka łańcucha modelu o stałych brzegach w wymianach; "
                                                 "domyślnie 50 na wymieniającego się oferenta");
    auto* opcja_przerzedzenia =
        analyze->add_option("--thin", przerzedzenie,
                            "wymiany między próbkami łańcucha; domyślnie 5 na wymieniającego się oferenta");
    analyze->add_flag("--json", json, "wynik jako obiekt JSON");
    analyze->add_option("--report", analiza.raport, "zapisz raport z analizy (PDF) do pliku")
        ->check(kNiepusta);
    zmowy::cli::OpcjeRynkowCli rynki;
    std::string watki;
    auto* opcja_rynkow =
        analyze->add_option("--market", rynki.klucze,
                            "podziel oferty na rynki i zbadaj każdy: klucze po przecinku (region, buyer, "
                            "year, quarter, cpv, cpvN, "
                            "nazwa kolumny) i uszereguj rynki według najsilniejszego sygnału");
    auto* opcja_watkow = analyze->add_option(
        "--threads", watki, "wątki badające rynki (z --market); domyślnie wszystkie rdzenie");
    auto* opcja_linii =
        analyze->add_flag("--json-lines", rynki.linie,
                          "z --market: każdy rynek jako wiersz JSON, gdy tylko jest gotowy, na końcu "
                          "wiersz podsumowania");
    opcja_linii->needs(opcja_rynkow);
    opcja_watkow->needs(opcja_rynkow);

    zmowy::cli::OpcjeScreen ekrany;
    std::string foldy, ziarno_ekranow;
    auto* screen = app.add_subcommand(
        "screen",
        "Ekrany cenowe przetargów z plików (CSV/TSV, jedna oferta w wierszu, z nagłówkiem): CV, SPD, "
        "DIFFP, RD, RDNOR, RDALT, SKEW, KURT, KS i ich podzbiory, wynik podejrzenia z powodami; z "
        "etykietami uczenie z walidacją krzyżową");
    screen->add_option("FILE", ekrany.pliki, "pliki z ofertami (przetargi porównuje się w obrębie pliku)")
        ->required();
    zmowy::cli::OpcjeCzytnika czytnik_ekranow;
    zmowy::cli::DodajOpcjeCzytnika(*screen, czytnik_ekranow);
    screen->add_option("--label", ekrany.etykieta, "kolumna etykiet (1 zmowa, 0 konkurencja) do uczenia")
        ->check(kNiepusta);
    auto* opcja_foldow = screen->add_option("--folds", foldy,
                                            "liczba foldów walidacji krzyżowej (2..100); "
                                            "domyślnie 5");
    auto* opcja_ziarna_ekranow =
        screen->add_option("--seed", ziarno_ekranow, "ziarno uczenia (0..4294967295); domyślnie 1");
    screen->add_option("--save-model", ekrany.zapisz_model, "zapisz model nauczony na etykietach do pliku")
        ->check(kNiepusta);
    screen->add_option("--model", ekrany.model, "zastosuj model z pliku (p_model)")->check(kNiepusta);
    screen->add_flag("--json", json, "wynik jako obiekt JSON");
    screen->add_option("--report", ekrany.raport, "zapisz raport z ekranów cenowych (PDF) do pliku")
        ->check(kNiepusta);
    // screen --market: every market of the file ranked as analyze --market ranks them, with its price
    // screens and rings under each.
    zmowy::cli::OpcjeRynkowCli rynki_ekranow;
    zmowy::cli::OpcjeAnalyze analiza_rynkow;
    std::string watki_ekranow;
    auto* opcja_rynkow_ekranow = screen->add_option(
        "--market", rynki_ekranow.klucze,
        "podziel oferty na rynki i zbadaj każdy jak analyze --market, z ekranami cenowymi i pierścieniami "
        "firm każdego rynku: klucze po przecinku (region, buyer, year, quarter, cpv, cpvN, nazwa kolumny)");
    auto* opcja_prob_ekranow =
        screen->add_option("--trials", analiza_rynkow.N,
                           "z --market: liczba prób Monte Carlo N każdego rynku; domyślnie 100000");
    auto* opcja_modeli_ekranow =
        screen
            ->add_option("--null", analiza_rynkow.modele,
                         "z --market: model zerowy: independent, fixed albo both; domyślnie both")
            ->check(CLI::IsMember({"independent", "fixed", "both"}));
    auto* opcja_watkow_ekranow = screen->add_option(
        "--threads", watki_ekranow, "z --market: wątki badające rynki; domyślnie wszystkie rdzenie");
    auto* opcja_linii_ekranow = screen->add_flag(
        "--json-lines", rynki_ekranow.linie,
        "z --market: każdy rynek jako wiersz JSON, gdy tylko jest gotowy, na końcu wiersz podsumowania");
    for (auto* o : {opcja_prob_ekranow, opcja_modeli_ekranow, opcja_watkow_ekranow, opcja_linii_ekranow})
        o->needs(opcja_rynkow_ekranow);
    for (const char* o : {"--label", "--model", "--save-model", "--folds"})
        opcja_rynkow_ekranow->excludes(o);

    try {
        app.parse(Argumenty(argc, argv));
    } catch (const CLI::CallForHelp& e) {
        return Zakoncz(app.exit(e));
    } catch (const CLI::CallForAllHelp& e) {
        return Zakoncz(app.exit(e));
    } catch (const CLI::CallForVersion& e) {
        return Zakoncz(app.exit(e));
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return Zakoncz(2);
    }

    // An option given is a value typed, "" included; one not given is the default.
    const auto Podana = [](const CLI::Option* opcja, const std::string& wartosc) {
        return opcja->count() ? std::optional<std::string>(wartosc) : std::nullopt;
    };
    analiza.A = Podana(opcja_obszarow, obszary);
    analiza.ziarno = Podana(opcja_ziarna_analizy, ziarno_analizy);
    analiza.rozgrzewka = Podana(opcja_rozgrzewki, rozgrzewka);
    analiza.przerzedzenie = Podana(opcja_przerzedzenia, przerzedzenie);
    analiza.domyslne_proby = opcja_prob_analizy->count() == 0;
    ekrany.foldy = Podana(opcja_foldow, foldy);
    ekrany.ziarno = Podana(opcja_ziarna_ekranow, ziarno_ekranow);

    // Only the batches can stop part way and still say something; the other commands end at a signal.
    const bool stop = simulate->parsed() || analyze->parsed() || opcja_rynkow_ekranow->count() > 0;
    if (stop)
        PrzechwycStop();
    const zmowy::cli::Wyjscie wyjscie{std::cout, std::cerr, json, stop ? &g_stop : nullptr};
    try {
        if (exact->parsed())
            zmowy::cli::PolecenieExact(wyjscie, A, F, k);
        else if (simulate->parsed())
            zmowy::cli::PolecenieSimulate(wyjscie, A, F, k, N, Podana(opcja_ziarna, ziarno),
                                          BledyNaTerminal());
        else if (distribution->parsed())
            zmowy::cli::PolecenieDistribution(wyjscie, A, F, k);
        else if (test->parsed())
            zmowy::cli::PolecenieTest(wyjscie, A, F, k, t, c, Podana(opcja_losowan_testu, losowania_testu),
                                      Podana(opcja_ziarna_testu, ziarno_testu), BledyNaTerminal());
        else if (screen->parsed()) {
            ekrany.wczytywanie = zmowy::cli::CzytajOpcjeCzytnika(czytnik_ekranow);
            if (opcja_rynkow_ekranow->count()) {
                rynki_ekranow.watki = Podana(opcja_watkow_ekranow, watki_ekranow);
                zmowy::cli::PolecenieScreenRynkow(wyjscie, ekrany, analiza_rynkow, rynki_ekranow,
                                                  isatty(STDERR_FILENO) != 0);
            } else {
                zmowy::cli::PolecenieScreen(wyjscie, ekrany);
            }
        } else if (analyze->parsed()) {
            analiza.wczytywanie = zmowy::cli::CzytajOpcjeCzytnika(czytnik);
            if (opcja_rynkow->count()) {
                rynki.watki = Podana(opcja_watkow, watki);
                zmowy::cli::PolecenieRynki(wyjscie, analiza, analiza.wczytywanie, rynki,
                                           isatty(STDERR_FILENO) != 0);
            } else {
                zmowy::cli::PolecenieAnalyze(wyjscie, analiza, isatty(STDERR_FILENO) != 0);
            }
        }
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << e.what() << '\n';
        // A run a signal stopped before it had anything to print ends with the signal's status too.
        const int sygnal = g_stop.load();
        return Zakoncz(sygnal != 0 ? 128 + sygnal : 1);
    }
    // A stopped batch has printed what it did; the status says that a signal came (128 + its number, as
    // a shell reports a program the signal ended), whether or not the batch had time to finish.
    const int sygnal = g_stop.load();
    return Zakoncz(sygnal != 0 ? 128 + sygnal : 0);
}
