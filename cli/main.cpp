// zmowy-cli: the window's numbers and texts on the command line.

#include "cli/polecenia.hpp"

#include "numbers/liczby.hpp"
#include "generated/wersja.hpp"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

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

} // namespace

int main(int argc, char** argv) {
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
    std::string A, F, k, N;
    std::uint32_t ziarno = 0;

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
    auto* opcja_ziarna = simulate->add_option("--seed", ziarno,
                                              "ziarno generatora (32 bity bez znaku); "
                                              "domyślnie licznik milisekund");

    auto* distribution =
        app.add_subcommand("distribution", "Dokładne rozkłady liczby kolizji i liczby obszarów "
                                           "konkurencyjnych w jednej próbie, ich średnie i wariancje");
    DodajDane(distribution);

    std::string t, c;
    auto* test =
        app.add_subcommand("test", "Test podziału rynku: dokładne P(liczba kolizji <= t) i "
                                   "P(liczba obszarów konkurencyjnych <= c) przy niezależnym wyborze");
    DodajDane(test);
    test->add_option("--collisions", t, "zaobserwowana liczba kolizji t")->required();
    test->add_option("--competitive", c, "zaobserwowana liczba obszarów konkurencyjnych c")->required();

    zmowy::cli::OpcjeAnalyze analiza;
    auto* analyze = app.add_subcommand(
        "analyze",
        "Analiza danych przetargowych z pliku (CSV/TSV w postaci długiej lub macierzy, OCDS JSON): "
        "obserwowane kolizje i obszary konkurencyjne, dokładne i Monte Carlo P(liczba <= "
        "obserwowana) przy niezależnym wyborze obszarów, pary oferentów; model o stałych brzegach "
        "(łańcuch wymian): pary bez wspólnych obszarów, C-score i pary");
    analyze->add_option("FILE", analiza.plik, "plik z ofertami")->required();
    analyze->add_option("--format", analiza.format,
                        "postać pliku: long, matrix albo ocds; domyślnie wykrywana");
    analyze->add_option("--areas", analiza.A, "liczba obszarów rynku A; domyślnie obszary widziane w danych");
    analyze->add_option(
        "--area-key", analiza.klucz,
        "obszar oferty OCDS: lot (część lub przetarg), region (region zamawiającego) albo cpv");
    analyze->add_option("--cpv-digits", analiza.cyfry_cpv,
                        "pierwsze N cyfr kodu CPV (1..8); domyślnie cały kod");
    analyze->add_option("--trials", analiza.N, "liczba prób Monte Carlo N; domyślnie 100000");
    analyze->add_option("--seed", analiza.ziarno,
                        "ziarno generatora (0..4294967295); domyślnie licznik milisekund");
    analyze
        ->add_option("--null", analiza.modele,
                     "model zerowy: independent (niezależni oferenci), fixed (stałe brzegi) albo both; "
                     "domyślnie both")
        ->check(CLI::IsMember({"independent", "fixed", "both"}));
    analyze->add_option("--burnin", analiza.rozgrzewka,
                        "rozgrzewka łańcucha modelu o stałych brzegach w wymianach; domyślnie 50 na "
                        "wymieniającego się oferenta");
    analyze->add_option("--thin", analiza.przerzedzenie,
                        "wymiany między próbkami łańcucha; domyślnie 5 na wymieniającego się oferenta");
    analyze->add_flag("--json", json, "wynik jako obiekt JSON");
    analyze->add_option("--report", analiza.raport, "zapisz raport z analizy (PDF) do pliku");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    }

    const zmowy::cli::Wyjscie wyjscie{std::cout, std::cerr, json};
    try {
        if (exact->parsed())
            zmowy::cli::PolecenieExact(wyjscie, A, F, k);
        else if (simulate->parsed())
            zmowy::cli::PolecenieSimulate(wyjscie, A, F, k, N,
                                          opcja_ziarna->count() ? std::optional<std::uint32_t>(ziarno)
                                                                : std::nullopt,
                                          BledyNaTerminal());
        else if (distribution->parsed())
            zmowy::cli::PolecenieDistribution(wyjscie, A, F, k);
        else if (test->parsed())
            zmowy::cli::PolecenieTest(wyjscie, A, F, k, t, c);
        else if (analyze->parsed())
            zmowy::cli::PolecenieAnalyze(wyjscie, analiza, isatty(STDERR_FILENO) != 0);
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
