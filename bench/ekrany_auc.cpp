// Not a benchmark: the suspicion score's ROC AUC on the shared files of real cartels (../shared/dane)
// beside the AUC of -CV alone, on the tenders with at least 4 bids (the publishers' table) and on all with
// a score. Prints a Markdown table for the README.

#include "analysis/ekrany_cenowe.hpp"
#include "dane_przetargow.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

/// The Mann-Whitney AUC: the chance that a rigged tender scores above a competitive one, ties half.
double Auc(const std::vector<double>& wynik, const std::vector<int>& etykieta) {
    std::vector<std::size_t> k(wynik.size());
    for (std::size_t i = 0; i < k.size(); ++i)
        k[i] = i;
    std::sort(k.begin(), k.end(), [&](std::size_t a, std::size_t b) { return wynik[a] < wynik[b]; });
    double suma_rang = 0;
    std::size_t pozytywne = 0;
    for (std::size_t i = 0; i < k.size();) {
        std::size_t j = i;
        while (j < k.size() && wynik[k[j]] == wynik[k[i]])
            ++j;
        const double ranga = (static_cast<double>(i + j) + 1) / 2;
        for (std::size_t t = i; t < j; ++t)
            if (etykieta[k[t]]) {
                suma_rang += ranga;
                ++pozytywne;
            }
        i = j;
    }
    const double p = static_cast<double>(pozytywne), n = static_cast<double>(k.size() - pozytywne);
    return (suma_rang - p * (p + 1) / 2) / (p * n);
}

} // namespace

int main() {
    using namespace zmowy;
    const auto folder = testy::FolderDanych();
    if (folder.empty()) {
        std::fprintf(stderr, "brak folderu danych\n");
        return 1;
    }
    std::printf(
        "| file | min bids | tenders | rigged | AUC of score | AUC of -CV |\n|---|---|---|---|---|---|\n");
    for (std::uint32_t f = 0; f < testy::PlikiDanych().size(); ++f) {
        const auto dane =
            testy::CzytajPlikPrzetargow(folder / testy::PlikiDanych()[f], f, {"Collusive_competitor"});
        const auto e = LiczEkranyPrzetargow(dane.Przetargi);
        for (const std::size_t minimum : {4u, 2u}) {
            std::vector<double> wynik, cv;
            std::vector<int> etykieta;
            for (std::size_t i = 0; i < e.size(); ++i) {
                if (e[i].Oferty < minimum || !e[i].Wynik)
                    continue;
                wynik.push_back(*e[i].Wynik);
                cv.push_back(-*e[i].Wartosc(Ekran::CV));
                etykieta.push_back(dane.Kolumny[i].at("Collusive_competitor") == 1);
            }
            std::vector<double> ekrany_auc(kLiczbaEkranow);
            for (int k = 0; k < kLiczbaEkranow; ++k) {
                std::vector<double> v;
                std::vector<int> et;
                for (std::size_t i = 0; i < e.size(); ++i)
                    if (e[i].Oferty >= minimum && e[i].Wynik && e[i].Wartosci[k]) {
                        v.push_back(*e[i].Wartosci[k]);
                        et.push_back(dane.Kolumny[i].at("Collusive_competitor") == 1);
                    }
                ekrany_auc[static_cast<std::size_t>(k)] = v.empty() ? NAN : Auc(v, et);
            }
            std::fprintf(stderr, "%s >=%zu:", testy::PlikiDanych()[f].c_str(), minimum);
            for (int k = 0; k < kLiczbaEkranow; ++k)
                std::fprintf(stderr, " %s %.3f", NazwaEkranu(static_cast<Ekran>(k)),
                             ekrany_auc[static_cast<std::size_t>(k)]);
            std::fprintf(stderr, "\n");
            std::printf("| %s | %zu | %zu | %d | %.3f | %.3f |\n", testy::PlikiDanych()[f].c_str(), minimum,
                        wynik.size(), static_cast<int>(std::count(etykieta.begin(), etykieta.end(), 1)),
                        Auc(wynik, etykieta), Auc(cv, etykieta));
        }
    }
    return 0;
}
