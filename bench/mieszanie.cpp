// How fast the curveball chain forgets: the integrated autocorrelation time of the C-score and of the
// pairs sharing no area along the chain, in trades and in trades per active bidder, on the sample files
// and on generated markets; and how many trades a chain started at a planted split needs before its
// C-score first reaches the chain's long-run mean. The analysis's default burn-in and thinning come from
// this table.
//
//   build-bench/bin/mieszanie docs/przyklady/*_dlugi.* [--kroki-na-oferenta 4000]

#include "analysis/model_staly.hpp"
#include "import/wczytywanie.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace zmowy;
using Tablica = std::vector<std::vector<std::uint32_t>>;

/// F bidders over A areas with weights w_a; bidder i takes k_i areas drawn without replacement with
/// probability proportional to the weights (groups > 1: each group keeps to its own share of the areas).
Tablica Rynek(std::uint32_t grupy, std::uint32_t na_grupe, std::uint32_t A, std::uint32_t kmin,
              std::uint32_t kmax, double nachylenie, std::uint32_t ziarno) {
    std::mt19937_64 g(ziarno);
    Tablica t;
    const std::uint32_t na_obszar = A / grupy;
    for (std::uint32_t gr = 0; gr < grupy; ++gr)
        for (std::uint32_t f = 0; f < na_grupe; ++f) {
            std::vector<double> w(na_obszar);
            for (std::uint32_t a = 0; a < na_obszar; ++a)
                w[a] = 1.0 / std::pow(1.0 + a, nachylenie);
            const auto k = kmin + static_cast<std::uint32_t>(g() % (kmax - kmin + 1));
            std::vector<std::uint32_t> wiersz;
            for (std::uint32_t j = 0; j < k && j < na_obszar; ++j) {
                std::discrete_distribution<std::uint32_t> d(w.begin(), w.end());
                const std::uint32_t a = d(g);
                w[a] = 0;
                wiersz.push_back(gr * na_obszar + a);
            }
            std::sort(wiersz.begin(), wiersz.end());
            t.push_back(wiersz);
        }
    return t;
}

void Zmierz(const std::string& nazwa, const Tablica& t, std::int64_t na_oferenta) {
    LancuchWymian l(t, 7);
    const auto F = static_cast<std::int64_t>(l.Aktywni());
    if (F < 2) {
        std::printf("%-28s no bidders that trade\n", nazwa.c_str());
        return;
    }
    const double pary = static_cast<double>(t.size()) * static_cast<double>(t.size() - 1) / 2;
    // From the observed table: the trades until the C-score first reaches the long-run mean, which is
    // measured on the second half of the run.
    const std::int64_t kroki = na_oferenta * F;
    std::vector<double> c, z;
    c.reserve(static_cast<std::size_t>(kroki));
    z.reserve(static_cast<std::size_t>(kroki));
    for (std::int64_t s = 0; s < kroki; ++s) {
        l.Krok();
        c.push_back(static_cast<double>(l.SumaCScore()) / pary);
        z.push_back(static_cast<double>(l.Rozlaczne()));
    }
    const std::size_t pol = c.size() / 2;
    const std::vector<double> c2(c.begin() + static_cast<std::ptrdiff_t>(pol), c.end());
    const std::vector<double> z2(z.begin() + static_cast<std::ptrdiff_t>(pol), z.end());
    const double srednia = std::accumulate(c2.begin(), c2.end(), 0.0) / static_cast<double>(c2.size());
    const double start = static_cast<double>(LiczStatystykiPar(t).SumaCScore) / pary;
    std::int64_t dojscie = 0;
    while (dojscie < static_cast<std::int64_t>(c.size()) &&
           (start > srednia ? c[static_cast<std::size_t>(dojscie)] > srednia
                            : c[static_cast<std::size_t>(dojscie)] < srednia))
        ++dojscie;
    const double tc = CzasAutokorelacji(c2), tz = CzasAutokorelacji(z2);
    const auto Fd = static_cast<double>(F);
    std::printf("%-28s %5lld %9.1f %7.2f %9.1f %7.2f %9lld %7.2f\n", nazwa.c_str(), static_cast<long long>(F),
                tc, tc / Fd, tz, tz / Fd, static_cast<long long>(dojscie), static_cast<double>(dojscie) / Fd);
}

} // namespace

int main(int argc, char** argv) {
    std::int64_t na_oferenta = 4000;
    std::vector<std::string> pliki;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--kroki-na-oferenta") == 0 && i + 1 < argc)
            na_oferenta = std::atoll(argv[++i]);
        else
            pliki.emplace_back(argv[i]);
    }
    std::printf("%-28s %5s %9s %7s %9s %7s %9s %7s\n", "table", "F'", "tau_C", "/F'", "tau_Z", "/F'", "reach",
                "/F'");
    for (const auto& p : pliki) {
        const TabelaOfert t = WczytajPlik(p);
        Zmierz(p.substr(p.find_last_of('/') + 1), t.ObszaryOferenta, na_oferenta);
    }
    Zmierz("random 50 x 100, k 5-15", Rynek(1, 50, 100, 5, 15, 0.0, 1), na_oferenta);
    Zmierz("pull 50 x 100, k 5-15", Rynek(1, 50, 100, 5, 15, 1.0, 2), na_oferenta);
    Zmierz("split 4x10 x 80, k 4-12", Rynek(4, 10, 80, 4, 12, 0.5, 3), na_oferenta);
    Zmierz("random 200 x 400, k 3-20", Rynek(1, 200, 400, 3, 20, 0.0, 4), na_oferenta / 4);
    Zmierz("pull 200 x 400, k 3-20", Rynek(1, 200, 400, 3, 20, 1.0, 5), na_oferenta / 4);
    Zmierz("dense 30 x 40, k 15-30", Rynek(1, 30, 40, 15, 30, 0.3, 6), na_oferenta);
    Zmierz("sparse 300 x 3000, k 2-6", Rynek(1, 300, 3000, 2, 6, 1.0, 7), na_oferenta / 8);
    return 0;
}
