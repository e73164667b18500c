#pragma once
// What every benchmark program of the project prints: the library's own report, then a table of ratios
// of benchmarks measured in the same run.

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zmowy::pomiary {

/// Passes every run on to the library's own reporter and keeps one value per arguments and benchmark:
/// the median of repeated runs, or the one run. At the end `tabela` prints from what was kept.
class RaportIlorazow : public benchmark::BenchmarkReporter {
public:
    static constexpr const char* kCzasProcesora = "(cpu)";
    /// arguments ("" for none) -> benchmark -> value
    using Czasy = std::map<std::string, std::map<std::string, double>>;
    using Tabela = std::function<void(std::ostream&, const Czasy&)>;

    /// `licznik`: the counter kept, in units of 10^-9 (as ns of a per-second counter); "" keeps the
    /// run's adjusted real time instead, kCzasProcesora its CPU time (of all its threads).
    RaportIlorazow(std::string licznik, Tabela tabela)
        : wlasciwy_(benchmark::CreateDefaultDisplayReporter()), licznik_(std::move(licznik)),
          tabela_(std::move(tabela)) {}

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
            if (!(mediana || pojedynczy) || p.error_occurred)
                continue;
            auto& miejsce = czasy_[p.run_name.args][p.run_name.function_name];
            if (licznik_.empty()) {
                miejsce = p.GetAdjustedRealTime();
            } else if (licznik_ == kCzasProcesora) {
                miejsce = p.GetAdjustedCPUTime();
            } else if (const auto c = p.counters.find(licznik_); c != p.counters.end()) {
                miejsce = c->second.value * 1e9;
            }
        }
    }

    void Finalize() override {
        wlasciwy_->Finalize();
        tabela_(GetErrorStream(), czasy_);
    }

private:
    benchmark::BenchmarkReporter* wlasciwy_; // the library's own, which it keeps
    std::string licznik_;
    Tabela tabela_;
    Czasy czasy_;
};

/// The whole of a benchmark program's main: the library's arguments, the runs through `raport`.
inline int Uruchom(int argc, char** argv, RaportIlorazow& raport) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&raport);
    benchmark::Shutdown();
    return 0;
}

} // namespace zmowy::pomiary
