// A generated country: markets of realistic sizes (many small, a few with hundreds of firms), a few where
// the firms were planted to split the tenders among them and a few with a planted ring of firms bidding
// together, all analysed at once. Beside it, in the same run, the floor the country's data set: the
// Monte Carlo offers drawn at the generator's measured speed, divided by the cores.
//
//   build-bench/bin/bench_kraj --benchmark_counters_tabular=true            (10^5 bids, quick)
//   build-bench/bin/bench_kraj --benchmark_filter='/10000000' ...            (10^7 bids in 10^4 markets)
//
// Counters: `rynki`, `oferty`, `najgorsza_podstawiona` (the worst rank of a planted market; they are
// first when it equals their number), `podloga_s` (the floor), `stosunek` (time over floor),
// `pamiec_MiB` (the process's peak resident memory).

#include "analysis/rynki.hpp"
#include "model/generator.hpp"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <thread>

namespace zmowy {
namespace {

constexpr int kPodstawionePodzialy = 5;
constexpr int kPodstawionePierscienie = 5;

struct Kraj {
    TabelaPrzetargow Tabela;
    std::set<std::string> Podstawione;
    std::uint64_t Oferty = 0;
};

/// About `oferty` bids in markets of 2 .. 10^4 tenders (lognormal around 60), 6 + 2 % of the tenders'
/// bidders per market (heavy-tailed activity: a firm's weight ~ 1/rank), 2 + Poisson(8) bids a tender (10^7
/// bids in about 10^6 tenders).
Kraj ZbudujKraj(std::uint64_t oferty, std::uint32_t ziarno) {
    std::mt19937_64 los(ziarno);
    BudowaPrzetargow b("kraj");
    Kraj k;
    std::lognormal_distribution<double> wielkosc(std::log(60.0), 1.2);
    std::poisson_distribution<int> dodatkowe(8);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<int> wolne;
    int rynek = 0;
    const std::uint64_t przewidziane_rynki = std::max<std::uint64_t>(20, oferty / 1000);
    while (b.LiczbaOfert() < oferty) {
        const int T = std::clamp(static_cast<int>(wielkosc(los)), 5, 10'000);
        const int F = std::clamp(6 + T / 50 + static_cast<int>(T * 0.02 * u(los)), 6, 600);
        const std::string nazwa = "R" + std::to_string(rynek);
        // The planted markets are spread over the first ones of the country, so that a small run has them.
        const auto co = static_cast<std::uint64_t>(rynek) * 7 % przewidziane_rynki;
        const bool podzial = rynek < 400 && co < kPodstawionePodzialy && T >= 20;
        const bool pierscien =
            rynek < 400 && !podzial && co >= 10 && co < 10 + kPodstawionePierscienie && F >= 15;
        if (podzial || pierscien)
            k.Podstawione.insert(nazwa);
        const auto region = b.Region(nazwa);
        std::vector<std::uint32_t> firmy(static_cast<std::size_t>(F));
        std::vector<double> wagi(static_cast<std::size_t>(F));
        for (int f = 0; f < F; ++f) {
            const auto id = nazwa + "-F" + std::to_string(f);
            firmy[static_cast<std::size_t>(f)] = b.Oferent(id, id, 0);
            wagi[static_cast<std::size_t>(f)] = 1.0 / (f + 1);
        }
        std::discrete_distribution<int> ktora(wagi.begin(), wagi.end());
        for (int t = 0; t < T; ++t) {
            const auto przetarg = b.Przetarg(nazwa + "-T" + std::to_string(t), 0);
            std::vector<int> oferenci;
            const int n = std::min(F, 2 + dodatkowe(los));
            if (podzial) {
                // Each firm keeps to its own share of the tenders: those a group of three firms share.
                const int grupa = t % std::max(1, F / 3);
                for (int f = 3 * grupa; f < std::min(F, 3 * grupa + 3); ++f)
                    oferenci.push_back(f);
            } else {
                if (pierscien && u(los) < 0.6)
                    oferenci = {0, 1, 2, 3, 4};
                while (static_cast<int>(oferenci.size()) < n) {
                    const int f = ktora(los);
                    if (std::find(oferenci.begin(), oferenci.end(), f) == oferenci.end())
                        oferenci.push_back(f);
                }
            }
            for (const int f : oferenci) {
                Oferta o;
                o.Przetarg = przetarg;
                o.Oferent = firmy[static_cast<std::size_t>(f)];
                o.Region = region;
                o.Kwota = 1000 * (1 + u(los));
                b.Dodaj(o);
            }
        }
        ++rynek;
    }
    k.Tabela = b.Zakoncz();
    k.Oferty = k.Tabela.Oferty.size();
    return k;
}

double PamiecMiB() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_maxrss) / 1024.0;
}

/// The generator's draws per second on one core, measured now.
double SzybkoscGeneratora() {
    Generator g(5489);
    const Reduktor r(1000);
    std::uint64_t suma = 0;
    const auto start = std::chrono::steady_clock::now();
    constexpr std::int64_t kLosowania = 50'000'000;
    for (std::int64_t i = 0; i < kLosowania; ++i)
        suma += g.Losuj(r);
    const std::chrono::duration<double> czas = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(suma);
    return static_cast<double>(kLosowania) / czas.count();
}

void BM_Kraj(benchmark::State& stan) {
    const auto k = ZbudujKraj(static_cast<std::uint64_t>(stan.range(0)), 2026);
    std::vector<std::string> uwagi;
    const auto rynki = PodzielNaRynki(k.Tabela, {KluczRynku{}}, uwagi);
    OpcjeRynkow opcje;
    opcje.Analiza.Proby = stan.range(1);
    // Monte Carlo offers: every tested market's N trials each draw its offers once.
    double losowania = 0;
    for (const auto& r : rynki)
        if (r.Tabela.Przetargi.size() >= kMinPrzetargowRynku)
            losowania +=
                static_cast<double>(opcje.Analiza.Proby) * static_cast<double>(r.Tabela.Oferty.size());
    const double rdzenie = std::max(1u, std::thread::hardware_concurrency());
    const double podloga = losowania / SzybkoscGeneratora() / rdzenie;
    std::int64_t najgorsza = 0;
    for (auto _ : stan) {
        const auto w = AnalizujRynki(rynki, opcje);
        for (const auto& r : w.Rynki)
            if (k.Podstawione.count(r.Nazwa))
                najgorsza = std::max(najgorsza, r.Pozycja);
        benchmark::DoNotOptimize(w.Rynki.data());
    }
    stan.counters["rynki"] = static_cast<double>(rynki.size());
    stan.counters["oferty"] = static_cast<double>(k.Oferty);
    stan.counters["podstawione"] = static_cast<double>(k.Podstawione.size());
    stan.counters["najgorsza_podstawiona"] = static_cast<double>(najgorsza);
    stan.counters["podloga_s"] = podloga;
    // Time over the floor: a rate of the floor, inverted.
    stan.counters["stosunek"] =
        benchmark::Counter(podloga, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    stan.counters["pamiec_MiB"] = PamiecMiB();
}

BENCHMARK(BM_Kraj)
    ->Args({100'000, 1000})
    ->Args({10'000'000, 1000})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
} // namespace zmowy

BENCHMARK_MAIN();
