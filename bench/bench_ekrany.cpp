// The price screens with their subsets of 3 and 4 bids for 10^6 bids in 10^5 tenders (5 to 15 bids each):
// this program on one thread and on the machine's threads, against the same screens in NumPy/pandas
// (bench/ekrany_numpy.py, run as a child process on the same tenders, timing its computation only). At
// the end the ratios of the times.

#include "analysis/ekrany_cenowe.hpp"

#include "bench/raport.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

const std::vector<zmowy::PrzetargCenowy>& Przetargi() {
    static const std::vector<zmowy::PrzetargCenowy> p = [] {
        std::mt19937 g(20261217u);
        std::uniform_int_distribution<int> liczba(5, 15);
        std::uniform_real_distribution<double> skala(1e4, 1e7), rozrzut(0.85, 1.3);
        std::vector<zmowy::PrzetargCenowy> w(100'000);
        for (std::size_t t = 0; t < w.size(); ++t) {
            w[t].Przetarg = std::to_string(t);
            const double s = skala(g);
            for (int i = liczba(g); i > 0; --i)
                w[t].Kwoty.emplace_back(std::round(100 * s * rozrzut(g)) / 100);
        }
        return w;
    }();
    return p;
}

std::size_t Oferty() {
    std::size_t n = 0;
    for (const auto& p : Przetargi())
        n += p.Kwoty.size();
    return n;
}

void BM_Ekrany(benchmark::State& st) {
    for (auto _ : st) {
        auto e = zmowy::LiczEkranyPrzetargow(Przetargi(), {}, static_cast<unsigned>(st.range(0)));
        benchmark::DoNotOptimize(e);
    }
    st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * Oferty()));
}
BENCHMARK(BM_Ekrany)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NumPy(benchmark::State& st) {
    const auto plik = std::filesystem::temp_directory_path() / "zmowy_bench_ekrany.csv";
    {
        std::ofstream o(plik);
        o.precision(17);
        for (const auto& p : Przetargi())
            for (const auto& k : p.Kwoty)
                o << p.Przetarg << ',' << *k << '\n';
    }
    const std::string polecenie = std::string(ZMOWY_PYTHON) + " " + ZMOWY_PEER + " " + plik.string();
    for (auto _ : st) {
        FILE* potok = popen(polecenie.c_str(), "r");
        double sekundy = -1, suma = 0;
        if (potok == nullptr || std::fscanf(potok, "%lf %lf", &sekundy, &suma) != 2 || pclose(potok) != 0 ||
            sekundy < 0) {
            st.SkipWithError("the NumPy peer did not run");
            break;
        }
        st.SetIterationTime(sekundy);
    }
    std::filesystem::remove(plik);
    st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * Oferty()));
}
BENCHMARK(BM_NumPy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void Tabela(std::ostream& out, const zmowy::pomiary::RaportIlorazow::Czasy& c) {
    const auto jeden = c.find("1"), wszystkie = c.find("0"), peer = c.find("manual_time");
    char w[300];
    double numpy = -1;
    for (const auto& [argumenty, czasy] : c)
        if (czasy.count("BM_NumPy"))
            numpy = czasy.at("BM_NumPy");
    if (numpy <= 0 || jeden == c.end() || wszystkie == c.end())
        return;
    (void)peer;
    const double t1 = jeden->second.at("BM_Ekrany"), tn = wszystkie->second.at("BM_Ekrany");
    std::snprintf(w, sizeof w,
                  "\n%zu bids in %zu tenders, screens with subsets: one thread %.0f ms, all threads %.0f ms, "
                  "NumPy %.0f ms; NumPy / one thread = %.1f, NumPy / all threads = %.1f\n",
                  Oferty(), Przetargi().size(), t1, tn, numpy, numpy / t1, numpy / tn);
    out << w;
}

} // namespace

int main(int argc, char** argv) {
    zmowy::pomiary::RaportIlorazow raport("", Tabela);
    return zmowy::pomiary::Uruchom(argc, argv, raport);
}
