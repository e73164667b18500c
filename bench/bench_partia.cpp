// Batches per trial, side by side: the fast batch, the literal batch, and the bare cost of producing the
// outputs the fast batch consumes with std::mt19937. Then the generator alone, and the grid's texts
// with their JSON. At the end a table of the ratios per parameter set (medians when repeated).

#include "model/generator.hpp"
#include "model/model_zmowy.hpp"
#include "reference/partia_doslowna.hpp"
#include "behaviour/siatka.hpp"
#include "model/symulacja.hpp"

#include "bench/raport.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <tuple>

namespace {

using namespace zmowy;

constexpr std::uint32_t kZiarno = 20261216u;

struct Uklad {
    std::int64_t A, F, k;
};

Uklad Parametry(const benchmark::State& st) {
    return {st.range(0), st.range(1), st.range(2)};
}

/// Trials per benchmark iteration: about 64 thousand bidder offers, at least 16 trials.
std::int64_t ProbNaIteracje(const Uklad& u) {
    return std::max<std::int64_t>(16, 65536 / (u.F * u.k));
}

/// The two tallies of a batch, zeroed for counts 0..R.
struct Talie {
    std::vector<std::int32_t> Kolizje, ObszaryKonkurencyjne;
};

/// R for the parameters, as a confirmation stores it and a batch reads it.
std::int64_t LiczbaKolumn(const Uklad& u) {
    return LiczbaKolumnKolizji(LiczMaksymalnaLiczbeKolizji(u.F, u.k));
}

Talie Model(const Uklad& u) {
    Talie m;
    SprawdzParametryLosowania(Rynek(u.A, u.F, u.k));
    const auto R = LiczbaKolumn(u);
    CzyscKolizje(m.Kolizje, R);
    CzyscObszaryKonkurencyjne(m.ObszaryKonkurencyjne, R);
    return m;
}

/// Generator outputs per trial that the fast batch consumed over `proby` trials, found by locating its
/// position afterwards in the std::mt19937 sequence.
double ZmierzoneWyjscia(const Uklad& u, std::int64_t proby) {
    auto m = Model(u);
    Generator g(kZiarno);
    Partia(Rynek(u.A, u.F, u.k), m.Kolizje, m.ObszaryKonkurencyjne).Wykonaj(g, proby);
    const std::uint32_t nastepne[3] = {g.Nastepne(), g.Nastepne(), g.Nastepne()};
    std::mt19937 mt(kZiarno);
    std::uint32_t okno[3] = {static_cast<std::uint32_t>(mt()), static_cast<std::uint32_t>(mt()),
                             static_cast<std::uint32_t>(mt())};
    for (std::uint64_t pozycja = 0;; ++pozycja) {
        if (okno[0] == nastepne[0] && okno[1] == nastepne[1] && okno[2] == nastepne[2])
            return static_cast<double>(pozycja) / static_cast<double>(proby);
        okno[0] = okno[1];
        okno[1] = okno[2];
        okno[2] = static_cast<std::uint32_t>(mt());
    }
}

/// Cached per parameter set: measured once, used by the std::mt19937 benchmark and shown by all three.
double WyjsciaNaProbe(const Uklad& u) {
    static std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t>, double> pamiec;
    const auto klucz = std::make_tuple(u.A, u.F, u.k);
    auto it = pamiec.find(klucz);
    if (it == pamiec.end())
        it = pamiec.emplace(klucz, ZmierzoneWyjscia(u, 20 * ProbNaIteracje(u))).first;
    return it->second;
}

void Liczniki(benchmark::State& st, const Uklad& u, std::int64_t proby) {
    // The inverse of a rate: seconds per trial (shown with an SI prefix).
    st.counters["time_per_trial"] =
        benchmark::Counter(static_cast<double>(proby),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    st.counters["outputs_per_trial"] = WyjsciaNaProbe(u);
    st.SetItemsProcessed(st.iterations() * proby);
}

/// Keeps the 32-bit tallies of a long benchmark from overflowing.
template <class T>
void ZerujCoJakisCzas(std::int64_t& wykonane, std::int64_t proby, T& kolizje, T& obszary) {
    wykonane += proby;
    if (wykonane > (std::int64_t{1} << 30)) {
        std::fill(kolizje.begin(), kolizje.end(), 0);
        std::fill(obszary.begin(), obszary.end(), 0);
        wykonane = 0;
    }
}

void BM_Szybka(benchmark::State& st) {
    const auto u = Parametry(st);
    const auto proby = ProbNaIteracje(u);
    auto m = Model(u);
    Generator g(kZiarno);
    Partia partia(Rynek(u.A, u.F, u.k), m.Kolizje, m.ObszaryKonkurencyjne);
    std::int64_t wykonane = 0;
    for (auto _ : st) {
        partia.Wykonaj(g, proby);
        ZerujCoJakisCzas(wykonane, proby, m.Kolizje, m.ObszaryKonkurencyjne);
    }
    benchmark::DoNotOptimize(m.Kolizje.data());
    Liczniki(st, u, proby);
}

void BM_Doslowna(benchmark::State& st) {
    const auto u = Parametry(st);
    const auto proby = ProbNaIteracje(u);
    wzorzec::LosowanieDoslowne los(kZiarno);
    const auto R = static_cast<std::size_t>(LiczbaKolumn(u));
    wzorzec::PartiaDoslowna d(u.A, u.F, u.k, 0, los, R);
    std::int64_t wykonane = 0;
    for (auto _ : st) {
        d.Dopisz(u.A, u.F, u.k, proby, los);
        ZerujCoJakisCzas(wykonane, proby, d.Kolizje, d.ObszaryKonkurencyjne);
    }
    benchmark::DoNotOptimize(d.Kolizje.data());
    Liczniki(st, u, proby);
}

void BM_Mt19937(benchmark::State& st) {
    const auto u = Parametry(st);
    const auto proby = ProbNaIteracje(u);
    const auto wyjscia = std::llround(WyjsciaNaProbe(u) * static_cast<double>(proby));
    std::mt19937 mt(kZiarno);
    std::uint32_t suma = 0;
    for (auto _ : st) {
        for (long long i = 0; i < wyjscia; ++i)
            suma += static_cast<std::uint32_t>(mt());
        benchmark::DoNotOptimize(suma);
    }
    Liczniki(st, u, proby);
}

#define ZMOWY_UKLADY Args({9, 3, 3})->Args({100, 10, 5})->Args({1000, 100, 20})
BENCHMARK(BM_Szybka)->ZMOWY_UKLADY;
BENCHMARK(BM_Doslowna)->ZMOWY_UKLADY;
BENCHMARK(BM_Mt19937)->ZMOWY_UKLADY;

// ---------------------------------------------------------------------------------------------------
// The generator alone, per output.

constexpr std::int64_t kWyjsciaNaIteracje = 1 << 16;

void WyjsciaNaSekunde(benchmark::State& st) {
    st.counters["time_per_output"] =
        benchmark::Counter(static_cast<double>(kWyjsciaNaIteracje),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_StdMt19937(benchmark::State& st) {
    std::mt19937 mt(kZiarno);
    std::uint32_t suma = 0;
    for (auto _ : st) {
        for (std::int64_t i = 0; i < kWyjsciaNaIteracje; ++i)
            suma += static_cast<std::uint32_t>(mt());
        benchmark::DoNotOptimize(suma);
    }
    WyjsciaNaSekunde(st);
}
BENCHMARK(BM_StdMt19937);

/// Arg 0: the way a block is computed; arg 1: 0 one output at a time by Nastepne, 1 whole blocks.
void BM_Generator(benchmark::State& st) {
    const auto sciezka = static_cast<Generator::Sciezka>(st.range(0));
    if (!Generator::Dostepna(sciezka)) {
        st.SkipWithError("not supported by this processor");
        return;
    }
    Generator g(kZiarno);
    g.UzyjSciezki(sciezka);
    std::uint32_t suma = 0;
    for (auto _ : st) {
        if (st.range(1) == 0) {
            for (std::int64_t i = 0; i < kWyjsciaNaIteracje; ++i)
                suma += g.Nastepne();
        } else {
            for (std::int64_t i = 0; i < kWyjsciaNaIteracje;) {
                const auto blok = g.Blok();
                for (const auto w : blok)
                    suma += w;
                g.Zuzyj(blok.size());
                i += static_cast<std::int64_t>(blok.size());
            }
        }
        benchmark::DoNotOptimize(suma);
    }
    WyjsciaNaSekunde(st);
}
BENCHMARK(BM_Generator)->ArgNames({"path", "blocks"})->ArgsProduct({{0, 1, 2, 3}, {0, 1}});

// ---------------------------------------------------------------------------------------------------
// The grid of a batch with R + 1 collision counts, and its JSON as the command line writes it.

void BM_SiatkaJson(benchmark::State& st) {
    const std::int64_t R = st.range(0);
    // Every count non-zero, so every quotient is a full-length number text: the slowest grid.
    std::vector<std::int32_t> kolizje(static_cast<std::size_t>(R + 1)),
        obszary(static_cast<std::size_t>(R + 1));
    std::int64_t N = 0;
    for (std::size_t i = 0; i < kolizje.size(); ++i) {
        kolizje[i] = 1 + static_cast<std::int32_t>((i * 7919u) % 1000u);
        obszary[i] = static_cast<std::int32_t>((i * 104729u) % 997u);
        N += kolizje[i];
    }
    std::size_t bajty = 0;
    for (auto _ : st) {
        auto kolumny = std::make_shared<KolumnyPartii>();
        kolumny->Kolizje = kolizje;
        kolumny->ObszaryKonkurencyjne = obszary;
        kolumny->N = N;
        SiatkaRozkladu siatka;
        siatka.UstawLiczbeKolumn(R + 2);
        siatka.WypelnijPartia(std::move(kolumny));
        std::ostringstream out;
        WypiszSiatkeJson(out, siatka);
        bajty = static_cast<std::size_t>(out.tellp());
        benchmark::DoNotOptimize(bajty);
    }
    st.counters["json_bytes"] = static_cast<double>(bajty);
}
BENCHMARK(BM_SiatkaJson)->Arg(100'000)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------------

// At the end, the ratios of the batch benchmarks.
void TabelaPartii(std::ostream& out, const pomiary::RaportIlorazow::Czasy& wszystkie) {
    out << "\nns per trial (medians when repeated), A/F/k:\n";
    char wiersz[200];
    std::snprintf(wiersz, sizeof wiersz, "%-12s %12s %12s %12s %14s %14s\n", "A/F/k", "fast", "literal",
                  "mt19937", "fast/mt19937", "literal/fast");
    out << wiersz;
    for (const auto& [uklad, czasy] : wszystkie) {
        const auto jest = [&](const char* n) { return czasy.count(n) ? czasy.at(n) : std::nan(""); };
        const double s = jest("BM_Szybka"), d = jest("BM_Doslowna"), mt = jest("BM_Mt19937");
        std::snprintf(wiersz, sizeof wiersz, "%-12s %12.1f %12.1f %12.1f %14.3f %14.2f\n", uklad.c_str(), s,
                      d, mt, s / mt, d / s);
        out << wiersz;
    }
}

} // namespace

int main(int argc, char** argv) {
    pomiary::RaportIlorazow raport("time_per_trial", TabelaPartii);
    return pomiary::Uruchom(argc, argv, raport);
}
