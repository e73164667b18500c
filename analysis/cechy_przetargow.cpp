#include "analysis/cechy_przetargow.hpp"

#include "analysis/auc.hpp"

#include <algorithm>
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
    return x ? static_cast<float>(*x) : kBrak;
}

/// Column indices, fixed by NazwyCechPrzetargow's order.
constexpr std::size_t kOferty = 0;
constexpr std::size_t kPierwszyEkran = 1;
constexpr std::size_t kZwyciezcaDoSzacunku = kPierwszyEkran + kLiczbaEkranow;
constexpr std::size_t kNajnizszaWygrala = kZwyciezcaDoSzacunku + 1;
constexpr std::size_t kWynik = kNajnizszaWygrala + 1;
constexpr std::size_t kPierwszyPodzbior = kWynik + 1;
constexpr std::size_t kPierwszaPozycja = kPierwszyPodzbior + 2 * kLiczbaEkranow * 4;
constexpr std::size_t kPozycjaOfert = kPierwszaPozycja + kLiczbaEkranow;
constexpr std::size_t kFirmyPrzetargi = kPozycjaOfert + 1;
constexpr std::size_t kZwyciezcaUdzial = kFirmyPrzetargi + 1;
constexpr std::size_t kParySpotkania = kZwyciezcaUdzial + 1;
constexpr std::size_t kLiczbaCech = kParySpotkania + 1;

/// Column `cel` of the rows `wiersze`: the position of column `zrodlo` among those rows where it is defined.
void LiczPozycje(CechyPrzetargow& c, const std::vector<std::size_t>& wiersze, std::size_t zrodlo,
                 std::size_t cel) {
    std::vector<std::size_t> zdefiniowane;
    std::vector<double> wartosci;
    for (std::size_t i : wiersze)
        if (!std::isnan(c.Wartosc(i, zrodlo))) {
            zdefiniowane.push_back(i);
            wartosci.push_back(c.Wartosc(i, zrodlo));
        }
    const std::vector<double> rangi = LiczRangiSrednie(wartosci);
    const double n = static_cast<double>(wartosci.size());
    for (std::size_t t = 0; t < zdefiniowane.size(); ++t)
        c.Wartosci[zdefiniowane[t] * kLiczbaCech + cel] = static_cast<float>((rangi[t] - 0.5) / n);
}

/// The firm histories of the rows `wiersze` (one file).
void LiczHistorieFirm(CechyPrzetargow& c, const std::vector<PrzetargCenowy>& przetargi,
                      const std::vector<EkranyPrzetargu>& ekrany, const std::vector<std::size_t>& wiersze) {
    std::map<std::string, std::pair<std::size_t, std::size_t>> firmy; // name -> (tenders, wins)
    std::map<std::pair<std::string, std::string>, std::size_t> pary;  // the tenders both bid in
    std::vector<std::vector<std::string>> oferenci(przetargi.size());
    for (std::size_t i : wiersze) {
        std::set<std::string> jedni;
        for (const std::string& o : przetargi[i].Oferenci)
            if (!o.empty())
                jedni.insert(o);
        oferenci[i].assign(jedni.begin(), jedni.end());
        for (const std::string& o : oferenci[i])
            ++firmy[o].first;
        if (ekrany[i].Zwyciezca)
            ++firmy[*ekrany[i].Zwyciezca].second;
        for (std::size_t a = 0; a < oferenci[i].size(); ++a)
            for (std::size_t b = a + 1; b < oferenci[i].size(); ++b)
                ++pary[{oferenci[i][a], oferenci[i][b]}];
    }
    for (std::size_t i : wiersze) {
        const auto& o = oferenci[i];
        if (o.empty())
            continue;
        double suma = 0;
        for (const std::string& f : o)
            suma += static_cast<double>(firmy[f].first - 1);
        c.Wartosci[i * kLiczbaCech + kFirmyPrzetargi] =
            static_cast<float>(suma / static_cast<double>(o.size()));
        if (ekrany[i].Zwyciezca) {
            const auto [przetargiZwyciezcy, wygrane] = firmy[*ekrany[i].Zwyciezca];
            if (przetargiZwyciezcy > 1)
                c.Wartosci[i * kLiczbaCech + kZwyciezcaUdzial] = static_cast<float>(
                    static_cast<double>(wygrane - 1) / static_cast<double>(przetargiZwyciezcy - 1));
        }
        if (o.size() >= 2) {
            double spotkania = 0;
            for (std::size_t a = 0; a < o.size(); ++a)
                for (std::size_t b = a + 1; b < o.size(); ++b)
                    spotkania += static_cast<double>(pary[{o[a], o[b]}] - 1);
            const double liczbaPar = static_cast<double>(o.size() * (o.size() - 1) / 2);
            c.Wartosci[i * kLiczbaCech + kParySpotkania] = static_cast<float>(spotkania / liczbaPar);
        }
    }
}

} // namespace

