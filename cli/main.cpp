// zmowy-cli: the window's numbers and texts on the command line.

#include "cli/polecenia.hpp"

#include "numbers/liczby.hpp"
#include "generated/wersja.hpp"

#include <CLI/CLI.hpp>

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    zmowy::WczytajSeparatorDziesietny();

    CLI::App app{"Dokładne wielkości modelu zmów cenowych i serie losowych prób, tak jak pokazuje je okno "
                 "programu. Liczby A, F, k i N czyta się tak jak w oknie ($1F to 31). Wartości ujemne "
                 "podaje się po \"--\", np. simulate -- 0 0 0 -5.",
                 "zmowy-cli"};
    app.set_version_flag("--version", std::string("zmowy-cli ") + zmowy::kWersja);
    app.require_subcommand(1);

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
        "obserwowana) przy niezależnym wyborze obszarów, pary oferentów");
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
    analyze->add_flag("--json", json, "wynik jako obiekt JSON");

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
                                          isatty(STDERR_FILENO) != 0);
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
