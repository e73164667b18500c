// Reading OCDS JSON Lines (20 000 releases, 80 000 bids with amounts, awards, parties, CPV codes) into the
// bids table against parsing the same lines into nlohmann's JSON values and dropping them: the floor of
// any reader built on that parser. At the end the ratio of the medians (or of the single runs).

#include "import/wczytywanie.hpp"

#include "bench/raport.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <random>
#include <string>

namespace {

constexpr int kWydania = 20'000;
constexpr int kOfertyWydania = 4;

const std::string& Plik() {
    static const std::string plik = [] {
        std::mt19937 g(20241217u);
        std::uniform_int_distribution<int> firma(0, 1'999);
        std::string s;
        for (int i = 0; i < kWydania; ++i) {
            const auto n = std::to_string(i), zam = std::to_string(i % 50);
            s +=
                R"({"ocid": "ocds-x-)" + n + R"(", "date": "2024-01-05T00:00:00Z", "buyer": {"id": "B)" +
                zam + R"(", "name": "Zamawiający )" + zam + R"("}, "parties": [{"id": "B)" + zam +
                R"(", "roles": ["buyer"], "address": {"region": "Region )" + std::to_string(i % 16) +
                R"("}}], "tender": {"items": [{"classification": {"scheme": "CPV", "id": "4523)" +
                std::to_string(1000 + i % 300) +
                R"("}}], "tenderPeriod": {"endDate": "2024-02-01T10:00:00Z"}, "value": {"amount": 1000.0}}, "bids": {"details": [)";
            for (int j = 0; j < kOfertyWydania; ++j)
                s += std::string(j ? ", " : "") + R"({"id": "b)" + std::to_string(j) +
                     R"(", "tenderers": [{"id": "F)" + std::to_string(firma(g)) +
                     R"(", "name": "Firma"}], "value": {"amount": )" + std::to_string(900 + j) +
                     R"(, "currency": "PLN"}})";
            s += R"(]}, "awards": [{"id": "a", "status": "active", "suppliers": [{"id": "F1"}]}]})"
                 "\n";
        }
        return s;
    }();
    return plik;
}

void BM_ParsujJson(benchmark::State& st) {
    const auto& plik = Plik();
    for (auto _ : st) {
        std::size_t n = 0;
        for (std::size_t p = 0; p < plik.size();) {
            const auto e = plik.find('\n', p);
            n += nlohmann::json::parse(plik.data() + p, plik.data() + e).size();
            p = e + 1;
        }
        benchmark::DoNotOptimize(n);
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * plik.size()));
}
BENCHMARK(BM_ParsujJson)->Unit(benchmark::kMillisecond);

void BM_CzytajOcds(benchmark::State& st) {
    const auto& plik = Plik();
    for (auto _ : st) {
        auto t = zmowy::WczytajPrzetargi(plik, "bench.jsonl");
        if (t.Oferty.size() != static_cast<std::size_t>(kWydania * kOfertyWydania))
            st.SkipWithError("wrong number of bids");
        benchmark::DoNotOptimize(t);
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * plik.size()));
}
BENCHMARK(BM_CzytajOcds)->Unit(benchmark::kMillisecond);

/// At the end, the reader's time over the parse's.
void TabelaOcds(std::ostream& out, const zmowy::pomiary::RaportIlorazow::Czasy& wszystkie) {
    const auto bez = wszystkie.find("");
    if (bez == wszystkie.end() || !bez->second.count("BM_ParsujJson") || !bez->second.count("BM_CzytajOcds"))
        return;
    const double wczytanie = bez->second.at("BM_CzytajOcds"), parsowanie = bez->second.at("BM_ParsujJson");
    char wiersz[200];
    std::snprintf(wiersz, sizeof wiersz,
                  "\n%d releases, %.1f MB: read %.1f ms, JSON parse alone %.1f ms, read / parse = %.2f\n",
                  kWydania, static_cast<double>(Plik().size()) / 1e6, wczytanie, parsowanie,
                  wczytanie / parsowanie);
    out << wiersz;
}

} // namespace

int main(int argc, char** argv) {
    zmowy::pomiary::RaportIlorazow raport("", TabelaOcds);
    return zmowy::pomiary::Uruchom(argc, argv, raport);
}
