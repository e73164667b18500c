#include "analysis/json_ekranow.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <sstream>

namespace zmowy {

namespace {

using nlohmann::json;

json Wartosc(const std::optional<double>& v) {
    return v ? json(*v) : json(nullptr);
}

json Podzbiory(const EkranyPodzbiorow& p) {
    json j = {{"count", p.Liczba}, {"all", p.Wszystkie}, {"sampled", p.Probka}};
    for (int e = 0; e < kLiczbaEkranow; ++e) {
        const auto& s = p.Ekrany[e];
        j[NazwaEkranu(static_cast<Ekran>(e))] = {{"mean", Wartosc(s.Srednia)},
                                                 {"median", Wartosc(s.Mediana)},
                                                 {"min", Wartosc(s.Minimum)},
                                                 {"max", Wartosc(s.Maksimum)}};
    }
    return j;
}

/// A value for the summary: 4 significant digits with a decimal comma, "–" when absent.
std::string Tekst(const std::optional<double>& v) {
    if (!v)
        return "–";
    char t[32];
    std::snprintf(t, sizeof t, "%.4g", *v);
    std::string s = t;
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

} // namespace

json JsonEkranowPrzetargu(const EkranyPrzetargu& e) {
    json j;
    j["tender"] = e.Przetarg;
    j["file"] = e.Plik;
    j["bids"] = e.Oferty;
    j["winner"] = e.Zwyciezca ? json(*e.Zwyciezca) : json(nullptr);
    for (int k = 0; k < kLiczbaEkranow; ++k)
        j[NazwaEkranu(static_cast<Ekran>(k))] = Wartosc(e.Wartosci[k]);
    j["winner_over_estimate"] = Wartosc(e.ZwyciezcaDoSzacunku);
    j["lowest_won"] = e.NajnizszaWygrala ? json(*e.NajnizszaWygrala) : json(nullptr);
    j["score"] = Wartosc(e.Wynik);
    j["reasons"] = e.Powody;
    j["no_screens"] = e.BrakEkranow.empty() ? json(nullptr) : json(e.BrakEkranow);
    j["subsets"] = {{"3", Podzbiory(e.Podzbiory3)}, {"4", Podzbiory(e.Podzbiory4)}};
    return j;
}

std::vector<std::size_t> KolejnoscPodejrzen(const std::vector<EkranyPrzetargu>& ekrany) {
    std::vector<std::size_t> k;
    for (std::size_t i = 0; i < ekrany.size(); ++i)
        if (ekrany[i].Wynik)
            k.push_back(i);
    std::stable_sort(k.begin(), k.end(),
                     [&](std::size_t a, std::size_t b) { return *ekrany[a].Wynik > *ekrany[b].Wynik; });
    return k;
}

std::string TekstEkranow(const std::vector<EkranyPrzetargu>& ekrany, std::size_t ile) {
    std::ostringstream o;
    std::map<std::string, std::size_t> bez;
    for (const auto& e : ekrany)
        if (!e.BrakEkranow.empty())
            ++bez[e.BrakEkranow];
    const auto kolejnosc = KolejnoscPodejrzen(ekrany);
    o << "Przetargi: " << ekrany.size() << ", z ekranami cenowymi: " << kolejnosc.size() << ".\n";
    for (const auto& [powod, liczba] : bez)
        o << "Bez ekranów (" << powod << "): " << liczba << ".\n";
    if (kolejnosc.empty())
        return o.str();
    const std::size_t pokazane = std::min(ile, kolejnosc.size());
    o << "\nNajbardziej podejrzane przetargi (" << pokazane << " z " << kolejnosc.size()
      << "; wynik to powód, by się przyjrzeć, nie dowód zmowy):\n";
    for (std::size_t r = 0; r < pokazane; ++r) {
        const auto& e = ekrany[kolejnosc[r]];
        o << r + 1 << ". Przetarg " << e.Przetarg << ": wynik " << Tekst(e.Wynik) << ", ofert " << e.Oferty;
        if (e.Zwyciezca)
            o << ", zwycięzca " << *e.Zwyciezca;
        o << "\n   CV " << Tekst(e.Wartosc(Ekran::CV)) << ", SPD " << Tekst(e.Wartosc(Ekran::SPD))
          << ", DIFFP " << Tekst(e.Wartosc(Ekran::DIFFP)) << ", RD " << Tekst(e.Wartosc(Ekran::RD))
          << ", SKEW " << Tekst(e.Wartosc(Ekran::SKEW)) << ", KURT " << Tekst(e.Wartosc(Ekran::KURT))
          << ", KS " << Tekst(e.Wartosc(Ekran::KS)) << "\n";
        if (e.Powody.empty())
            o << "   Nic nietypowego w cenach.\n";
        for (const auto& p : e.Powody)
            o << "   - " << p << "\n";
    }
    return o.str();
}

} // namespace zmowy
