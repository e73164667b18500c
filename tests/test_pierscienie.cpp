// Rings of firms: the pairs' counts, wins and cover margins on a small table worked by hand, their upper
// tails against the analysis's pair table, the rotation test's size and power on generated markets, the
// groups and firm scores of generated rings, and the JSON.

#include "analysis/json_analizy.hpp"
#include "analysis/json_pierscieni.hpp"
#include "analysis/pierscienie.hpp"

#include "tests/rynek_pierscieni.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

using namespace zmowy;

namespace {

struct Wpis {
    const char* przetarg;
    const char* oferent;
    double kwota;
    int wygrala;
};

TabelaPrzetargow Tabela(const std::vector<Wpis>& wpisy) {
    BudowaPrzetargow b("p.csv");
    std::size_t wiersz = 1;
    for (const auto& w : wpisy) {
        Oferta o;
        o.Przetarg = b.Przetarg(w.przetarg, ++wiersz);
        o.Oferent = b.Oferent(w.oferent, w.oferent, wiersz);
        o.Kwota = w.kwota;
        o.Zwyciezca = static_cast<std::int8_t>(w.wygrala);
        o.Data = static_cast<std::int64_t>(wiersz);
        o.Wiersz = static_cast<std::uint32_t>(wiersz);
        b.Dodaj(o);
    }
    return b.Zakoncz();
}

// A and B meet in T1..T3 (A wins T1 and T3, B wins T2); C bids in T1 and T4; B bids twice in T3 (its
// lower bid counts); T4 has two winners and so none.
TabelaPrzetargow Przyklad() {
    return Tabela({{"T1", "A", 100, 1},
                   {"T1", "B", 102, 0},
                   {"T1", "C", 120, 0},
                   {"T2", "B", 200, 1},
                   {"T2", "A", 210, 0},
                   {"T3", "A", 50, 1},
                   {"T3", "B", 60, 0},
                   {"T3", "B", 51, 0},
                   {"T4", "C", 10, 1},
                   {"T4", "A", 11, 1}});
}

} // namespace

TEST(pierscienie, pairs_wins_and_cover_margins_by_hand) {
    const auto t = Przyklad();
    const auto w = AnalizujPierscienie(t);
    EXPECT_EQ(w.A, 4);
    EXPECT_EQ(w.WszystkiePary, 3u);
    ASSERT_EQ(w.Pary.size(), 3u); // A-B, A-C, B-C
    const ParaPierscienia* ab = w.Znajdz(1, 0);
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(ab->Wspolne, 3u);
    EXPECT_EQ(ab->WygraneA, 2u);
    EXPECT_EQ(ab->WygraneB, 1u);
    // A bid in 4 tenders, B in 3, A = 4: meeting in 3 is certain.
    EXPECT_EQ(ab->PGorny, 1.0);
    const auto o = w.Oslona(static_cast<std::size_t>(ab - w.Pary.data()));
    // B over A in T1 (0.02) and T3 (0.02, its lower bid), A over B in T2 (0.05).
    EXPECT_EQ(o.Pary.N, 3u);
    EXPECT_NEAR(o.Pary.Mediana, 0.02, 1e-12);
    EXPECT_NEAR(o.Pary.Q3, 0.035, 1e-12);
    // The others: C in T1 (0.2).
    EXPECT_EQ(o.Innych.N, 1u);
    EXPECT_NEAR(o.Innych.Mediana, 0.2, 1e-12);
    const ParaPierscienia* bc = w.Znajdz(1, 2);
    ASSERT_NE(bc, nullptr);
    EXPECT_EQ(bc->Wspolne, 1u);
    EXPECT_EQ(bc->WygraneA + bc->WygraneB, 0u);
    EXPECT_EQ(w.Oslona(static_cast<std::size_t>(bc - w.Pary.data())).Pary.N, 0u);

    ASSERT_EQ(w.Firmy.size(), 3u);
    EXPECT_EQ(w.Firmy[0].Przetargi, 4u);
    EXPECT_EQ(w.Firmy[0].Wygrane, 2u); // T4 has two winners: nobody's
    EXPECT_EQ(w.Firmy[1].Przetargi, 3u);
    EXPECT_EQ(w.Firmy[1].Wygrane, 1u);
    // Losing bids with a margin: B in T1 and T3 (both close), A in T2 (0.05: close), C in T1 (not).
    EXPECT_EQ(w.Firmy[1].Przegrane, 2u);
    EXPECT_EQ(w.Firmy[1].Bliskie, 2u);
    EXPECT_EQ(w.Firmy[2].Przegrane, 1u);
    EXPECT_EQ(w.Firmy[2].Bliskie, 0u);
    EXPECT_NEAR(w.UdzialBliskichRynku, 0.75, 1e-12);
    // In four tenders no part can reach 0.05 for any firm: every part is left out, the score neutral.
    for (const auto& f : w.Firmy) {
        EXPECT_EQ(f.Czesci, 0u);
        EXPECT_TRUE(std::isnan(f.PPary) && std::isnan(f.POslony) && std::isnan(f.PRotacji));
        EXPECT_NEAR(f.Wynik, std::log10(2.0), 1e-12);
        EXPECT_TRUE(f.Powody.empty());
    }
    EXPECT_EQ(w.Grupy, GrupyWBudowie());
    if (!GrupyWBudowie()) {
        EXPECT_EQ(w.Ostrzezenia, std::vector<std::string>{kBrakGrup});
    }
}

