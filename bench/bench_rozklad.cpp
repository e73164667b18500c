// The exact collision programme against the first one (a hash table of whole histograms, every split of a
// bidder's offers enumerated, kept in reference/) on cases both complete, as ratios measured in the same
// run; then the lower tails of real-market size once each, with the states, bytes, bound and steps they
// take under the default budget, on one thread and on the number of threads chosen by the programme
// (the machine's cores), as wall-clock time and the ratio of the two measured in the same run.

#include "model/rozklad.hpp"
#include "model/rozklad_wspolne.hpp"
#include "model/rynek.hpp"
#include "reference/rozklad_kolizji_mapa.hpp"

#include "bench/raport.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <utility>
#include <vector>

namespace {

using namespace zmowy;

/// A, F, k (0: 20 bidders with 1 .. 12 offers) and the largest collision count kept (-1: all).
Rynek Rynek_(const benchmark::State& st) {
    if (st.range(2) > 0)
        return Rynek(st.range(0), st.range(1), st.range(2));
    std::vector<std::int64_t> k;
    for (std::int64_t i = 0; i < st.range(1); ++i)
        k.push_back(1 + i * 11 / (st.range(1) - 1));
    return Rynek(st.range(0), k);
}

std::int64_t Prog(const benchmark::State& st) {
    return st.range(3) < 0 ? INT64_MAX : st.range(3);
}

void Pokaz(benchmark::State& st, const ZuzycieRozkladu& z) {
    st.counters["states"] = static_cast<double>(z.Stany);
    st.counters["MiB"] = static_cast<double>(z.Bajty) / 1048576.0;
    st.counters["bound"] = static_cast<double>(z.Ograniczenie);
    st.counters["steps"] = static_cast<double>(z.Kroki);
}

void Kolizje(benchmark::State& st, unsigned watki) {
    const Rynek r = Rynek_(st);
    ZuzycieRozkladu z;
    LimitRozkladu limit;
    limit.Zuzycie = &z;
    limit.Watki = watki;
    for (auto _ : st)
        benchmark::DoNotOptimize(szczegoly::RozkladKolizji(r, Prog(st), limit));
    Pokaz(st, z);
}

/// One thread, as the first programme runs.
void BM_Kolizje(benchmark::State& st) {
    Kolizje(st, 1);
}

/// The threads the programme chooses.
void BM_KolizjeWatki(benchmark::State& st) {
    Kolizje(st, 0);
}

void BM_KolizjeWzorzec(benchmark::State& st) {
    const Rynek r = Rynek_(st);
    for (auto _ : st)
        benchmark::DoNotOptimize(wzorzec::RozkladKolizjiMapa(r, Prog(st)));
}

void BM_Obszary(benchmark::State& st) {
    const Rynek r = Rynek_(st);
    ZuzycieRozkladu z;
    LimitRozkladu limit;
    limit.Zuzycie = &z;
    for (auto _ : st)
        benchmark::DoNotOptimize(szczegoly::RozkladObszarow(r, Prog(st), limit));
    Pokaz(st, z);
}

void Porownywane(benchmark::internal::Benchmark* b) {
    b->Args({60, 10, 5, -1})
        ->Args({100, 10, 5, -1})
        ->Args({30, 8, 10, -1})
        ->Args({300, 30, 10, 40})
        ->Args({200, 20, 10, 50})
        ->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Kolizje)->Apply(Porownywane);
BENCHMARK(BM_KolizjeWzorzec)->Apply(Porownywane);

// Beyond the first programme's budget: once each, they take seconds; wall-clock time, as the threads
// share it, and each case on one thread right before the threads, so that both see much the same load.
void Wielkie() {
    const std::vector<std::int64_t> przypadki[] = {
        {300, 30, 10, 126}, {100, 20, 10, 150}, {200, 20, 0, 26},
        {100, 15, 5, -1},   {300, 30, 10, 142}, {1000, 100, 5, 136},
    };
    for (const auto& p : przypadki)
        for (const auto& [nazwa, funkcja] :
             {std::pair{"BM_Kolizje", &BM_Kolizje}, std::pair{"BM_KolizjeWatki", &BM_KolizjeWatki}})
            benchmark::RegisterBenchmark(nazwa, funkcja)
                ->Args(p)
                ->Iterations(1)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Obszary)
    ->Args({300, 30, 10, 72})
    ->Args({100, 20, 10, 60})
    ->Args({200, 20, 0, 19})
    ->Unit(benchmark::kMillisecond);

/// At the end, the first programme's time over the new one's per case both ran.
void TabelaRozkladu(std::ostream& out, const pomiary::RaportIlorazow::Czasy& wszystkie) {
    out << "\nms (medians when repeated), A/F/k/t (t -1: whole distribution):\n";
    char wiersz[200];
    std::snprintf(wiersz, sizeof wiersz, "%-20s %14s %14s %14s\n", "A/F/k/t", "programme", "first one",
                  "first/new");
    out << wiersz;
    for (const auto& [uklad, czasy] : wszystkie) {
        if (!czasy.count("BM_KolizjeWzorzec"))
            continue;
        const auto jest = [&](const char* n) { return czasy.count(n) ? czasy.at(n) : std::nan(""); };
        const double n = jest("BM_Kolizje"), w = jest("BM_KolizjeWzorzec");
        std::snprintf(wiersz, sizeof wiersz, "%-20s %14.1f %14.1f %14.2f\n", uklad.c_str(), n, w, w / n);
        out << wiersz;
    }
    out << "\nms (wall clock), one thread against the threads the programme chooses:\n";
    std::snprintf(wiersz, sizeof wiersz, "%-20s %14s %14s %14s\n", "A/F/k/t", "one thread", "chosen",
                  "one/chosen");
    out << wiersz;
    for (const auto& [uklad, czasy] : wszystkie) {
        if (!czasy.count("BM_KolizjeWatki") || !czasy.count("BM_Kolizje"))
            continue;
        const double j = czasy.at("BM_Kolizje"), w = czasy.at("BM_KolizjeWatki");
        std::snprintf(wiersz, sizeof wiersz, "%-20s %14.1f %14.1f %14.2f\n", uklad.c_str(), j, w, j / w);
        out << wiersz;
    }
}

} // namespace

int main(int argc, char** argv) {
    Wielkie();
    pomiary::RaportIlorazow raport("", TabelaRozkladu);
    return pomiary::Uruchom(argc, argv, raport);
}
