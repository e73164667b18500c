// The "Firmy i grupy" view's behaviour: the graph's nodes and edges from the groups, the tables' rows and
// a group's tenders with its members marked.

#include "behaviour/widok_firm.hpp"

#include "tests/rynek_pierscieni.hpp"

#include <gtest/gtest.h>

#include <set>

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
