#include "import/tabela_przetargow.hpp"
#include "import/wczytywanie.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zmowy {
namespace {

// Three tenders: T1 with two bids of A and one of B (a variant of A, amounts, one winner), T2 with one
// bid of B and a consortium partner C, T3 with no bid; bidder D has no bid at all.
TabelaPrzetargow Przyklad() {
    BudowaPrzetargow b("p.csv");
    const auto t1 = b.Przetarg("T1", 2);
    const auto t2 = b.Przetarg("T2", 5);
    b.Przetarg("T3", 7);
    const auto a = b.Oferent("a", "A", 2), bb = b.Oferent("b", "B", 3), c = b.Oferent("c", "C", 6);
    b.Oferent("d", "D", 8);
    const auto maz = b.Region("mazowieckie");
    Oferta o;
    o.Przetarg = t1, o.Oferent = a, o.Kwota = 100, o.Zwyciezca = 1, o.Region = maz, o.Data = 1000,
    o.Wiersz = 2;
    b.Dodaj(o);
    o.Oferent = bb, o.Kwota = 110, o.Zwyciezca = 0, o.Wiersz = 3;
    b.Dodaj(o);
    o.Oferent = a, o.Kwota = 105, o.Wiersz = 4;
    b.Dodaj(o);
    Oferta p;
    p.Przetarg = t2, p.Oferent = bb, p.Data = 500, p.Wiersz = 5;
    b.Dodaj(p);
    p.Oferent = c, p.Wspolnik = true, p.Wiersz = 6;
    b.Dodaj(p);
    b.Tabela().Format = "table";
    b.Tabela().Ostrzezenia.push_back("notatka czytnika");
    return b.Zakoncz();
}

TEST(tabela_przetargow, tenders_group_their_bids_in_order_read) {
    const auto t = Przyklad();
    const auto g = PogrupujOferty(t);
    ASSERT_EQ(g.Poczatek.size(), 4u);
    EXPECT_EQ(std::vector<std::uint32_t>(g.Przetargu(0).begin(), g.Przetargu(0).end()),
              (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(std::vector<std::uint32_t>(g.Przetargu(1).begin(), g.Przetargu(1).end()),
              (std::vector<std::uint32_t>{3, 4}));
    EXPECT_TRUE(g.Przetargu(2).empty());
}

TEST(tabela_przetargow, summary_counts_what_was_read) {
    const auto s = PodsumujOdczyt(Przyklad());
    EXPECT_EQ(s.Oferty, 5u);
    EXPECT_EQ(s.Przetargi, 3u);
    EXPECT_EQ(s.Oferenci, 4u);
    EXPECT_EQ(s.PrzetargiJednejOferty, 1u); // T2: the partner's row is the same bid
    EXPECT_EQ(s.BezKwoty, 1u);
    EXPECT_EQ(s.Zwyciezcy, 1u);
    EXPECT_EQ(s.BezZwyciezcy, 0u); // T2 says nothing of its winner
    EXPECT_EQ(s.WieluZwyciezcow, 0u);
    EXPECT_EQ(s.DataOd, 500);
    EXPECT_EQ(s.DataDo, 1000);
    EXPECT_EQ(s.Powtorzone, 1u);
}

TEST(tabela_przetargow, who_bid_where_by_tender_keeps_every_bidder_and_tender) {
    const auto w = WidokObszarow(Przyklad(), {}, "p.csv");
    EXPECT_EQ(w.Oferenci, (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(w.Obszary, (std::vector<std::string>{"T1", "T2", "T3"}));
    EXPECT_EQ(w.ObszaryOferenta, (std::vector<std::vector<std::uint32_t>>{{0}, {0, 1}, {1}, {}}));
    EXPECT_EQ(w.Oferty, 5u);
    EXPECT_EQ(w.Duplikaty, 1u);
    EXPECT_EQ(w.Format, "table");
    EXPECT_EQ(w.Ostrzezenia, (std::vector<std::string>{"notatka czytnika"}));
}

TEST(tabela_przetargow, who_bid_where_by_region_leaves_out_bids_without_one) {
    KluczObszaruTabeli k;
    k.Rodzaj = RodzajObszaru::Region;
    const auto w = WidokObszarow(Przyklad(), k, "p.csv");
    EXPECT_EQ(w.Obszary, (std::vector<std::string>{"mazowieckie"}));
    EXPECT_EQ(w.ObszaryOferenta, (std::vector<std::vector<std::uint32_t>>{{0}, {0}, {}, {}}));
    ASSERT_EQ(w.Ostrzezenia.size(), 2u);
    EXPECT_EQ(w.Ostrzezenia[1], "Oferty bez regionu wyznaczającego obszar (pominięte): 2.");
}

TEST(tabela_przetargow, cpv_areas_come_from_the_tender_codes_cut_to_digits) {
    auto t = Przyklad();
    t.KodyCpv = {"45233140-2", "45233141-9", "x"};
    t.Przetargi[0].KodyCpv = {0, 1};
    t.Oferty[3].Cpv = 2;
    KluczObszaruTabeli k;
    k.Rodzaj = RodzajObszaru::Cpv;
    k.CyfryCpv = 7;
    EXPECT_THROW(WidokObszarow(t, k, "p.csv"), BladWczytywania); // "x" has no 7 digits
    t.Oferty[3].Cpv = 1;
    const auto w = WidokObszarow(t, k, "p.csv");
    EXPECT_EQ(w.Obszary, (std::vector<std::string>{"4523314"}));
    k.CyfryCpv = 0;
    const auto pelne = WidokObszarow(t, k, "p.csv");
    EXPECT_EQ(pelne.Obszary, (std::vector<std::string>{"45233140-2", "45233141-9"}));
    EXPECT_EQ(pelne.ObszaryOferenta[0], (std::vector<std::uint32_t>{0, 1}));
}

TEST(tabela_przetargow, a_named_column_must_exist) {
    auto t = Przyklad();
    KluczObszaruTabeli k;
    k.Rodzaj = RodzajObszaru::Kolumna;
    k.Kolumna = "Rok";
    EXPECT_THROW(WidokObszarow(t, k, "p.csv"), BladWczytywania);
    t.Dodatkowe.push_back({"Rok", {"2020", "2021"}, {0, 1, 0, 1, kBrak}});
    const auto w = WidokObszarow(t, k, "p.csv");
    EXPECT_EQ(w.Obszary, (std::vector<std::string>{"2020", "2021"}));
    EXPECT_EQ(w.ObszaryOferenta, (std::vector<std::vector<std::uint32_t>>{{0}, {1}, {}, {}}));
}

} // namespace
} // namespace zmowy
