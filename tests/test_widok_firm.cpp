// The "Firmy i grupy" view's behaviour: the graph's nodes and edges from the groups, the tables' rows and
// a group's tenders with its members marked.

#include "behaviour/raport_pierscieni.hpp"
#include "behaviour/widok_firm.hpp"

#include "tests/rynek_pierscieni.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <variant>

using namespace zmowy;

TEST(widok_firm, graph_tables_and_a_groups_tenders) {
    testy::OpcjeRynku o;
    o.Firmy = 60;
    o.Przetargi = 300;
    o.Pierscienie = 2;
    const auto r = testy::GenerujRynek(o);
    const auto w = AnalizujPierscienie(r.Tabela);
    const ZachowanieWidokuFirm z(r.Tabela, w);
    EXPECT_EQ(z.WierszeGrup().size(), w.GrupyFirm.size());
    std::size_t czlonkow = 0;
    for (const auto& g : w.GrupyFirm)
        czlonkow += g.Czlonkowie.size();
    ASSERT_EQ(z.Wezly().size(), czlonkow);
    for (const auto& n : z.Wezly()) {
        EXPECT_GE(n.X, 0.0);
        EXPECT_LE(n.X, 1.0);
        EXPECT_GE(n.Y, 0.0);
        EXPECT_LE(n.Y, 1.0);
        EXPECT_EQ(n.Nazwa, r.Tabela.Oferenci[n.Oferent]);
    }
    for (const auto& k : z.Krawedzie())
        EXPECT_EQ(z.Wezly()[k.A].Grupa, z.Wezly()[k.B].Grupa) << "edges within a group";
    const auto firmy = z.WierszeFirm();
    ASSERT_FALSE(firmy.empty());
    EXPECT_EQ(firmy.front().size(), ZachowanieWidokuFirm::NaglowkiFirm().size());
    if (!GrupyWBudowie()) {
        // A build without igraph shows why there are no groups, and draws no edges.
        EXPECT_EQ(z.Opis(), kBrakGrup);
        EXPECT_TRUE(z.Krawedzie().empty());
        return;
    }
    ASSERT_FALSE(w.GrupyFirm.empty());
    EXPECT_FALSE(z.Krawedzie().empty());
    const auto przetargi = z.WierszePrzetargow(0);
    EXPECT_EQ(przetargi.size(), w.GrupyFirm[0].Przetargi.size());
    EXPECT_NE(przetargi.front()[2].find('*'), std::string::npos) << "members marked";
    EXPECT_TRUE(z.WierszePrzetargow(w.GrupyFirm.size()).empty());
}

TEST(widok_firm, the_reports_rings_section) {
    testy::OpcjeRynku o;
    o.Firmy = 60;
    o.Przetargi = 300;
    o.Pierscienie = 2;
    const auto r = testy::GenerujRynek(o);
    const auto w = AnalizujPierscienie(r.Tabela);
    const auto b = BlokiPierscieni(r.Tabela, w, 5);
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(std::get<NaglowekRaportu>(b.front()).Tekst, "Pierścienie firm");
    std::vector<const TabelaRaportu*> tabele;
    for (const auto& blok : b)
        if (const auto* t = std::get_if<TabelaRaportu>(&blok))
            tabele.push_back(t);
    // The groups' table where the build finds groups, then the firms': five, by score, each with a word.
    ASSERT_EQ(tabele.size(), GrupyWBudowie() && !w.GrupyFirm.empty() ? 2u : 1u);
    if (tabele.size() == 2) {
        EXPECT_EQ(tabele[0]->Wiersze.size(), w.GrupyFirm.size());
        // Each member's share of the group's wins is given.
        EXPECT_NE(tabele[0]->Wiersze[0][1].find('%'), std::string::npos) << tabele[0]->Wiersze[0][1];
    }
    const auto& firmy = *tabele.back();
    ASSERT_EQ(firmy.Wiersze.size(), 5u);
    double poprzedni = 1e300;
    for (const auto& wiersz : firmy.Wiersze) {
        ASSERT_EQ(wiersz.size(), firmy.Naglowki.size());
        EXPECT_FALSE(wiersz.back().empty());
        std::string liczba = wiersz[1];
        std::replace(liczba.begin(), liczba.end(), ',', '.');
        const double wynik = std::stod(liczba);
        EXPECT_LE(wynik, poprzedni);
        poprzedni = wynik;
    }
    // The rings' members lead this clear case.
    for (const auto& wiersz : firmy.Wiersze)
        EXPECT_TRUE(r.Czlonek[static_cast<std::size_t>(std::stoul(wiersz[0]))]) << wiersz[0];
}
