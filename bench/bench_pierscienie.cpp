// The rings of firms (pairs, groups with their rotation tests, firms with their scores) over a generated
// market of 10^4 firms and 10^6 bids, against one pass that groups the same bids by tender and makes who
// bid where of them (the least any analysis of the bids does). Prints the ratio and the peak memory.

#include "analysis/pierscienie.hpp"

#include "bench/raport.hpp"
#include "tests/rynek_pierscieni.hpp"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <ostream>

namespace {

using namespace zmowy;

/// 10^4 firms in 100 regions, 10^5 tenders of about 10 bids (1.0 · 10^6 bids in all), 50 rings of 5.
const testy::Rynek& Rynek() {
    static const testy::Rynek r = [] {
        testy::OpcjeRynku o;
        o.Firmy = 10'000;
        o.Przetargi = 100'000;
        o.Regiony = 100;
        o.Udzial = 0.1;
        o.Pierscienie = 50;
        o.RozmiarPierscienia = 5;
        o.UdzialPierscienia = 0.3;
        o.Ziarno = 7;
        return testy::GenerujRynek(o);
    }();
    return r;
}

void BM_Przebieg(benchmark::State& st) {
    const auto& t = Rynek().Tabela;
    for (auto _ : st) {
        auto g = PogrupujOferty(t);
        auto w = WidokObszarow(t, {}, "rynek.csv");
        benchmark::DoNotOptimize(g);
        benchmark::DoNotOptimize(w);
    }
    st.counters["bids"] = static_cast<double>(t.Oferty.size());
}
BENCHMARK(BM_Przebieg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pierscienie(benchmark::State& st) {
    const auto& t = Rynek().Tabela;
    std::size_t pary = 0, grupy = 0;
    for (auto _ : st) {
        const auto w = AnalizujPierscienie(t);
        pary = w.Pary.size();
        grupy = w.GrupyFirm.size();
        benchmark::DoNotOptimize(w.Firmy.data());
    }
    st.counters["pairs_met"] = static_cast<double>(pary);
    st.counters["groups"] = static_cast<double>(grupy);
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    st.counters["peak_MiB"] = static_cast<double>(u.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_Pierscienie)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void Tabela(std::ostream& out, const pomiary::RaportIlorazow::Czasy& wszystkie) {
    const auto bez = wszystkie.find("");
    if (bez == wszystkie.end() || !bez->second.count("BM_Przebieg") || !bez->second.count("BM_Pierscienie"))
        return;
    const double p = bez->second.at("BM_Pierscienie"), b = bez->second.at("BM_Przebieg");
    char wiersz[200];
    std::snprintf(wiersz, sizeof wiersz,
                  "\n10^4 firms, %zu bids: rings %.0f ms, one pass %.0f ms, rings / pass = %.1f\n",
                  Rynek().Tabela.Oferty.size(), p, b, p / b);
    out << wiersz;
}

} // namespace

int main(int argc, char** argv) {
    pomiary::RaportIlorazow raport("", Tabela);
    return pomiary::Uruchom(argc, argv, raport);
}
