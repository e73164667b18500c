// A generated country: markets of realistic sizes (many small, a few with hundreds of firms), a few where
// the firms were planted to split the tenders among them and a few with a planted ring of firms bidding
// together, written as a bids table (procedure, bidder, amount, region: the market) and analysed at once:
// read, split into markets by region, every market analysed on every core. Beside it, in the same run,
// the floor of the country's data: its bytes read at the reader's speed, measured now on the first 10^5
// bids of the same file, plus the Monte Carlo draws (each tested market's N trials and N samples of the
// chain, each a table of the market's offers) at the generator's speed, measured now, divided by the
// cores.
//
//   build-bench/bin/bench_kraj --benchmark_counters_tabular=true            (10^5 and 10^6 bids, quick)
//   build-bench/bin/bench_kraj --benchmark_filter='/10000000/' ...          (10^7 bids in 10^4 markets)
//
// With ZMOWY_KRAJ_POZYCJE set, the planted markets and the first twelve are printed to stderr with their
// ranks and strongest signals.
//
// Counters: `rynki`, `oferty`, `przetargi`, `MB` (the file), `najgorsza_podstawiona` (the worst rank of a
// planted market; they are first when it equals their number), `podloga_s` (the floor) and its parts
// `podloga_odczytu_s` and `podloga_losowan_s`, `odczyt_s`, `podzial_s`, `analiza_s` and `json_s` (the
// run's stages: the last writes the markets' JSON, `json_MB` of it, as `analyze --market --json` does, to
// a counter), `stosunek` (time over floor), `procesor_s` (the run's processor time, every thread) and
// `stosunek_procesora` (that over the floor's cores: the ratio on cores of its own, which a loaded machine
// leaves nearly as it is), `pamiec_MiB` (the process's peak resident memory). The floor's speeds are
// measured in processor time, so that the floor is the same on a loaded machine.

#include "analysis/json_rynkow.hpp"
#include "analysis/rynki.hpp"
#include "import/wczytywanie.hpp"
#include "model/generator.hpp"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>

