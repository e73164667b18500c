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
    /// The spread (sigma of the log) of the firms' own chances of bidding around Udzial: 0 all alike; about
    /// 1 gives many firms that bid once or twice beside a few that bid everywhere, as real markets have.
    double RozrzutAktywnosci = 0;
    /// Niches: per niche a few honest firms of one region (RozmiarNiszy, none of a ring) that each bid in
    /// most of the niche's tenders (UdzialNiszy of the region's tenders), competing on price: pairs that
    /// meet far more often than chance without any collusion.
    /// The chance that a member bids in a tender its ring bids in together (at least two always do).
    double UczestnictwoPierscienia = 1;
    std::uint32_t Nisze = 0;
    std::uint32_t RozmiarNiszy = 2;
    double UdzialNiszy = 0.03;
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
    // The niches: the next firms of the region after the rings' members.
    std::vector<std::vector<std::uint32_t>> nisze(o.Nisze);
    for (std::uint32_t i = 0; i < o.Nisze; ++i) {
        const std::uint32_t reg = i % o.Regiony;
        for (std::uint32_t c = 0; c < o.RozmiarNiszy && zajete[reg] < w_regionie[reg].size(); ++c)
            nisze[i].push_back(w_regionie[reg][zajete[reg]++]);
    }
    std::vector<double> szansa(o.Firmy, o.Udzial);
    if (o.RozrzutAktywnosci > 0) {
        std::normal_distribution<double> z(0, 1);
        const double s = o.RozrzutAktywnosci;
        for (auto& x : szansa)
            x = std::min(0.9, o.Udzial * std::exp(s * z(g) - s * s / 2));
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
            // The winner always; each other member as it takes part, one of them at least.
            std::vector<bool> bierze(p.size(), true);
            if (o.UczestnictwoPierscienia < 1) {
                std::size_t oslon = 0;
                for (std::size_t c = 0; c < p.size(); ++c) {
                    bierze[c] = p[c] == z || u(g) < o.UczestnictwoPierscienia;
                    oslon += bierze[c] && p[c] != z ? 1 : 0;
                }
                if (oslon == 0)
                    bierze[p[0] == z ? 1 : 0] = true;
            }
            for (std::size_t c = 0; c < p.size(); ++c) {
                const auto f = p[c];
                if (!bierze[c])
                    continue;
                oferty.emplace_back(f, f == z ? cena : cena * (1.01 + 0.03 * u(g)));
                juz[f] = true;
            }
        }
        for (std::uint32_t i = 0; i < o.Nisze; ++i) {
            if (i % o.Regiony != reg || u(g) >= o.UdzialNiszy)
                continue;
            for (const auto f : nisze[i])
                if (!juz[f] && u(g) < 0.8) {
                    oferty.emplace_back(f, wartosc * koszt(g) * 1.05);
                    juz[f] = true;
                }
        }
        for (const auto f : w_regionie[reg])
            if (!juz[f] && u(g) < szansa[f])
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
