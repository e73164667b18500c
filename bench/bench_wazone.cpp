// The weighted estimate of a lower tail against plain trials of the same market: the time of one weighted
// draw (the pilot that picks the tilt included) over the time of one trial, and from the relative error
// the estimate reached, what each needs for a 10 % relative error at that tail. Plain trials need
// (1 - p) / (p 0.1^2) of them; weighted draws N (r / 0.1)^2 for r reached with N.
// At the end a table of the ratios per market and threshold, measured in the same run.

#include "analysis/analiza.hpp"
#include "model/losowanie_wazone.hpp"
#include "model/rynek.hpp"
#include "model/symulacja.hpp"

#include "bench/raport.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>

namespace {

using namespace zmowy;

constexpr std::uint32_t kZiarno = 20261216u;
constexpr std::int64_t kLosowania = 20'000;
constexpr std::int64_t kProby = 20'000;

/// A, F, k and the collision threshold t.
Rynek Rynek_(const benchmark::State& st) {
    return Rynek(st.range(0), st.range(1), st.range(2));
}

/// What each weighted run reached, per arguments: the estimate and its relative error.
std::map<std::string, std::pair<double, double>>& Osiagniete() {
    static std::map<std::string, std::pair<double, double>> m;
    return m;
}

void BM_LosowanieWazone(benchmark::State& st) {
    const Rynek r = Rynek_(st);
    SzacunekWazony s;
    std::uint32_t ziarno = kZiarno;
    for (auto _ : st) {
        s = SzacujOgonWazony(r, StatystykaOgona::Kolizje, st.range(3), kLosowania, ziarno++);
        benchmark::DoNotOptimize(s);
    }
    st.counters["time_per_draw"] =
        benchmark::Counter(static_cast<double>(kLosowania),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    st.counters["rel_error"] = static_cast<double>(s.BladWzgledny);
    st.counters["p"] = s.p ? static_cast<double>(*s.p) : std::nan("");
    const std::string uklad = std::to_string(st.range(0)) + "/" + std::to_string(st.range(1)) + "/" +
                              std::to_string(st.range(2)) + "/" + std::to_string(st.range(3));
    Osiagniete()[uklad] = {s.p ? static_cast<double>(*s.p) : std::nan(""),
                           static_cast<double>(s.BladWzgledny)};
}

void BM_ProbyZwykle(benchmark::State& st) {
    const Rynek r = Rynek_(st);
    SprawdzParametryLosowania(r);
    std::uint32_t ziarno = kZiarno;
    for (auto _ : st) {
        auto w = LosujPWartosci(r, st.range(3), 0, kProby, ziarno++);
        benchmark::DoNotOptimize(w);
    }
    st.counters["time_per_draw"] =
        benchmark::Counter(static_cast<double>(kProby),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Uklady(benchmark::internal::Benchmark* b) {
    b->Args({100, 20, 5, 20})->Args({100, 20, 5, 12})->Args({300, 30, 10, 90})->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_LosowanieWazone)->Apply(Uklady);
BENCHMARK(BM_ProbyZwykle)->Apply(Uklady);

void TabelaWazona(std::ostream& out, const pomiary::RaportIlorazow::Czasy& wszystkie) {
    out << "\nns per weighted draw or plain trial (medians when repeated), A/F/k/t, and the work for a 10 % "
           "relative error at P(C <= t):\n";
    char wiersz[300];
    std::snprintf(wiersz, sizeof wiersz, "%-16s %12s %12s %12s %10s %8s %12s %12s %12s\n", "A/F/k/t",
                  "weighted", "plain", "draw/trial", "p", "rel.err", "draws", "trials", "plain/weighted");
    out << wiersz;
    for (const auto& [uklad, czasy] : wszystkie) {
        const auto jest = [&](const char* n) { return czasy.count(n) ? czasy.at(n) : std::nan(""); };
        const double w = jest("BM_LosowanieWazone"), z = jest("BM_ProbyZwykle");
        const auto o = Osiagniete().count(uklad) ? Osiagniete().at(uklad)
                                                 : std::pair<double, double>{std::nan(""), std::nan("")};
        const double p = o.first, b = o.second;
        const double losowania = static_cast<double>(kLosowania) * (b / 0.1) * (b / 0.1);
        const double proby = (1 - p) / (p * 0.01);
        std::snprintf(wiersz, sizeof wiersz, "%-16s %12.1f %12.1f %12.1f %10.3g %8.4f %12.3g %12.3g %12.3g\n",
                      uklad.c_str(), w, z, w / z, p, b, losowania, proby, (proby * z) / (losowania * w));
        out << wiersz;
    }
}

} // namespace

int main(int argc, char** argv) {
    pomiary::RaportIlorazow raport("time_per_draw", TabelaWazona);
    return pomiary::Uruchom(argc, argv, raport);
}