namespace zmowy {
namespace {

/// Planted markets, alternately a split and a ring: five of each.
constexpr std::uint64_t kPodstawione = 10;

struct Kraj {
    std::string Plik;
    std::set<std::string> Podstawione;
    std::uint64_t Oferty = 0, Przetargi = 0;
};

/// At most `oferty` bids in markets of 5 .. 10^4 tenders (lognormal around 60), 6 + 2 % of the tenders'
/// bidders per market (heavy-tailed activity: a firm's weight ~ 1/rank), 2 + Poisson(8) bids a tender (10^7
/// bids in about 10^6 tenders), as the lines of a bids table.
Kraj ZbudujKraj(std::uint64_t oferty, std::uint32_t ziarno) {
    std::mt19937_64 los(ziarno);
    Kraj k;
    k.Plik = "Numer postępowania;Wykonawca;Cena oferty;Województwo\n";
    k.Plik.reserve(oferty * 32);
    std::lognormal_distribution<double> wielkosc(std::log(60.0), 1.2);
    std::poisson_distribution<int> dodatkowe(8);
    std::uniform_real_distribution<double> u(0, 1);
    int rynek = 0;
    const std::uint64_t przewidziane_rynki = std::max<std::uint64_t>(20, oferty / 1000);
    char wiersz[128];
    while (k.Oferty < oferty) {
        const auto nr = static_cast<std::uint64_t>(rynek);
        // The planted markets are among the first ones of the country, a tenth of the markets expected
        // apart (at most 40), so that a small run has them too; each gets 40 tenders at least, a ring 15
        // firms.
        const std::uint64_t krok = std::clamp<std::uint64_t>(przewidziane_rynki / kPodstawione, 1, 40);
        const bool podstawiony = nr % krok == krok / 2 && nr / krok < kPodstawione;
        const bool podzial = podstawiony && (nr / krok) % 2 == 0;
        const bool pierscien = podstawiony && !podzial;
        const int T = std::max(podstawiony ? 40 : 5, std::clamp(static_cast<int>(wielkosc(los)), 5, 10'000));
        const int F = std::max(pierscien ? 15 : 6,
                               std::clamp(6 + T / 50 + static_cast<int>(T * 0.02 * u(los)), 6, 600));
        const std::string nazwa = "R" + std::to_string(rynek);
        if (podzial || pierscien)
            k.Podstawione.insert(nazwa);
        std::vector<double> wagi(static_cast<std::size_t>(F));
        for (int f = 0; f < F; ++f)
            wagi[static_cast<std::size_t>(f)] = 1.0 / (f + 1);
        std::discrete_distribution<int> ktora(wagi.begin(), wagi.end());
        std::vector<int> oferenci;
        for (int t = 0; t < T; ++t) {
            oferenci.clear();
            const int n = std::min(F, 2 + dodatkowe(los));
            if (podzial) {
                // Each firm keeps to its own share of the tenders: those a group of three firms share.
                const int grupa = t % std::max(1, F / 3);
                for (int f = 3 * grupa; f < std::min(F, 3 * grupa + 3); ++f)
                    oferenci.push_back(f);
            } else {
                // The ring: the five least active firms, bidding together beyond their own activity (the
                // most active ones bid in nearly every tender anyway, ring or not).
                if (pierscien && u(los) < 0.6)
                    oferenci = {F - 5, F - 4, F - 3, F - 2, F - 1};
                while (static_cast<int>(oferenci.size()) < n) {
                    const int f = ktora(los);
                    if (std::find(oferenci.begin(), oferenci.end(), f) == oferenci.end())
                        oferenci.push_back(f);
                }
            }
            // The last market ends where the bids would pass `oferty` (the reader's limit at 10^7).
            if (k.Oferty + oferenci.size() > oferty) {
                k.Przetargi += static_cast<std::uint64_t>(t);
                return k;
            }
            for (const int f : oferenci) {
                const int dl = std::snprintf(wiersz, sizeof wiersz, "%s-T%d;%s-F%d;%.2f;%s\n", nazwa.c_str(),
                                             t, nazwa.c_str(), f, 1000 * (1 + u(los)), nazwa.c_str());
                k.Plik.append(wiersz, static_cast<std::size_t>(dl));
            }
            k.Oferty += oferenci.size();
        }
        k.Przetargi += static_cast<std::uint64_t>(T);
        ++rynek;
    }
    return k;
}

double PamiecMiB() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_maxrss) / 1024.0;
}

/// The process's processor time so far (user and system, every thread), in seconds: unlike the wall
/// clock, it does not grow while other programs hold the cores.
double CzasProcesora() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

/// The generator's draws per second of one core's processor time, measured now.
double SzybkoscGeneratora() {
    Generator g(5489);
    const Reduktor r(1000);
    std::uint64_t suma = 0;
    const auto start = CzasProcesora();
    constexpr std::int64_t kLosowania = 200'000'000;
    for (std::int64_t i = 0; i < kLosowania; ++i)
        suma += g.Losuj(r);
    const double czas = CzasProcesora() - start;
    benchmark::DoNotOptimize(suma);
    return static_cast<double>(kLosowania) / czas;
}

/// The reader's bytes per second of processor time on the first `oferty` bids of the file (whole lines),
/// measured now.
double SzybkoscOdczytu(const std::string& plik, std::size_t oferty) {
    std::size_t koniec = 0;
    for (std::size_t i = 0; i <= oferty && koniec != std::string::npos; ++i)
        koniec = plik.find('\n', koniec + 1);
    const std::string_view probka(plik.data(), koniec == std::string::npos ? plik.size() : koniec + 1);
    const auto start = CzasProcesora();
    const auto t = WczytajPrzetargi(probka, "kraj.csv");
    const double czas = CzasProcesora() - start;
    benchmark::DoNotOptimize(t.Oferty.data());
    return static_cast<double>(probka.size()) / czas;
}

/// Counts the bytes written to it and keeps none.
class LicznikBajtow : public std::streambuf {
public:
    std::uint64_t Bajty = 0;

protected:
    int_type overflow(int_type c) override {
        Bajty += traits_type::eq_int_type(c, traits_type::eof()) ? 0 : 1;
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char*, std::streamsize n) override {
        Bajty += static_cast<std::uint64_t>(n);
        return n;
    }
};

double Sekundy(std::chrono::steady_clock::time_point od) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - od).count();
}

