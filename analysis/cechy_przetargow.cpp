#include "analysis/cechy_przetargow.hpp"

#include "analysis/auc.hpp"

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

namespace zmowy {

namespace {

constexpr float kBrak = std::numeric_limits<float>::quiet_NaN();
constexpr const char* kPodsumowania[] = {"mean", "median", "min", "max"};

float Wartosc(const std::optional<double>& x) {
    return x && std::isfinite(*x) ? static_cast<float>(*x) : kBrak;
}

/// The features that enter as they are.
constexpr std::size_t kOferty = 0;
constexpr std::size_t kZwyciezcaDoSzacunku = 1;
constexpr std::size_t kNajnizszaWygrala = 2;
constexpr std::size_t kWynik = 3;
constexpr std::size_t kWprost = 4;
/// The market-level values, each entering as its position within the file: the number of bids, the
/// screens, their subset summaries, the three firm histories.
constexpr std::size_t kPoziomy = 1 + kLiczbaEkranow + 2 * kLiczbaEkranow * 4 + 3;

/// The firm histories of the rows `wiersze` (one file), into columns `cel`, `cel + 1`, `cel + 2` of
/// `poziomy` (kPoziomy columns a row).
void LiczHistorieFirm(std::vector<double>& poziomy, std::size_t cel,
                      const std::vector<PrzetargCenowy>& przetargi,
                      const std::vector<EkranyPrzetargu>& ekrany, const std::vector<std::size_t>& wiersze) {
    std::map<std::string, std::pair<std::size_t, std::size_t>> firmy; // name -> (tenders, wins)
    std::map<std::pair<std::string, std::string>, std::size_t> pary;  // the tenders both bid in
    std::map<std::size_t, std::vector<std::string>> oferenci;
    for (std::size_t i : wiersze) {
        std::set<std::string> jedni;
        for (const std::string& o : przetargi[i].Oferenci)
            if (!o.empty())
                jedni.insert(o);
        auto& o = oferenci[i];
        o.assign(jedni.begin(), jedni.end());
        for (const std::string& f : o)
            ++firmy[f].first;
        if (ekrany[i].Zwyciezca)
            ++firmy[*ekrany[i].Zwyciezca].second;
        for (std::size_t a = 0; a < o.size(); ++a)
            for (std::size_t b = a + 1; b < o.size(); ++b)
                ++pary[{o[a], o[b]}];
    }
    for (std::size_t i : wiersze) {
        const auto& o = oferenci[i];
        if (o.empty())
            continue;
        double suma = 0;
        for (const std::string& f : o)
            suma += static_cast<double>(firmy[f].first - 1);
        poziomy[i * kPoziomy + cel] = suma / static_cast<double>(o.size());
        if (ekrany[i].Zwyciezca) {
            const auto [przetargiZwyciezcy, wygrane] = firmy[*ekrany[i].Zwyciezca];
            if (przetargiZwyciezcy > 1)
                poziomy[i * kPoziomy + cel + 1] =
                    static_cast<double>(wygrane - 1) / static_cast<double>(przetargiZwyciezcy - 1);
        }
        if (o.size() >= 2) {
            double spotkania = 0;
            for (std::size_t a = 0; a < o.size(); ++a)
                for (std::size_t b = a + 1; b < o.size(); ++b)
                    spotkania += static_cast<double>(pary[{o[a], o[b]}] - 1);
            poziomy[i * kPoziomy + cel + 2] = spotkania / static_cast<double>(o.size() * (o.size() - 1) / 2);
        }
    }
}

} // namespace

std::vector<std::string> NazwyCechPrzetargow() {
    std::vector<std::string> n = {"bids", "winner_over_estimate", "lowest_won", "score", "bids_in_file"};
    for (int e = 0; e < kLiczbaEkranow; ++e)
        n.push_back(std::string(NazwaEkranu(static_cast<Ekran>(e))) + "_in_file");
    for (const char* rozmiar : {"3", "4"})
        for (int e = 0; e < kLiczbaEkranow; ++e)
            for (const char* p : kPodsumowania)
                n.push_back(std::string(NazwaEkranu(static_cast<Ekran>(e))) + "_" + rozmiar + "_" + p +
                            "_in_file");
    n.insert(n.end(), {"bidders_tenders_in_file", "winner_win_share_in_file", "pair_meetings_in_file"});
    return n;
}

CechyPrzetargow LiczCechyPrzetargow(const std::vector<PrzetargCenowy>& przetargi,
                                    const std::vector<EkranyPrzetargu>& ekrany) {
    if (przetargi.size() != ekrany.size())
        throw std::invalid_argument("LiczCechyPrzetargow: przetargów " + std::to_string(przetargi.size()) +
                                    ", ekranów " + std::to_string(ekrany.size()));
    CechyPrzetargow c;
    c.Nazwy = NazwyCechPrzetargow();
    const std::size_t szerokosc = c.Nazwy.size();
    c.Wartosci.assign(przetargi.size() * szerokosc, kBrak);
    std::vector<double> poziomy(przetargi.size() * kPoziomy, std::numeric_limits<double>::quiet_NaN());
    std::map<std::uint32_t, std::vector<std::size_t>> pliki;
    for (std::size_t i = 0; i < ekrany.size(); ++i) {
        const EkranyPrzetargu& e = ekrany[i];
        float* w = &c.Wartosci[i * szerokosc];
        w[kOferty] = static_cast<float>(e.Oferty);
        w[kZwyciezcaDoSzacunku] = Wartosc(e.ZwyciezcaDoSzacunku);
        if (e.NajnizszaWygrala)
            w[kNajnizszaWygrala] = *e.NajnizszaWygrala ? 1.0f : 0.0f;
        w[kWynik] = Wartosc(e.Wynik);
        double* p = &poziomy[i * kPoziomy];
        std::size_t j = 0;
        p[j++] = static_cast<double>(e.Oferty);
        for (int k = 0; k < kLiczbaEkranow; ++k)
            p[j++] = Wartosc(e.Wartosci[k]);
        for (const EkranyPodzbiorow* podzbiory : {&e.Podzbiory3, &e.Podzbiory4})
            for (int k = 0; k < kLiczbaEkranow; ++k) {
                const PodsumowaniePodzbiorow& s = podzbiory->Ekrany[k];
                for (const auto* x : {&s.Srednia, &s.Mediana, &s.Minimum, &s.Maksimum})
                    p[j++] = Wartosc(*x);
            }
        c.Grupy.push_back(e.Plik);
        pliki[e.Plik].push_back(i);
    }
    for (const auto& [plik, wiersze] : pliki) {
        LiczHistorieFirm(poziomy, kPoziomy - 3, przetargi, ekrany, wiersze);
        for (std::size_t k = 0; k < kPoziomy; ++k) {
            std::vector<std::size_t> zdefiniowane;
            std::vector<double> wartosci;
            for (std::size_t i : wiersze)
                if (!std::isnan(poziomy[i * kPoziomy + k])) {
                    zdefiniowane.push_back(i);
                    wartosci.push_back(poziomy[i * kPoziomy + k]);
                }
            const std::vector<double> rangi = LiczRangiSrednie(wartosci);
            const double n = static_cast<double>(wartosci.size());
            for (std::size_t t = 0; t < zdefiniowane.size(); ++t)
                c.Wartosci[zdefiniowane[t] * szerokosc + kWprost + k] =
                    static_cast<float>((rangi[t] - 0.5) / n);
        }
    }
    return c;
}

} // namespace zmowy
