// One real-size market, analysed whole, against the command line's `simulate 100 10 5 3000000` (the
// batch of 3 * 10^6 trials of 10 bidders with 5 of 100 areas each), measured in the same run: a
// generated market of 1 665 firms with 13 515 bids in 1 080 tenders (bench/rynek_realny.hpp) with 2 000
// trials under independent bidding, and with the fixed-margins chain too; a 40 x 300 table with 10 000
// trials and both null models; and how long the exact tails of both take to be refused. At the end a
// table of each one's time over the baseline's.

#include "analysis/analiza.hpp"
#include "model/generator.hpp"
#include "model/rozklad.hpp"
#include "model/rynek.hpp"
#include "model/symulacja.hpp"

#include "bench/raport.hpp"
#include "bench/rynek_realny.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace zmowy;

TabelaOfert Tabela(const pomiary::KsztaltRynku& k) {
    TabelaOfert t;
    t.ObszaryOferenta = pomiary::GenerujRynek(k);
    for (std::int64_t i = 0; i < k.Oferenci; ++i)
        t.Oferenci.push_back("Firma " + std::to_string(i + 1));
    t.Identyfikatory = t.Oferenci;
    for (std::int64_t a = 0; a < k.Przetargi; ++a)
        t.Obszary.push_back("Przetarg " + std::to_string(a + 1));
    t.Format = "long";
    return t;
}

const TabelaOfert& Rynek1665() {
    static const TabelaOfert t = Tabela({});
    return t;
}

const TabelaOfert& Tabela40() {
    static const TabelaOfert t = Tabela({40, 300, 2400});
    return t;
}

/// The baseline: what `zmowy-cli simulate 100 10 5 3000000` draws.
void BM_Podstawa(benchmark::State& st) {
    const Rynek r(100, 10, 5);
    for (auto _ : st) {
        std::vector<std::int32_t> kolizje(static_cast<std::size_t>(45 * 5 + 1), 0), obszary(51, 0);
        Generator g(5489);
        Partia partia(r, kolizje, obszary);
        partia.Wykonaj(g, 3'000'000);
        benchmark::DoNotOptimize(kolizje.data());
    }
}

void Analiza(benchmark::State& st, const TabelaOfert& t, std::int64_t N, bool staly, bool niezalezni) {
    OpcjeAnalizy o;
    o.Proby = N;
    o.Ziarno = 1;
    o.Staly = staly;
    o.Niezalezni = niezalezni;
    for (auto _ : st) {
        auto w = Analizuj(t, o);
        benchmark::DoNotOptimize(w);
    }
}

void BM_Rynek1665Niezalezni2000(benchmark::State& st) {
    Analiza(st, Rynek1665(), 2000, false, true);
}
void BM_Rynek1665Oba2000(benchmark::State& st) {
    Analiza(st, Rynek1665(), 2000, true, true);
}
void BM_Rynek1665Staly2000(benchmark::State& st) {
    Analiza(st, Rynek1665(), 2000, true, false);
}
void BM_Tabela40Oba10000(benchmark::State& st) {
    Analiza(st, Tabela40(), 10'000, true, true);
}

/// Both exact tails at the observed counts, each refused by the budget (or computed).
void OgonyDokladne(benchmark::State& st, const TabelaOfert& t) {
    const Obserwacja o = Obserwuj(t, static_cast<std::int64_t>(t.Obszary.size()));
    const Rynek r(o.A, o.k);
    for (auto _ : st) {
        for (const auto [kolizje, obszary] :
             {std::pair{o.Kolizje, std::int64_t{-1}}, {std::int64_t{-1}, o.Obszary}}) {
            try {
                benchmark::DoNotOptimize(TestPodzialuRynku(r, kolizje, obszary));
            } catch (const BladDanych&) {
            }
        }
    }
}
void BM_Rynek1665OgonyDokladne(benchmark::State& st) {
    OgonyDokladne(st, Rynek1665());
}
void BM_Tabela40OgonyDokladne(benchmark::State& st) {
    OgonyDokladne(st, Tabela40());
}

} // namespace

BENCHMARK(BM_Podstawa)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_Rynek1665OgonyDokladne)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_Tabela40OgonyDokladne)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_Rynek1665Niezalezni2000)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_Rynek1665Staly2000)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_Rynek1665Oba2000)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_Tabela40Oba10000)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();

int main(int argc, char** argv) {
    // Built before any clock starts.
    Rynek1665();
    Tabela40();
    // The process's CPU time, of all its threads: on a shared machine the wall clock counts the other
    // jobs too (the library prints both above; with the chain beside the weighted draws the wall clock
    // of an idle machine is the smaller).
    zmowy::pomiary::RaportIlorazow raport(
        zmowy::pomiary::RaportIlorazow::kCzasProcesora,
        [](std::ostream& out, const zmowy::pomiary::RaportIlorazow::Czasy& c) {
            const auto wiersz = c.find("");
            if (wiersz == c.end())
                return;
            const auto& t = wiersz->second;
            const auto podstawa = t.find("BM_Podstawa");
            if (podstawa == t.end() || !(podstawa->second > 0))
                return;
            out << "\n| case | CPU time ÷ simulate 100 10 5 3000000 |\n|---|---|\n";
            for (const auto& [nazwa, czas] : t) {
                char tekst[200];
                std::snprintf(tekst, sizeof tekst, "| %s | %.3g |\n", nazwa.c_str(), czas / podstawa->second);
                out << tekst;
            }
        });
    return zmowy::pomiary::Uruchom(argc, argv, raport);
}