TEST(pierscienie, the_cover_part_is_the_tail_of_close_losing_bids_in_tenders_alike) {
    // W wins T1..T5 at 100; X loses each at 101 (close), Y at 150 (not): in tenders of three priced bids
    // half the losing bids are close, so X's five of five have the tail 0.5^5, Y's none of five 1.
    std::vector<Wpis> wpisy;
    const char* nazwy[] = {"T1", "T2", "T3", "T4", "T5"};
    for (const char* t : nazwy) {
        wpisy.push_back({t, "W", 100, 1});
        wpisy.push_back({t, "X", 101, 0});
        wpisy.push_back({t, "Y", 150, 0});
    }
    const auto w = AnalizujPierscienie(Tabela(wpisy));
    const auto& x = w.Firmy[1];
    const auto& y = w.Firmy[2];
    EXPECT_NEAR(x.POslony, 1.0 / 32, 1e-15);
    EXPECT_NEAR(x.OczekiwanyUdzialBliskich, 0.5, 1e-15);
    EXPECT_EQ(y.POslony, 1.0);
    // They meet in every tender of their market: the pair part is left out. The score of the one part
    // left is its mid-p: P(> 5) + P(= 5) / 2 for X, P(> 0) + P(= 0) / 2 for Y.
    EXPECT_TRUE(std::isnan(x.PPary));
    EXPECT_EQ(x.Czesci, 1u);
    EXPECT_NEAR(x.Wynik, -std::log10(0.5 / 32), 1e-9);
    EXPECT_NEAR(y.Wynik, -std::log10(1 - 0.5 / 32), 1e-9);
    ASSERT_EQ(x.Powody.size(), 1u);
    EXPECT_NE(x.Powody[0].find("5 z 5 przegranych ofert"), std::string::npos) << x.Powody[0];
    EXPECT_TRUE(y.Powody.empty());
    // The winner lost nothing: no cover part.
    EXPECT_TRUE(std::isnan(w.Firmy[0].POslony));
}

