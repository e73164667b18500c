// The analysis's Monte Carlo p-values per trial over a market with unequal offers, against the batch of
// the main window over the market with the same bidders and the same total offers, all bidders equal;
// and one sample of the fixed-margins chain at its default thinning, its pair statistics kept trade by
// trade and counted afresh, against that trial.
// At the end a table of the ratios per parameter set (medians when repeated), measured in the same run.

#include "analysis/analiza.hpp"
#include "analysis/model_staly.hpp"
#include "model/generator.hpp"
#include "model/rozklad.hpp"
#include "model/rynek.hpp"
#include "model/symulacja.hpp"

#include "bench/raport.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace zmowy;

constexpr std::uint32_t kZiarno = 20261216u;

/// A, F, the mean k and the spread: bidder i has k - d or k + d offers, alternately (F even, so the
/// total is F k either way).
struct Uklad {
    std::int64_t A, F, k, d;
};

Uklad Parametry(const benchmark::State& st) {
    return {st.range(0), st.range(1), st.range(2), st.range(3)};
}

Rynek Nierowny(const Uklad& u) {
    std::vector<std::int64_t> oferty;
    for (std::int64_t i = 0; i < u.F; ++i)
        oferty.push_back(i % 2 ? u.k + u.d : u.k - u.d);
    return Rynek(u.A, oferty);
}

/// Trials per benchmark iteration: about 64 thousand offers, at least 16 trials.
std::int64_t ProbNaIteracje(const Uklad& u) {
    return std::max<std::int64_t>(16, 65536 / (u.F * u.k));
}

