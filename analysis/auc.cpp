#include "analysis/auc.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace zmowy {

std::vector<double> LiczRangiSrednie(const std::vector<double>& x) {
    std::vector<std::size_t> kolejnosc(x.size());
    std::iota(kolejnosc.begin(), kolejnosc.end(), std::size_t{0});
    std::sort(kolejnosc.begin(), kolejnosc.end(), [&](std::size_t a, std::size_t b) { return x[a] < x[b]; });
    std::vector<double> rangi(x.size());
    for (std::size_t i = 0; i < kolejnosc.size();) {
        std::size_t j = i + 1;
        while (j < kolejnosc.size() && x[kolejnosc[j]] == x[kolejnosc[i]])
            ++j;
        // Positions i..j-1 (ranks i+1..j) hold equal values: each gets their mean.
        const double srednia = (static_cast<double>(i + 1) + static_cast<double>(j)) / 2;
        for (std::size_t t = i; t < j; ++t)
            rangi[kolejnosc[t]] = srednia;
        i = j;
    }
    return rangi;
}

namespace {

/// The scores of the positives and of the negatives, NaN scores left out.
void RozdzielKlasy(const std::vector<double>& wyniki, const std::vector<std::uint8_t>& etykiety,
                   std::vector<double>& dodatnie, std::vector<double>& ujemne) {
    if (wyniki.size() != etykiety.size())
        throw std::invalid_argument("LiczAuc: " + std::to_string(wyniki.size()) + " wyników, ale " +
                                    std::to_string(etykiety.size()) + " etykiet");
    for (std::size_t i = 0; i < wyniki.size(); ++i) {
        if (etykiety[i] > 1)
            throw std::invalid_argument("LiczAuc: etykieta w wierszu " + std::to_string(i + 1) +
                                        " nie jest 0 ani 1");
        if (std::isnan(wyniki[i]))
            continue;
        (etykiety[i] ? dodatnie : ujemne).push_back(wyniki[i]);
    }
}

/// Midranks of both classes together, the positives first.
std::vector<double> RangiRazem(const std::vector<double>& dodatnie, const std::vector<double>& ujemne) {
    std::vector<double> razem(dodatnie);
    razem.insert(razem.end(), ujemne.begin(), ujemne.end());
    return LiczRangiSrednie(razem);
}

} // namespace

double LiczAuc(const std::vector<double>& wyniki, const std::vector<std::uint8_t>& etykiety) {
    std::vector<double> dodatnie, ujemne;
    RozdzielKlasy(wyniki, etykiety, dodatnie, ujemne);
    if (dodatnie.empty() || ujemne.empty())
        return std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> rangi = RangiRazem(dodatnie, ujemne);
    // Mann-Whitney: U = (sum of the positives' midranks) - m (m + 1) / 2, AUC = U / (m n).
    const double m = static_cast<double>(dodatnie.size());
    const double n = static_cast<double>(ujemne.size());
    const double suma =
        std::accumulate(rangi.begin(), rangi.begin() + static_cast<std::ptrdiff_t>(dodatnie.size()), 0.0);
    return (suma - m * (m + 1) / 2) / (m * n);
}

WynikAuc LiczAucZPrzedzialem(const std::vector<double>& wyniki, const std::vector<std::uint8_t>& etykiety) {
    std::vector<double> dodatnie, ujemne;
    RozdzielKlasy(wyniki, etykiety, dodatnie, ujemne);
    WynikAuc w;
    w.LiczbaDodatnich = dodatnie.size();
    w.LiczbaUjemnych = ujemne.size();
    if (dodatnie.empty() || ujemne.empty()) {
        w.Auc = w.Dolna = w.Gorna = w.BladStandardowy = std::numeric_limits<double>::quiet_NaN();
        return w;
    }
    const std::size_t mi = dodatnie.size();
    const double m = static_cast<double>(mi);
    const double n = static_cast<double>(ujemne.size());
    const std::vector<double> rangi = RangiRazem(dodatnie, ujemne);
    const std::vector<double> rangiX = LiczRangiSrednie(dodatnie);
    const std::vector<double> rangiY = LiczRangiSrednie(ujemne);
    // Structural components: V10_i, the share of negatives below positive i (ties one half), is
    // (R_i - R^X_i) / n; V01_j, the share of positives above negative j, is 1 - (R_j - R^Y_j) / m.
    std::vector<double> v10(mi), v01(ujemne.size());
    for (std::size_t i = 0; i < mi; ++i)
        v10[i] = (rangi[i] - rangiX[i]) / n;
    for (std::size_t j = 0; j < ujemne.size(); ++j)
        v01[j] = 1 - (rangi[mi + j] - rangiY[j]) / m;
    w.Auc = std::accumulate(v10.begin(), v10.end(), 0.0) / m;
    w.Dolna = 0;
    w.Gorna = 1;
    if (mi < 2 || ujemne.size() < 2)
        return w;
    auto wariancja = [&](const std::vector<double>& v) {
        double s = 0;
        for (double x : v)
            s += (x - w.Auc) * (x - w.Auc);
        return s / static_cast<double>(v.size() - 1);
    };
    w.BladStandardowy = std::sqrt(wariancja(v10) / m + wariancja(v01) / n);
    constexpr double z = 1.959963984540054; // the standard normal's 97.5 % quantile
    w.Dolna = std::max(0.0, w.Auc - z * w.BladStandardowy);
    w.Gorna = std::min(1.0, w.Auc + z * w.BladStandardowy);
    return w;
}

} // namespace zmowy