std::vector<std::string> NazwyCechPrzetargow() {
    std::vector<std::string> n = {"bids"};
    for (int e = 0; e < kLiczbaEkranow; ++e)
        n.push_back(NazwaEkranu(static_cast<Ekran>(e)));
    n.insert(n.end(), {"winner_over_estimate", "lowest_won", "score"});
    for (const char* rozmiar : {"3", "4"})
        for (int e = 0; e < kLiczbaEkranow; ++e)
            for (const char* p : kPodsumowania)
                n.push_back(std::string(NazwaEkranu(static_cast<Ekran>(e))) + "_" + rozmiar + "_" + p);
    for (int e = 0; e < kLiczbaEkranow; ++e)
        n.push_back(std::string(NazwaEkranu(static_cast<Ekran>(e))) + "_in_file");
    n.insert(n.end(), {"bids_in_file", "bidders_tenders_mean", "winner_win_share", "pair_meetings_mean"});
    return n;
}

CechyPrzetargow LiczCechyPrzetargow(const std::vector<PrzetargCenowy>& przetargi,
                                    const std::vector<EkranyPrzetargu>& ekrany) {
    if (przetargi.size() != ekrany.size())
        throw std::invalid_argument("LiczCechyPrzetargow: przetargów " + std::to_string(przetargi.size()) +
                                    ", ekranów " + std::to_string(ekrany.size()));
    CechyPrzetargow c;
    c.Nazwy = NazwyCechPrzetargow();
    c.Wartosci.assign(przetargi.size() * kLiczbaCech, kBrak);
    std::map<std::uint32_t, std::vector<std::size_t>> pliki;
    for (std::size_t i = 0; i < ekrany.size(); ++i) {
        const EkranyPrzetargu& e = ekrany[i];
        float* w = &c.Wartosci[i * kLiczbaCech];
        w[kOferty] = static_cast<float>(e.Oferty);
        for (int k = 0; k < kLiczbaEkranow; ++k)
            w[kPierwszyEkran + static_cast<std::size_t>(k)] = Wartosc(e.Wartosci[k]);
        w[kZwyciezcaDoSzacunku] = Wartosc(e.ZwyciezcaDoSzacunku);
        if (e.NajnizszaWygrala)
            w[kNajnizszaWygrala] = *e.NajnizszaWygrala ? 1.0f : 0.0f;
        w[kWynik] = Wartosc(e.Wynik);
        std::size_t j = kPierwszyPodzbior;
        for (const EkranyPodzbiorow* p : {&e.Podzbiory3, &e.Podzbiory4})
            for (int k = 0; k < kLiczbaEkranow; ++k) {
                const PodsumowaniePodzbiorow& s = p->Ekrany[k];
                for (const auto* x : {&s.Srednia, &s.Mediana, &s.Minimum, &s.Maksimum})
                    w[j++] = Wartosc(*x);
            }
        // Infinite values (a screen over a zero denominator that slipped through) are missing here.
        for (std::size_t t = 0; t < kLiczbaCech; ++t)
            if (std::isinf(w[t]))
                w[t] = kBrak;
        c.Grupy.push_back(e.Plik);
        pliki[e.Plik].push_back(i);
    }
    for (const auto& [plik, wiersze] : pliki) {
        for (std::size_t k = 0; k < static_cast<std::size_t>(kLiczbaEkranow); ++k)
            LiczPozycje(c, wiersze, kPierwszyEkran + k, kPierwszaPozycja + k);
        LiczPozycje(c, wiersze, kOferty, kPozycjaOfert);
        LiczHistorieFirm(c, przetargi, ekrany, wiersze);
    }
    return c;
}

} // namespace zmowy
