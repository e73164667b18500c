#pragma once
// Generated markets of bids for the rings of firms: competitive tenders where each firm bids at random in
// its own region and the lowest bid wins, and optionally rings whose members bid together, take turns
// winning and cover the designated winner with bids a little above it. For tests and benchmarks.

#include "import/tabela_przetargow.hpp"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zmowy::testy {

struct OpcjeRynku {
    std::uint32_t Firmy = 60;
    std::uint32_t Przetargi = 300;
    std::uint32_t Regiony = 3;     ///< firms and tenders fall in regions; firms bid in their own
    double Udzial = 0.15;          ///< chance that a firm of the region bids in a tender
    std::uint32_t Pierscienie = 0; ///< rings, each of RozmiarPierscienia firms of one region
    std::uint32_t RozmiarPierscienia = 4;
    double UdzialPierscienia = 0.6; ///< share of its region's tenders a ring bids in together
    std::uint32_t Ziarno = 1;
};

struct Rynek {
    TabelaPrzetargow Tabela;
    std::vector<bool> Czlonek; ///< per firm: a member of a ring
};

inline Rynek GenerujRynek(const OpcjeRynku& o) {
    std::mt19937_64 g(o.Ziarno);
    std::uniform_real_distribution<double> u(0, 1);
    std::lognormal_distribution<double> koszt(0, 0.08);
    BudowaPrzetargow b("rynek.csv");
    Rynek r;
    r.Czlonek.assign(o.Firmy, false);
    std::vector<std::vector<std::uint32_t>> w_regionie(o.Regiony);
    for (std::uint32_t f = 0; f < o.Firmy; ++f) {
        const std::string n = std::to_string(f);
        b.Oferent(n, n, f + 1);
        w_regionie[f % o.Regiony].push_back(f);
    }
    // Ring i: the first members of region i % Regiony not yet in a ring.
    std::vector<std::vector<std::uint32_t>> pierscienie(o.Pierscienie);
    std::vector<std::uint32_t> zajete(o.Regiony, 0);
    for (std::uint32_t i = 0; i < o.Pierscienie; ++i) {
        const std::uint32_t reg = i % o.Regiony;
        for (std::uint32_t c = 0; c < o.RozmiarPierscienia && zajete[reg] < w_regionie[reg].size(); ++c) {
            const std::uint32_t f = w_regionie[reg][zajete[reg]++];
            pierscienie[i].push_back(f);
            r.Czlonek[f] = true;
        }
    }
    std::vector<std::uint32_t> kolej(o.Pierscienie, 0);
    for (std::uint32_t t = 0; t < o.Przetargi; ++t) {
        const std::uint32_t reg = t % o.Regiony;
        const std::uint32_t tr = b.Przetarg(std::to_string(t), t + 1);
        const double wartosc = 1000 * (1 + 9 * u(g));
        std::vector<std::pair<std::uint32_t, double>> oferty;
        std::vector<bool> juz(o.Firmy, false);
        for (std::uint32_t i = 0; i < o.Pierscienie; ++i) {
            if (i % o.Regiony != reg || pierscienie[i].size() < 2 || u(g) >= o.UdzialPierscienia)
                continue;
            // The designated winner in turn, at a competitive price; the others 1-4 % above it.
            const auto& p = pierscienie[i];
            const std::uint32_t z = p[kolej[i]++ % p.size()];
            const double cena = wartosc * koszt(g);
            for (const auto f : p) {
                oferty.emplace_back(f, f == z ? cena : cena * (1.01 + 0.03 * u(g)));
                juz[f] = true;
            }
        }
        for (const auto f : w_regionie[reg])
            if (!juz[f] && u(g) < o.Udzial)
                oferty.emplace_back(f, wartosc * koszt(g) * 1.05);
        if (oferty.empty())
            continue;
        std::size_t najnizsza = 0;
        for (std::size_t x = 1; x < oferty.size(); ++x)
            najnizsza = oferty[x].second < oferty[najnizsza].second ? x : najnizsza;
        for (std::size_t x = 0; x < oferty.size(); ++x) {
            Oferta of;
            of.Przetarg = tr;
            of.Oferent = oferty[x].first;
            of.Kwota = oferty[x].second;
            of.Zwyciezca = x == najnizsza ? 1 : 0;
            of.Data = static_cast<std::int64_t>(t) * 86400;
            b.Dodaj(of);
        }
    }
    b.Tabela().Format = "table";
    r.Tabela = b.Zakoncz();
    return r;
}

} // namespace zmowy::testy
