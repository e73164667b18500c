// Reading a long CSV of 10^6 bids (10 000 bidders, 1 000 areas, some names quoted) against a plain scan
// of the same buffer that counts its separators and line ends: the cheapest pass any reader must make.
// At the end the ratio of the medians (or of the single runs).

#include "import/wczytywanie.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace {

constexpr std::size_t kOferty = 1'000'000;

const std::string& Plik() {
    static const std::string plik = [] {
        std::mt19937 g(20241216u);
        std::uniform_int_distribution<int> firma(0, 9'999), obszar(0, 999);
        std::string s = "oferent;obszar\n";
        s.reserve(kOferty * 40);
        for (std::size_t i = 0; i < kOferty; ++i) {
            const int f = firma(g);
            // Every tenth bidder's name is quoted with a separator inside, as spreadsheets write it.
            if (f % 10 == 0)
                s += "\"Przedsiębiorstwo " + std::to_string(f) + "; sp. z o.o.\"";
            else
                s += "Przedsiębiorstwo " + std::to_string(f);
            s += ";Obszar " + std::to_string(obszar(g)) + "\n";
        }
        return s;
    }();
    return plik;
}

void BM_SkanBajtow(benchmark::State& st) {
    const auto& plik = Plik();
    for (auto _ : st) {
        std::size_t n = 0;
        for (const char c : plik)
            n += (c == ';') + (c == '\n');
        benchmark::DoNotOptimize(n);
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * plik.size()));
}
BENCHMARK(BM_SkanBajtow)->Unit(benchmark::kMillisecond);

void BM_WczytajDlugi(benchmark::State& st) {
    const auto& plik = Plik();
    for (auto _ : st) {
        auto t = zmowy::WczytajDane(plik, "bench.csv");
        if (t.Oferty != kOferty)
            st.SkipWithError("wrong number of bids");
        benchmark::DoNotOptimize(t);
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * plik.size()));
}
BENCHMARK(BM_WczytajDlugi)->Unit(benchmark::kMillisecond);

/// Shows what the default reporter shows, then the reader's time over the scan's.
class ZIlorazem : public benchmark::BenchmarkReporter {
public:
    explicit ZIlorazem(benchmark::BenchmarkReporter* wlasciwy) : wlasciwy_(wlasciwy) {}

    bool ReportContext(const Context& kontekst) override {
        wlasciwy_->SetOutputStream(&GetOutputStream());
        wlasciwy_->SetErrorStream(&GetErrorStream());
        return wlasciwy_->ReportContext(kontekst);
    }

    void ReportRuns(const std::vector<Run>& przebiegi) override {
        wlasciwy_->ReportRuns(przebiegi);
        for (const auto& p : przebiegi) {
            const bool mediana = p.run_type == Run::RT_Aggregate && p.aggregate_name == "median";
            const bool pojedynczy = p.run_type == Run::RT_Iteration && p.repetitions <= 1;
            if ((mediana || pojedynczy) && !p.error_occurred)
                czasy_[p.run_name.function_name] = p.GetAdjustedRealTime();
        }
    }

    void Finalize() override {
        wlasciwy_->Finalize();
        if (!czasy_.count("BM_SkanBajtow") || !czasy_.count("BM_WczytajDlugi"))
            return;
        char wiersz[200];
        std::snprintf(wiersz, sizeof wiersz,
                      "\n10^6 bids, %.1f MB: read %.1f ms, byte scan %.2f ms, read / scan = %.1f\n",
                      static_cast<double>(Plik().size()) / 1e6, czasy_["BM_WczytajDlugi"],
                      czasy_["BM_SkanBajtow"], czasy_["BM_WczytajDlugi"] / czasy_["BM_SkanBajtow"]);
        GetErrorStream() << wiersz;
    }

private:
    benchmark::BenchmarkReporter* wlasciwy_;
    std::map<std::string, double> czasy_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ZIlorazem reporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
