// Reading a bids table of N bids (the benchmark's argument: 10^7 for the figure, 10^6 for a quick run)
// with 8 columns as a Polish export writes them (procedure number, bidder's name and NIP, amount with a
// decimal comma and thousands spaces, TAK/NIE, dd.mm.yyyy, buyer, voivodeship), against one plain pass
// over the same bytes that only counts separators and line ends: the floor any reader must pay. The
// read's memory is measured too: the resident set it adds while the table is held and its peak, each
// over the file's size. At the end the ratios.

#include "import/wczytywanie.hpp"

#include "bench/raport.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr const char* kWojewodztwa[] = {
    "dolnośląskie",   "kujawsko-pomorskie",  "lubelskie",     "lubuskie",
    "łódzkie",        "małopolskie",         "mazowieckie",   "opolskie",
    "podkarpackie",   "podlaskie",           "pomorskie",     "śląskie",
    "świętokrzyskie", "warmińsko-mazurskie", "wielkopolskie", "zachodniopomorskie"};

/// The generated file of `n` bids, made once per size.
const std::string& Plik(std::size_t n) {
    static std::map<std::size_t, std::string> pliki;
    if (const auto it = pliki.find(n); it != pliki.end())
        return it->second;
    auto& plik = pliki[n];
    std::mt19937 g(20261217u);
    std::uniform_int_distribution<int> firma(0, 49'999), zamawiajacy(0, 2'999), woj(0, 15), oferty(2, 8),
        dzien(1, 28), miesiac(1, 12), rok(2015, 2025);
    std::uniform_int_distribution<long> zlote(10'000, 99'999'999), grosze(0, 99);
    plik =
        "Numer postępowania;Wykonawca;NIP;Cena oferty;Wybrana;Data otwarcia ofert;Zamawiający;Województwo\n";
    plik.reserve(n * 90);
    std::size_t przetarg = 0;
    char bufor[256];
    while (n > 0) {
        const auto ile = std::min<std::size_t>(n, static_cast<std::size_t>(oferty(g)));
        ++przetarg;
        const int z = zamawiajacy(g), w = woj(g);
        const int d = dzien(g), m = miesiac(g), r = rok(g);
        for (std::size_t i = 0; i < ile; ++i) {
            const int f = firma(g);
            const long zl = zlote(g);
            // 12 345 678,90: the thousands set apart by spaces.
            char kwota[32];
            if (zl >= 1'000'000)
                std::snprintf(kwota, sizeof kwota, "%ld %03ld %03ld,%02ld", zl / 1'000'000, zl / 1000 % 1000,
                              zl % 1000, grosze(g));
            else
                std::snprintf(kwota, sizeof kwota, "%ld %03ld,%02ld", zl / 1000, zl % 1000, grosze(g));
            const int len = std::snprintf(
                bufor, sizeof bufor, "ZP/%zu;Firma %d sp. z o.o.;%010d;%s zł;%s;%02d.%02d.%d;Gmina %d;%s\n",
                przetarg, f, 500'000'000 + f, kwota, i == 0 ? "TAK" : "NIE", d, m, r, z, kWojewodztwa[w]);
            plik.append(bufor, static_cast<std::size_t>(len));
        }
        n -= ile;
    }
    return plik;
}

std::size_t RezydentneBajty() {
    std::ifstream statm("/proc/self/statm");
    std::size_t strony = 0, rezydentne = 0;
    statm >> strony >> rezydentne;
    return rezydentne * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::size_t SzczytBajtow() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<std::size_t>(u.ru_maxrss) * 1024;
}

void BM_Separatory(benchmark::State& st) {
    const auto& plik = Plik(static_cast<std::size_t>(st.range(0)));
    for (auto _ : st) {
        std::size_t n = 0;
        for (const char c : plik)
            n += (c == ';') + (c == '\n');
        benchmark::DoNotOptimize(n);
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * plik.size()));
}
BENCHMARK(BM_Separatory)->Arg(10'000'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_WczytajTabele(benchmark::State& st) {
    const auto n = static_cast<std::size_t>(st.range(0));
    const auto& plik = Plik(n);
    double przyrost = 0, szczyt = 0;
    for (auto _ : st) {
        const auto przed = RezydentneBajty(), szczyt_przed = SzczytBajtow();
        auto t = zmowy::WczytajPrzetargi(plik, "bench.csv");
        if (t.Oferty.size() != n || t.SeparatorDziesietny != ',')
            st.SkipWithError("wrong bids");
        przyrost = static_cast<double>(RezydentneBajty() - przed) / static_cast<double>(plik.size());
        // The high-water mark only grows: what it gained above the one before, plus the file held.
        szczyt = static_cast<double>(std::max(SzczytBajtow(), szczyt_przed) - szczyt_przed + plik.size()) /
                 static_cast<double>(plik.size());
        benchmark::DoNotOptimize(t);
    }
    st.counters["tabela_na_bajt_pliku"] = przyrost;
    st.counters["szczyt_na_bajt_pliku"] = szczyt;
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * plik.size()));
}
BENCHMARK(BM_WczytajTabele)->Arg(10'000'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(2);

void TabelaWynikow(std::ostream& out, const zmowy::pomiary::RaportIlorazow::Czasy& wszystkie) {
    for (const auto& [argumenty, czasy] : wszystkie) {
        if (!czasy.count("BM_WczytajTabele") || !czasy.count("BM_Separatory"))
            continue;
        const double wczytanie = czasy.at("BM_WczytajTabele"), skan = czasy.at("BM_Separatory");
        char wiersz[200];
        std::snprintf(wiersz, sizeof wiersz,
                      "%s bids, %.0f MB: read %.0f ms, separator pass %.0f ms, read / pass = %.1f\n",
                      argumenty.c_str(), static_cast<double>(Plik(std::stoul(argumenty)).size()) / 1e6,
                      wczytanie, skan, wczytanie / skan);
        out << wiersz;
    }
}

} // namespace

int main(int argc, char** argv) {
    zmowy::pomiary::RaportIlorazow raport("", TabelaWynikow);
    return zmowy::pomiary::Uruchom(argc, argv, raport);
}