TEST(pierscienie, the_firm_parts_are_p_values_on_markets_without_rings) {
    // Honest markets whose firms bid at very different rates (many once or twice): each part, where it
    // applies, below 0.05 for at most 5 % of the firms and three standard errors, however few their bids.
    std::size_t pary = 0, pary_male = 0, oslony = 0, oslony_male = 0;
    for (std::uint32_t z = 1; z <= 4; ++z) {
        testy::OpcjeRynku o;
        o.Firmy = 200;
        o.Przetargi = 500;
        o.Regiony = 4;
        o.Udzial = 0.04;
        o.RozrzutAktywnosci = 1.2;
        o.Ziarno = z;
        const auto w = AnalizujPierscienie(testy::GenerujRynek(o).Tabela);
        for (const auto& f : w.Firmy) {
            if (std::isfinite(f.PPary)) {
                ++pary;
                pary_male += f.PPary < 0.05 ? 1 : 0;
            }
            if (std::isfinite(f.POslony)) {
                ++oslony;
                oslony_male += f.POslony < 0.05 ? 1 : 0;
            }
        }
    }
    const auto Granica = [](std::size_t n) {
        return 0.05 + 3 * std::sqrt(0.05 * 0.95 / static_cast<double>(n));
    };
    ASSERT_GT(pary, 200u);
    ASSERT_GT(oslony, 200u);
    EXPECT_LE(static_cast<double>(pary_male) / static_cast<double>(pary), Granica(pary))
        << pary_male << " / " << pary;
    EXPECT_LE(static_cast<double>(oslony_male) / static_cast<double>(oslony), Granica(oslony))
        << oslony_male << " / " << oslony;
}

TEST(pierscienie, upper_tails_as_the_pair_table_gives_them) {
    // The rings' sparse pairs (only those that met) carry the same tails and adjustments as the analysis's
    // table of every pair over the same tenders.
    testy::OpcjeRynku o;
    o.Firmy = 40;
    o.Przetargi = 120;
    o.Pierscienie = 2;
    const auto r = testy::GenerujRynek(o);
    const auto w = AnalizujPierscienie(r.Tabela);
    const TabelaOfert kto = WidokObszarow(r.Tabela, {}, "rynek.csv");
    const auto pary = LiczPary(kto.ObszaryOferenta, static_cast<std::int64_t>(kto.Obszary.size()));
    std::size_t spotkane = 0;
    for (const Para& p : pary) {
        const ParaPierscienia* s = w.Znajdz(p.a, p.b);
        if (p.Wspolne == 0) {
            EXPECT_EQ(s, nullptr);
            continue;
        }
        ++spotkane;
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Wspolne, p.Wspolne);
        EXPECT_EQ(s->PGorny, p.PGorny);
        EXPECT_NEAR(s->QGorny, p.QGorny, 1e-15 * std::max(1.0, p.QGorny));
    }
    EXPECT_EQ(spotkane, w.Pary.size());
    for (std::size_t i = 1; i < w.Pary.size(); ++i)
        EXPECT_LE(w.Pary[i - 1].PRynku, w.Pary[i].PRynku);
}

TEST(pierscienie, partial_benjamini_hochberg_equals_the_full_one) {
    const std::vector<long double> p = {0.01L, 0.2L, 0.001L, 0.04L};
    std::vector<long double> pelne = p;
    pelne.resize(10, 1.0L);
    const auto q = PoprawkaBH(p, 10);
    const auto qp = PoprawkaBH(pelne);
    for (std::size_t i = 0; i < p.size(); ++i)
        EXPECT_EQ(q[i], qp[i]);
}

namespace {

/// A group's tenders in time: each with 2 .. m of the m members bidding, the winner drawn uniformly among
/// them (no ring) or in turn among the members (a rotating ring, the next member in turn that bids).
struct Przetargi {
    std::vector<std::vector<std::uint32_t>> oferenci;
    std::vector<std::uint32_t> zwyciezcy;
};
Przetargi Losuj(std::mt19937_64& g, std::uint32_t m, std::uint32_t T, bool rotacja) {
    Przetargi p;
    std::uint32_t kolej = 0;
    for (std::uint32_t t = 0; t < T; ++t) {
        std::vector<std::uint32_t> c(m);
        for (std::uint32_t i = 0; i < m; ++i)
            c[i] = i;
        std::shuffle(c.begin(), c.end(), g);
        c.resize(2 + g() % (m - 1));
        std::sort(c.begin(), c.end());
        std::uint32_t z = c[g() % c.size()];
        if (rotacja) {
            while (!std::binary_search(c.begin(), c.end(), kolej % m))
                ++kolej;
            z = kolej++ % m;
        }
        p.oferenci.push_back(c);
        p.zwyciezcy.push_back(z);
    }
    return p;
}

} // namespace

