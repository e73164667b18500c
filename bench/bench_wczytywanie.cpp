// Reading a long CSV of 10^6 bids (10 000 bidders, 1 000 areas, some names quoted) against a plain scan
// of the same buffer that counts its separators and line ends: the cheapest pass any reader must make.
// At the end the ratio of the medians (or of the single runs).

#include "import/wczytywanie.hpp"

#include "bench/raport.hpp"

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

/// At the end, the reader's time over the scan's.
void TabelaWczytywania(std::ostream& out, const zmowy::pomiary::RaportIlorazow::Czasy& wszystkie) {
    const auto bez = wszystkie.find("");
    if (bez == wszystkie.end() || !bez->second.count("BM_SkanBajtow") ||
        !bez->second.count("BM_WczytajDlugi"))
        return;
    const double wczytanie = bez->second.at("BM_WczytajDlugi"), skan = bez->second.at("BM_SkanBajtow");
    char wiersz[200];
    std::snprintf(wiersz, sizeof wiersz,
                  "\n10^6 bids, %.1f MB: read %.1f ms, byte scan %.2f ms, read / scan = %.1f\n",
                  static_cast<double>(Plik().size()) / 1e6, wczytanie, skan, wczytanie / skan);
    out << wiersz;
}

} // namespace

int main(int argc, char** argv) {
    zmowy::pomiary::RaportIlorazow raport("", TabelaWczytywania);
    return zmowy::pomiary::Uruchom(argc, argv, raport);
}
