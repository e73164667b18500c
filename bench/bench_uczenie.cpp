// Learning on 10^4 tenders of 36 features (a tenth of them missing, four carrying a weak signal): one
// model on every row, the 5-fold cross-validation on one and on four threads, and the model applied to
// every row, each against one pass over the feature matrix (a mean of every column, skipping the missing
// values): the cheapest look at the data any learner must take. At the end the ratios of the medians.

#include "analysis/uczenie.hpp"

#include "bench/raport.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

namespace {

using namespace zmowy;

constexpr std::size_t kPrzetargi = 10'000;
constexpr std::size_t kCechy = 36;

const CechyPrzetargow& Dane() {
    static const CechyPrzetargow dane = [] {
        std::mt19937_64 g(20261217u);
        std::normal_distribution<float> normalny(0.0f, 1.0f);
        std::uniform_real_distribution<float> jednostajny(0.0f, 1.0f);
        CechyPrzetargow d;
        for (std::size_t j = 0; j < kCechy; ++j)
            d.Nazwy.push_back("cecha" + std::to_string(j));
        for (std::size_t i = 0; i < kPrzetargi; ++i) {
            const std::uint8_t e = jednostajny(g) < 0.3f;
            d.Etykiety.push_back(e);
            for (std::size_t j = 0; j < kCechy; ++j) {
                const float x = normalny(g) + (j < 4 ? 0.5f * static_cast<float>(e) : 0.0f);
                d.Wartosci.push_back(jednostajny(g) < 0.1f ? std::numeric_limits<float>::quiet_NaN() : x);
            }
        }
        return d;
    }();
    return dane;
}

void BM_PrzejscieCech(benchmark::State& st) {
    const CechyPrzetargow& d = Dane();
    for (auto _ : st) {
        std::vector<double> suma(kCechy, 0.0);
        std::vector<std::size_t> liczba(kCechy, 0);
        for (std::size_t i = 0; i < kPrzetargi; ++i)
            for (std::size_t j = 0; j < kCechy; ++j) {
                const float x = d.Wartosc(i, j);
                if (!std::isnan(x)) {
                    suma[j] += x;
                    ++liczba[j];
                }
            }
        for (std::size_t j = 0; j < kCechy; ++j)
            suma[j] /= static_cast<double>(liczba[j]);
        benchmark::DoNotOptimize(suma.data());
    }
}
BENCHMARK(BM_PrzejscieCech)->Unit(benchmark::kMillisecond);

void BM_Naucz(benchmark::State& st) {
    for (auto _ : st) {
        ModelPrzetargow m = Naucz(Dane(), {});
        benchmark::DoNotOptimize(m.Drzewa.data());
    }
}
BENCHMARK(BM_Naucz)->Unit(benchmark::kMillisecond);

void Waliduj(benchmark::State& st, int watki) {
    UstawieniaUczenia u;
    u.LiczbaWatkow = watki;
    for (auto _ : st) {
        const WynikWalidacji w = WalidujKrzyzowo(Dane(), u);
        st.counters["AUC"] = w.Auc.Auc;
    }
}
void BM_WalidujJedenWatek(benchmark::State& st) {
    Waliduj(st, 1);
}
void BM_WalidujCztery(benchmark::State& st) {
    Waliduj(st, 4);
}
BENCHMARK(BM_WalidujJedenWatek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalidujCztery)->Unit(benchmark::kMillisecond);

void BM_Przewiduj(benchmark::State& st) {
    static const ModelPrzetargow m = Naucz(Dane(), {});
    for (auto _ : st) {
        std::vector<double> p = Przewiduj(m, Dane());
        benchmark::DoNotOptimize(p.data());
    }
}
BENCHMARK(BM_Przewiduj)->Unit(benchmark::kMillisecond);

void TabelaUczenia(std::ostream& out, const pomiary::RaportIlorazow::Czasy& wszystkie) {
    const auto bez = wszystkie.find("");
    if (bez == wszystkie.end() || !bez->second.count("BM_PrzejscieCech"))
        return;
    const double przejscie = bez->second.at("BM_PrzejscieCech");
    char wiersz[200];
    std::snprintf(wiersz, sizeof wiersz, "\n%zu tenders x %zu features: one pass over them %.3f ms\n",
                  kPrzetargi, kCechy, przejscie);
    out << wiersz;
    const std::pair<const char*, const char*> wiersze[] = {
        {"BM_Naucz", "one model, every row"},
        {"BM_WalidujJedenWatek", "5-fold cross-validation, 1 thread"},
        {"BM_WalidujCztery", "5-fold cross-validation, 4 threads"},
        {"BM_Przewiduj", "the model applied to every row"},
    };
    for (const auto& [nazwa, opis] : wiersze)
        if (bez->second.count(nazwa)) {
            const double t = bez->second.at(nazwa);
            std::snprintf(wiersz, sizeof wiersz, "%-36s %9.3f s  = %8.0f passes\n", opis, t / 1e3,
                          t / przejscie);
            out << wiersz;
        }
}

} // namespace

int main(int argc, char** argv) {
    pomiary::RaportIlorazow raport("", TabelaUczenia);
    return pomiary::Uruchom(argc, argv, raport);
}