TEST(pierscienie, rotation_test_size_and_power) {
    std::mt19937_64 g(2026);
    constexpr int kRynki = 400;
    int odrzucone = 0, odrzucone_rowno = 0, odrzucone_kolej = 0;
    for (int r = 0; r < kRynki; ++r) {
        const auto p = Losuj(g, 4, 20, false);
        const auto t = TestujRotacje(p.oferenci, p.zwyciezcy, 4, 199, static_cast<std::uint64_t>(r));
        ASSERT_EQ(t.Przetargi, 20u);
        odrzucone += t.PRotacji <= 0.05 ? 1 : 0;
        odrzucone_rowno += t.PRownomiernosci <= 0.05 ? 1 : 0;
        odrzucone_kolej += t.PRegularnosci <= 0.05 ? 1 : 0;
    }
    // About 5 % each: at most 5 % by construction (ties make it smaller), three standard errors of 400.
    const double se = std::sqrt(0.05 * 0.95 / kRynki);
    for (const int o : {odrzucone, odrzucone_rowno, odrzucone_kolej}) {
        EXPECT_LE(o / double(kRynki), 0.05 + 3 * se);
        EXPECT_GE(o / double(kRynki), 0.01);
    }
    int wykryte = 0;
    for (int r = 0; r < 100; ++r) {
        const auto p = Losuj(g, 4, 20, true);
        wykryte +=
            TestujRotacje(p.oferenci, p.zwyciezcy, 4, 199, static_cast<std::uint64_t>(r)).PRotacji <= 0.05;
    }
    EXPECT_GE(wykryte, 90) << "rings that take turns";
    // Fewer than two tenders with two member bidders: no test.
    const auto t = TestujRotacje({{0, 1}, {1}}, {0, 1}, 2, 99, 1);
    EXPECT_EQ(t.Przetargi, 1u);
    EXPECT_TRUE(std::isnan(t.PRotacji));
}

TEST(pierscienie, generated_rings_are_found_and_their_members_score_high) {
    testy::OpcjeRynku o;
    o.Firmy = 90;
    o.Przetargi = 600;
    o.Pierscienie = 3;
    const auto r = testy::GenerujRynek(o);
    const auto w = AnalizujPierscienie(r.Tabela);
    // The members' scores above every other firm's in this clear case.
    double najnizszy_czlonka = 1e300, najwyzszy_innej = 0;
    for (std::size_t f = 0; f < w.Firmy.size(); ++f) {
        if (r.Czlonek[f])
            najnizszy_czlonka = std::min(najnizszy_czlonka, w.Firmy[f].Wynik);
        else
            najwyzszy_innej = std::max(najwyzszy_innej, w.Firmy[f].Wynik);
    }
    EXPECT_GT(najnizszy_czlonka, najwyzszy_innej);
    for (std::size_t f = 0; f < w.Firmy.size(); ++f)
        if (r.Czlonek[f]) {
            EXPECT_FALSE(w.Firmy[f].Powody.empty()) << f;
            EXPECT_GT(w.Firmy[f].UdzialBliskich, w.UdzialBliskichRynku) << f;
        }
    if (!GrupyWBudowie()) {
        // A build without igraph finds no groups, and says so.
        EXPECT_TRUE(w.GrupyFirm.empty());
        EXPECT_FALSE(w.Grupy);
        return;
    }
    // Each ring is one group, its rotation seen.
    std::size_t pierscieni = 0;
    for (const auto& g : w.GrupyFirm) {
        const bool wszyscy = std::all_of(g.Czlonkowie.begin(), g.Czlonkowie.end(),
                                         [&](std::uint32_t f) { return r.Czlonek[f]; });
        if (wszyscy && g.Czlonkowie.size() == o.RozmiarPierscienia) {
            ++pierscieni;
            EXPECT_LT(g.Rotacja.PRotacji, 0.05);
            EXPECT_LT(g.Oslona.Mediana, 0.05);
            EXPECT_GT(g.Przetargi.size(), 100u);
        }
    }
    EXPECT_EQ(pierscieni, 3u);
    for (std::size_t f = 0; f < w.Firmy.size(); ++f) {
        if (r.Czlonek[f]) {
            EXPECT_TRUE(w.Firmy[f].Grupa.has_value());
        }
    }
}