void BM_Kraj(benchmark::State& stan) {
    auto k = ZbudujKraj(static_cast<std::uint64_t>(stan.range(0)), 2026);
    OpcjeRynkow opcje;
    opcje.Analiza.Proby = stan.range(1);
    const double bajty = static_cast<double>(k.Plik.size());
    std::int64_t najgorsza = 0;
    double losowania = 0, odczyt = 0, podzial = 0, analiza = 0, czas_json = 0, bajty_json = 0, procesor = 0;
    std::size_t rynkow = 0;
    const bool pokaz = std::getenv("ZMOWY_KRAJ_POZYCJE") != nullptr;
    for (auto _ : stan) {
        const double procesor_od = CzasProcesora();
        auto start = std::chrono::steady_clock::now();
        std::vector<RynekPrzetargow> rynki;
        {
            const auto tabela = WczytajPrzetargi(k.Plik, "kraj.csv");
            odczyt = Sekundy(start);
            start = std::chrono::steady_clock::now();
            std::vector<std::string> uwagi;
            rynki = PodzielNaRynki(tabela, {KluczRynku{}}, uwagi);
            podzial = Sekundy(start);
        }
        start = std::chrono::steady_clock::now();
        const auto w = AnalizujRynki(rynki, opcje);
        analiza = Sekundy(start);
        // The markets' JSON, as `analyze --market --json` writes it.
        start = std::chrono::steady_clock::now();
        LicznikBajtow licznik;
        std::ostream json(&licznik);
        ZapiszJsonRynkow(json, w, "kraj.csv");
        czas_json = Sekundy(start);
        bajty_json = static_cast<double>(licznik.Bajty);
        procesor = CzasProcesora() - procesor_od;
        rynkow = rynki.size();
        // Monte Carlo draws: every tested market's N trials and N samples of the chain each place its offers.
        losowania = 0;
        for (const auto& r : w.Rynki) {
            if (k.Podstawione.count(r.Nazwa))
                najgorsza = std::max(najgorsza, r.Pozycja);
            if (pokaz && (k.Podstawione.count(r.Nazwa) || r.Pozycja <= 12)) {
                const auto* s = r.Najsilniejszy ? &r.Sygnaly[*r.Najsilniejszy] : nullptr;
                std::fprintf(stderr, "%s %s: %lld, %lld oferentów, %lld przetargów, %s p = %g, q = %g\n",
                             k.Podstawione.count(r.Nazwa) ? "podstawiony" : "           ", r.Nazwa.c_str(),
                             static_cast<long long>(r.Pozycja), static_cast<long long>(r.Oferenci),
                             static_cast<long long>(r.Przetargi), s ? s->Test.c_str() : "-", s ? s->p : 1.0,
                             s ? s->q : 1.0);
            }
            if (!r.Analiza)
                continue;
            const double ofert = std::accumulate(r.Analiza->Dane.k.begin(), r.Analiza->Dane.k.end(), 0.0);
            const double tabel = (r.Analiza->Niezalezni ? static_cast<double>(opcje.Analiza.Proby) : 0.0) +
                                 (r.Analiza->Staly ? static_cast<double>(r.Analiza->Staly->CScore.N) : 0.0);
            losowania += ofert * tabel;
        }
        benchmark::DoNotOptimize(w.Rynki.data());
    }
    const double rdzenie = std::max(1u, std::thread::hardware_concurrency());
    const double podloga_odczytu = bajty / SzybkoscOdczytu(k.Plik, 100'000) / rdzenie;
    const double podloga_losowan = losowania / SzybkoscGeneratora() / rdzenie;
    const double podloga = podloga_odczytu + podloga_losowan;
    stan.counters["rynki"] = static_cast<double>(rynkow);
    stan.counters["oferty"] = static_cast<double>(k.Oferty);
    stan.counters["przetargi"] = static_cast<double>(k.Przetargi);
    stan.counters["MB"] = bajty / 1e6;
    stan.counters["podstawione"] = static_cast<double>(k.Podstawione.size());
    stan.counters["najgorsza_podstawiona"] = static_cast<double>(najgorsza);
    stan.counters["podloga_s"] = podloga;
    stan.counters["podloga_odczytu_s"] = podloga_odczytu;
    stan.counters["podloga_losowan_s"] = podloga_losowan;
    stan.counters["odczyt_s"] = odczyt;
    stan.counters["podzial_s"] = podzial;
    stan.counters["analiza_s"] = analiza;
    stan.counters["json_s"] = czas_json;
    stan.counters["json_MB"] = bajty_json / 1e6;
    // Time over the floor: a rate of the floor, inverted.
    stan.counters["stosunek"] =
        benchmark::Counter(podloga, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The same in processor time: what the run would take on cores of its own, over the floor.
    stan.counters["procesor_s"] = procesor;
    stan.counters["stosunek_procesora"] = procesor / (podloga * rdzenie);
    stan.counters["pamiec_MiB"] = PamiecMiB();
}

BENCHMARK(BM_Kraj)
    ->Args({100'000, 1000})
    ->Args({1'000'000, 1000})
    ->Args({10'000'000, 1000})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
} // namespace zmowy

BENCHMARK_MAIN();