void Liczniki(benchmark::State& st, std::int64_t proby) {
    // The inverse of a rate: seconds per trial.
    st.counters["time_per_trial"] =
        benchmark::Counter(static_cast<double>(proby),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    st.SetItemsProcessed(st.iterations() * proby);
}

/// The p-values as the analysis draws them, the observed counts at their expectations (so the collision
/// tally has the length a real analysis gives it).
void BM_PWartosciAnalizy(benchmark::State& st) {
    const Uklad u = Parametry(st);
    const Rynek r = Nierowny(u);
    SprawdzParametryLosowania(r);
    const auto kolizje =
        static_cast<std::int64_t>(std::llround(static_cast<double>(DokladnaSredniaKolizji(r))));
    const std::int64_t obszary = std::min(u.A, u.F * u.k / 2) / 2;
    const std::int64_t proby = ProbNaIteracje(u);
    std::uint32_t ziarno = kZiarno;
    for (auto _ : st) {
        auto w = LosujPWartosci(r, kolizje, obszary, proby, ziarno++);
        benchmark::DoNotOptimize(w);
    }
    Liczniki(st, proby);
}

/// The main window's batch over A, F, k with the same total offers.
void BM_PartiaRowna(benchmark::State& st) {
    const Uklad u = Parametry(st);
    const Rynek r(u.A, u.F, u.k);
    SprawdzParametryLosowania(r);
    const std::int64_t proby = ProbNaIteracje(u);
    std::vector<std::int32_t> kolizje(static_cast<std::size_t>(u.F * (u.F - 1) / 2 * u.k + 1), 0), obszary;
    Generator g(kZiarno);
    Partia partia(r, kolizje, obszary);
    std::int64_t wykonane = 0;
    for (auto _ : st) {
        partia.Wykonaj(g, proby);
        wykonane += proby;
        if (wykonane > (std::int64_t{1} << 30)) { // keeps the 32-bit tallies from overflowing
            std::fill(kolizje.begin(), kolizje.end(), 0);
            std::fill(obszary.begin(), obszary.end(), 0);
            wykonane = 0;
        }
    }
    benchmark::DoNotOptimize(kolizje.data());
    Liczniki(st, proby);
}

/// The table of the same bidders, each its k_i areas a uniform subset of A (seeded).
std::vector<std::vector<std::uint32_t>> Tablica(const Uklad& u) {
    std::mt19937 g(kZiarno);
    std::vector<std::vector<std::uint32_t>> t;
    std::vector<std::uint32_t> obszary(static_cast<std::size_t>(u.A));
    for (std::int64_t i = 0; i < u.F; ++i) {
        std::iota(obszary.begin(), obszary.end(), 0u);
        const auto k = static_cast<std::size_t>(i % 2 ? u.k + u.d : u.k - u.d);
        for (std::size_t j = 0; j < k; ++j)
            std::swap(obszary[j], obszary[j + g() % (obszary.size() - j)]);
        t.emplace_back(obszary.begin(), obszary.begin() + static_cast<std::ptrdiff_t>(k));
        std::sort(t.back().begin(), t.back().end());
    }
    return t;
}

/// One sample of the fixed-margins chain at the default thinning, the pair statistics followed trade by
/// trade.
void BM_ProbkaStala(benchmark::State& st) {
    const Uklad u = Parametry(st);
    LancuchWymian l(Tablica(u), kZiarno, SledzeniePar::Przyrostowe);
    const std::int64_t co_ile = DomyslnePrzerzedzenie(static_cast<std::int64_t>(l.Aktywni()));
    l.Kroki(DomyslnaRozgrzewka(static_cast<std::int64_t>(l.Aktywni())));
    for (auto _ : st) {
        l.Kroki(co_ile);
        l.Probka();
    }
    benchmark::DoNotOptimize(l.NieMniejCScore());
    Liczniki(st, 1);
}

/// The same sample with bare trades and the pair statistics counted afresh: the other way to get them.
void BM_ProbkaPrzeliczana(benchmark::State& st) {
    const Uklad u = Parametry(st);
    LancuchWymian l(Tablica(u), kZiarno, SledzeniePar::Przeliczane);
    const std::int64_t co_ile = DomyslnePrzerzedzenie(static_cast<std::int64_t>(l.Aktywni()));
    l.Kroki(DomyslnaRozgrzewka(static_cast<std::int64_t>(l.Aktywni())));
    for (auto _ : st) {
        l.Kroki(co_ile);
        l.Probka();
    }
    benchmark::DoNotOptimize(l.NieMniejCScore());
    Liczniki(st, 1);
}

void Uklady(benchmark::internal::Benchmark* b) {
    b->Args({9, 4, 3, 1})->Args({100, 10, 5, 3})->Args({1000, 100, 20, 15})->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_PWartosciAnalizy)->Apply(Uklady);
BENCHMARK(BM_PartiaRowna)->Apply(Uklady);
/// The chain also over a sparse market of many bidders, where the two ways part.
void UkladyLancucha(benchmark::internal::Benchmark* b) {
    Uklady(b);
    b->Args({20000, 1000, 4, 2});
}
BENCHMARK(BM_ProbkaStala)->Apply(UkladyLancucha);
BENCHMARK(BM_ProbkaPrzeliczana)->Apply(UkladyLancucha);

/// At the end, the ratio per parameter set.
void TabelaAnalizy(std::ostream& out, const pomiary::RaportIlorazow::Czasy& wszystkie) {
    out << "\nns per trial or sample (medians when repeated), A/F/k/d:\n";
    char wiersz[300];
    std::snprintf(wiersz, sizeof wiersz, "%-16s %12s %12s %14s %12s %12s %14s %14s\n", "A/F/k/d",
                  "analysis p", "equal-k", "analysis/batch", "chain", "recount", "picked/analysis",
                  "chain/recount");
    out << wiersz;
    for (const auto& [uklad, czasy] : wszystkie) {
        const auto jest = [&](const char* n) { return czasy.count(n) ? czasy.at(n) : std::nan(""); };
        const double a = jest("BM_PWartosciAnalizy"), p = jest("BM_PartiaRowna");
        const double l = jest("BM_ProbkaStala"), r = jest("BM_ProbkaPrzeliczana");
        // The bookkeeping the analysis picks for this table at the default thinning.
        long long A = 0, F = 0, k = 0, d = 0;
        std::sscanf(uklad.c_str(), "%lld/%lld/%lld/%lld", &A, &F, &k, &d);
        const auto t = Tablica({A, F, k, d});
        const LancuchWymian bez(t, kZiarno, SledzeniePar::Brak);
        const bool przyrostowo =
            TanszeSledzenie(t, DomyslnePrzerzedzenie(static_cast<std::int64_t>(bez.Aktywni()))) ==
            SledzeniePar::Przyrostowe;
        std::snprintf(wiersz, sizeof wiersz, "%-16s %12.1f %12.1f %14.3f %12.1f %12.1f %14.3f %14.3f %8s\n",
                      uklad.c_str(), a, p, a / p, l, r, (przyrostowo ? l : r) / a, l / r,
                      przyrostowo ? "chain" : "recount");
        out << wiersz;
    }
}

} // namespace

int main(int argc, char** argv) {
    pomiary::RaportIlorazow raport("time_per_trial", TabelaAnalizy);
    return pomiary::Uruchom(argc, argv, raport);
}
