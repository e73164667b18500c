// The weighted estimate of a lower tail against plain trials of the same market: the time of one weighted
// draw (the pilot that picks the tilt included) over the time of one trial, and from the relative error
// the estimate reached, what each needs for a 10 % relative error at that tail. Plain trials need
// (1 - p) / (p 0.1^2) of them; weighted draws N (r / 0.1)^2 for r reached with N.
// For competitive areas the tilt that looks ahead at the bidders still to come is measured beside the
// myopic one (look-ahead 0), at the same draws and seeds; for collisions the two are the same draws.
// At the end a table of the ratios per market, statistic and threshold, measured in the same run.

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
#include <vector>

namespace {

using namespace zmowy;

constexpr std::uint32_t kZiarno = 20261216u;
constexpr std::int64_t kLosowania = 20'000;
constexpr std::int64_t kProby = 20'000;

struct Uklad {
    const char* nazwa;
    Rynek rynek;
    StatystykaOgona statystyka;
    std::int64_t prog;
};

std::vector<std::int64_t> Powtorz(std::initializer_list<std::pair<std::int64_t, std::int64_t>> grupy) {
    std::vector<std::int64_t> v;
    for (const auto& [k, ile] : grupy)
        v.insert(v.end(), static_cast<std::size_t>(ile), k);
    return v;
}

const std::vector<Uklad>& Uklady() {
    using enum StatystykaOgona;
    static const std::vector<Uklad> u = {
        {"100/20x5 C<=20", Rynek(100, 20, 5), Kolizje, 20},
        {"100/20x5 C<=12", Rynek(100, 20, 5), Kolizje, 12},
        {"300/30x10 C<=90", Rynek(300, 30, 10), Kolizje, 90},
        {"100/20x5 K<=12", Rynek(100, 20, 5), ObszaryKonkurencyjne, 12},
        {"60/15x3 K<=3", Rynek(60, 15, 3), ObszaryKonkurencyjne, 3},
        {"200/30x4 K<=10", Rynek(200, 30, 4), ObszaryKonkurencyjne, 10},
        {"50/6x3+3x6+2x8 K<=4", Rynek(50, Powtorz({{3, 6}, {6, 3}, {8, 2}})), ObszaryKonkurencyjne, 4},
    };
    return u;
}

/// What each weighted run reached, per arguments and look-ahead: the estimate and its relative error.
std::map<std::pair<std::string, std::int32_t>, std::pair<double, double>>& Osiagniete() {
    static std::map<std::pair<std::string, std::int32_t>, std::pair<double, double>> m;
    return m;
}

void Wazone(benchmark::State& st, std::int32_t przewidywanie) {
    const Uklad& u = Uklady()[static_cast<std::size_t>(st.range(0))];
    OpcjeLosowaniaWazonego o;
    o.Przewidywanie = przewidywanie;
    SzacunekWazony s;
    std::uint32_t ziarno = kZiarno;
    for (auto _ : st) {
        s = SzacujOgonWazony(u.rynek, u.statystyka, u.prog, kLosowania, ziarno++, {}, o);
        benchmark::DoNotOptimize(s);
    }
    st.SetLabel(u.nazwa);
    st.counters["time_per_draw"] =
        benchmark::Counter(static_cast<double>(kLosowania),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    st.counters["rel_error"] = static_cast<double>(s.BladWzgledny);
    st.counters["p"] = s.p ? static_cast<double>(*s.p) : std::nan("");
    Osiagniete()[{std::to_string(st.range(0)), przewidywanie}] = {
        s.p ? static_cast<double>(*s.p) : std::nan(""), static_cast<double>(s.BladWzgledny)};
}

void BM_LosowanieWazone(benchmark::State& st) {
    Wazone(st, kPrzewidywanie);
}

void BM_LosowanieWazoneKrotkowzroczne(benchmark::State& st) {
    Wazone(st, 0);
}

void BM_ProbyZwykle(benchmark::State& st) {
    const Uklad& u = Uklady()[static_cast<std::size_t>(st.range(0))];
    SprawdzParametryLosowania(u.rynek);
    const bool kolizje = u.statystyka == StatystykaOgona::Kolizje;
    std::uint32_t ziarno = kZiarno;
    for (auto _ : st) {
        auto w = LosujPWartosci(u.rynek, kolizje ? u.prog : 0, kolizje ? 0 : u.prog, kProby, ziarno++);
        benchmark::DoNotOptimize(w);
    }
    st.SetLabel(u.nazwa);
    st.counters["time_per_draw"] =
        benchmark::Counter(static_cast<double>(kProby),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Argumenty(benchmark::internal::Benchmark* b) {
    for (std::size_t i = 0; i < Uklady().size(); ++i)
        b->Arg(static_cast<std::int64_t>(i));
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_LosowanieWazone)->Apply(Argumenty);
BENCHMARK(BM_LosowanieWazoneKrotkowzroczne)->Apply(Argumenty);
BENCHMARK(BM_ProbyZwykle)->Apply(Argumenty);

void TabelaWazona(std::ostream& out, const pomiary::RaportIlorazow::Czasy& wszystkie) {
    out << "\nns per weighted draw or plain trial (medians when repeated) per market A/bidders x k, "
           "statistic "
           "(C collisions, K competitive areas) and threshold; the relative error reached with "
        << kLosowania
        << " draws by the look-ahead tilt and by the myopic one, and the work for a 10 % relative error at "
           "the tail, plain trials over look-ahead draws:\n";
    char wiersz[400];
    std::snprintf(wiersz, sizeof wiersz, "%-22s %10s %10s %10s %10s %10s %10s %10s %14s\n", "market, tail",
                  "weighted", "myopic", "plain", "draw/trial", "p", "rel.err", "myopic", "plain/weighted");
    out << wiersz;
    for (const auto& [uklad, czasy] : wszystkie) {
        const auto jest = [&](const char* n) { return czasy.count(n) ? czasy.at(n) : std::nan(""); };
        const auto osiagniete = [&](std::int32_t przewidywanie) {
            const auto klucz = std::pair{uklad, przewidywanie};
            return Osiagniete().count(klucz) ? Osiagniete().at(klucz)
                                             : std::pair<double, double>{std::nan(""), std::nan("")};
        };
        const double w = jest("BM_LosowanieWazone"), m = jest("BM_LosowanieWazoneKrotkowzroczne"),
                     z = jest("BM_ProbyZwykle");
        const auto [p, b] = osiagniete(kPrzewidywanie);
        const double b0 = osiagniete(0).second;
        const double losowania = static_cast<double>(kLosowania) * (b / 0.1) * (b / 0.1);
        const double proby = (1 - p) / (p * 0.01);
        const std::size_t i = std::stoul(uklad);
        std::snprintf(wiersz, sizeof wiersz,
                      "%-22s %10.1f %10.1f %10.1f %10.1f %10.3g %9.2f%% %9.2f%% %14.3g\n",
                      i < Uklady().size() ? Uklady()[i].nazwa : uklad.c_str(), w, m, z, w / z, p, 100 * b,
                      100 * b0, (proby * z) / (losowania * w));
        out << wiersz;
    }
}

} // namespace

int main(int argc, char** argv) {
    pomiary::RaportIlorazow raport("time_per_draw", TabelaWazona);
    return pomiary::Uruchom(argc, argv, raport);
}
