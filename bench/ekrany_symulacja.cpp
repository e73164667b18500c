// Not a benchmark: the suspicion score on generated markets, where it is known which tenders are rigged,
// beside -CV alone. A design check that uses no real cartel: competitive tenders whose bids are the
// firms' costs (each firm's cost of the job spread some 8 % about the job's, lognormal) with a markup,
// and rigged ones of two kinds: cover bids clustered just above the designated winner (0.5-4 % above it),
// or cover bids set far above it (10-60 %, raising the spread). Each market mixes them in a given share,
// a minority or a majority of the tenders rigged. Prints a Markdown table of ROC AUCs.

#include "analysis/auc.hpp"
#include "analysis/ekrany_cenowe.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

enum class Rodzaj { Skupione, Rozrzucone, Oba };

struct Rynek {
    std::vector<zmowy::PrzetargCenowy> przetargi;
    std::vector<std::uint8_t> etykiety;
};

Rynek Generuj(std::uint32_t ziarno, double udzial, Rodzaj rodzaj, double rozrzut_kosztow, std::size_t ile) {
    std::mt19937_64 g(ziarno);
    std::uniform_int_distribution<int> liczba(3, 10);
    std::lognormal_distribution<double> skala(std::log(1e5), 1.0);
    std::normal_distribution<double> koszt(0.0, rozrzut_kosztow);
    std::uniform_real_distribution<double> marza(0.02, 0.10), u(0, 1);
    Rynek r;
    for (std::size_t t = 0; t < ile; ++t) {
        zmowy::PrzetargCenowy p;
        p.Przetarg = std::to_string(t);
        p.Data = static_cast<double>(t);
        const int n = liczba(g);
        const double s = skala(g);
        const bool zmowa = u(g) < udzial;
        std::vector<double> b;
        for (int i = 0; i < n; ++i)
            b.push_back(s * std::exp(koszt(g)) * (1 + marza(g)));
        if (zmowa) {
            // The designated winner bids its own price plus a cartel's rent; the others cover it.
            const double w = *std::min_element(b.begin(), b.end()) * (1 + 0.1 * u(g));
            const bool skupione = rodzaj == Rodzaj::Skupione || (rodzaj == Rodzaj::Oba && u(g) < 0.5);
            b[0] = w;
            for (int i = 1; i < n; ++i)
                b[static_cast<std::size_t>(i)] =
                    w * (1 + (skupione ? 0.005 + 0.035 * u(g) : 0.10 + 0.50 * u(g)));
        }
        for (const double k : b)
            p.Kwoty.emplace_back(std::round(k));
        r.przetargi.push_back(std::move(p));
        r.etykiety.push_back(zmowa ? 1 : 0);
    }
    return r;
}

} // namespace

int main() {
    using namespace zmowy;
    std::printf("| rigging | share rigged | cost spread | score | -CV |\n|---|---|---|---|---|\n");
    double suma_wyniku = 0, suma_cv = 0;
    int ile = 0;
    for (const Rodzaj rodzaj : {Rodzaj::Skupione, Rodzaj::Rozrzucone, Rodzaj::Oba})
        for (const double udzial : {0.2, 0.5, 0.8})
            for (const double rozrzut : {0.04, 0.08, 0.15}) {
                const Rynek r =
                    Generuj(20261217u + static_cast<std::uint32_t>(ile), udzial, rodzaj, rozrzut, 600);
                const auto e = LiczEkranyPrzetargow(r.przetargi);
                std::vector<double> wynik, cv;
                std::vector<std::uint8_t> et;
                for (std::size_t i = 0; i < e.size(); ++i) {
                    if (!e[i].Wynik)
                        continue;
                    wynik.push_back(*e[i].Wynik);
                    cv.push_back(-*e[i].Wartosc(Ekran::CV));
                    et.push_back(r.etykiety[i]);
                }
                const double a = LiczAuc(wynik, et), c = LiczAuc(cv, et);
                suma_wyniku += a;
                suma_cv += c;
                ++ile;
                std::printf("| %s | %.0f %% | %.0f %% | %.3f | %.3f |\n",
                            rodzaj == Rodzaj::Skupione     ? "covers clustered"
                            : rodzaj == Rodzaj::Rozrzucone ? "covers far above"
                                                           : "both, half each",
                            100 * udzial, 100 * rozrzut, a, c);
            }
    std::printf("| mean | | | %.3f | %.3f |\n", suma_wyniku / ile, suma_cv / ile);
    return 0;
}