TEST(pierscienie, json_of_pairs_groups_and_firms) {
    const auto t = Przyklad();
    const auto w = AnalizujPierscienie(t);
    nlohmann::json j = nlohmann::json::object();
    DodajPierscienie(j, t, w, true);
    ASSERT_EQ(j["pairs"].size(), 3u);
    for (const char* klucz :
         {"a", "b", "shared", "expected", "p_high", "q_high", "wins_a", "wins_b", "cover_margin"})
        EXPECT_TRUE(j["pairs"][0].contains(klucz)) << klucz;
    EXPECT_FALSE(j["pairs"][0].contains("p_high_fixed"));
    ASSERT_EQ(j["firms"].size(), 3u);
    for (const char* klucz : {"bidder", "tenders", "wins", "group", "score", "reasons"})
        EXPECT_TRUE(j["firms"][0].contains(klucz)) << klucz;
    EXPECT_EQ(j["groups"].is_null(), !GrupyWBudowie());
    EXPECT_EQ(j["rings"]["null"], "market");
    nlohmann::json para = {{"a", "B"}, {"b", "A"}};
    DodajParePierscieni(para, w, 1, 0);
    EXPECT_EQ(para["wins_a"], 1);
    EXPECT_EQ(para["wins_b"], 2);
    EXPECT_EQ(para["cover_margin"]["n"], 3);
    EXPECT_EQ(para["cover_margin"]["others_n"], 1);
}

TEST(pierscienie, the_analysis_json_with_the_rings_keeps_its_keys_and_adds_theirs) {
    const auto t = Przyklad();
    const TabelaOfert kto = WidokObszarow(t, {}, "p.csv");
    OpcjeAnalizy o;
    o.Proby = 200;
    o.Staly = false;
    const auto wynik = Analizuj(kto, o);
    std::ostringstream bez, z;
    ZapiszJsonAnalizy(bez, kto, wynik, "p.csv");
    ZapiszJsonAnalizy(z, kto, wynik, "p.csv", t, AnalizujPierscienie(t));
    const auto a = nlohmann::json::parse(bez.str()), b = nlohmann::json::parse(z.str());
    for (const auto& [klucz, wartosc] : a.items()) {
        if (klucz != "pairs") {
            EXPECT_EQ(b[klucz], wartosc) << klucz;
        }
    }
    ASSERT_EQ(b["pairs"].size(), a["pairs"].size());
    for (std::size_t i = 0; i < a["pairs"].size(); ++i) {
        for (const auto& [klucz, wartosc] : a["pairs"][i].items())
            EXPECT_EQ(b["pairs"][i][klucz], wartosc) << klucz;
        EXPECT_TRUE(b["pairs"][i].contains("wins_a"));
        EXPECT_TRUE(b["pairs"][i].contains("cover_margin"));
    }
    EXPECT_TRUE(b.contains("firms"));
    EXPECT_TRUE(b.contains("groups"));
}

TEST(pierscienie, suspicion_ranks_for_the_screens_hook) {
    const std::vector<double> w = {0.5, NAN, 2.0, 0.5, -1.0};
    const auto r = RangiPodejrzen(w);
    EXPECT_EQ(r[2], 0.25); // the highest: only itself
    EXPECT_EQ(r[0], 0.75); // ties share the larger share
    EXPECT_EQ(r[3], 0.75);
    EXPECT_EQ(r[4], 1.0);
    EXPECT_TRUE(std::isnan(r[1]));
}
