// The tenders' features for the learning: the values that enter as they are, the positions within each
// file (ties by midranks, each file on its own), and the firm histories worked out by hand on a small file.

#include "analysis/cechy_przetargow.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace zmowy;

namespace {

PrzetargCenowy Przetarg(std::string id, std::uint32_t plik, std::vector<double> kwoty,
                        std::vector<std::string> oferenci, std::size_t zwyciezca) {
    PrzetargCenowy p;
    p.Przetarg = std::move(id);
    p.Plik = plik;
    for (double k : kwoty)
        p.Kwoty.push_back(k);
    p.Oferenci = std::move(oferenci);
    p.Zwyciezcy.assign(p.Kwoty.size(), 0);
    p.Zwyciezcy[zwyciezca] = 1;
    return p;
}

std::size_t Kolumna(const CechyPrzetargow& c, const std::string& nazwa) {
    const auto it = std::find(c.Nazwy.begin(), c.Nazwy.end(), nazwa);
    EXPECT_NE(it, c.Nazwy.end()) << nazwa;
    return static_cast<std::size_t>(it - c.Nazwy.begin());
}

} // namespace

TEST(cechy_przetargow, positions_within_each_file_and_firm_histories) {
    // File 0 names its bidders: X is in all three tenders and wins A and B, W wins C.
    std::vector<PrzetargCenowy> p = {
        Przetarg("A", 0, {100, 110, 130}, {"X", "Y", "Z"}, 0), // CV 0.132
        Przetarg("B", 0, {100, 101}, {"X", "Y"}, 0),           // CV 0.0070
        Przetarg("C", 0, {120, 100}, {"X", "W"}, 1),           // CV 0.128, the lowest won
        Przetarg("D", 1, {50, 60, 70, 80}, {}, 3),             // file 1: no names, the highest won
        Przetarg("E", 1, {50}, {}, 0),                         // one bid: no screens
    };
    p[3].Szacunek = 100;
    p[3].Oferenci.clear();
    const CechyPrzetargow c = LiczCechyPrzetargow(p, LiczEkranyPrzetargow(p));

    ASSERT_EQ(c.Nazwy, NazwyCechPrzetargow());
    EXPECT_EQ(std::set<std::string>(c.Nazwy.begin(), c.Nazwy.end()).size(), c.Nazwy.size());
    ASSERT_EQ(c.LiczbaWierszy(), 5u);
    EXPECT_EQ(c.Grupy, (std::vector<std::uint32_t>{0, 0, 0, 1, 1}));
    EXPECT_TRUE(c.Etykiety.empty());

    const std::size_t bids = Kolumna(c, "bids"), cv = Kolumna(c, "CV_in_file"), nw = Kolumna(c, "lowest_won"),
                      szacunek = Kolumna(c, "winner_over_estimate"), oferty = Kolumna(c, "bids_in_file");
    EXPECT_EQ(c.Wartosc(0, bids), 3.0f);
    EXPECT_EQ(c.Wartosc(4, bids), 1.0f);
    EXPECT_EQ(c.Wartosc(2, nw), 1.0f);
    EXPECT_EQ(c.Wartosc(3, nw), 0.0f);
    EXPECT_FLOAT_EQ(c.Wartosc(3, szacunek), 0.8f);
    EXPECT_TRUE(std::isnan(c.Wartosc(0, szacunek)));
    // CV: B < C < A within file 0, positions (rank - 1/2) / 3; file 1 on its own, E without screens.
    EXPECT_FLOAT_EQ(c.Wartosc(1, cv), 0.5f / 3);
    EXPECT_FLOAT_EQ(c.Wartosc(2, cv), 1.5f / 3);
    EXPECT_FLOAT_EQ(c.Wartosc(0, cv), 2.5f / 3);
    EXPECT_FLOAT_EQ(c.Wartosc(3, cv), 0.5f);
    EXPECT_TRUE(std::isnan(c.Wartosc(4, cv)));
    // Bids 3, 2, 2: B and C tie at midrank 1.5.
    EXPECT_FLOAT_EQ(c.Wartosc(1, oferty), 1.0f / 3);
    EXPECT_FLOAT_EQ(c.Wartosc(2, oferty), 1.0f / 3);
    EXPECT_FLOAT_EQ(c.Wartosc(0, oferty), 2.5f / 3);

    // Other tenders of each bidder: A (2 + 1 + 0) / 3 = 1, B (2 + 1) / 2 = 1.5, C (2 + 0) / 2 = 1.
    const std::size_t firmy = Kolumna(c, "bidders_tenders_in_file");
    EXPECT_FLOAT_EQ(c.Wartosc(0, firmy), 1.0f / 3);
    EXPECT_FLOAT_EQ(c.Wartosc(2, firmy), 1.0f / 3);
    EXPECT_FLOAT_EQ(c.Wartosc(1, firmy), 2.5f / 3);
    // X's wins elsewhere over its bids elsewhere: 1 / 2 for A and for B; W bid nowhere else.
    const std::size_t udzial = Kolumna(c, "winner_win_share_in_file");
    EXPECT_FLOAT_EQ(c.Wartosc(0, udzial), 0.5f);
    EXPECT_FLOAT_EQ(c.Wartosc(1, udzial), 0.5f);
    EXPECT_TRUE(std::isnan(c.Wartosc(2, udzial)));
    // Pairs meeting elsewhere: A (XY once, XZ and YZ never) 1/3, B (XY once) 1, C (XW never) 0.
    const std::size_t pary = Kolumna(c, "pair_meetings_in_file");
    EXPECT_FLOAT_EQ(c.Wartosc(2, pary), 0.5f / 3);
    EXPECT_FLOAT_EQ(c.Wartosc(0, pary), 1.5f / 3);
    EXPECT_FLOAT_EQ(c.Wartosc(1, pary), 2.5f / 3);
    for (std::size_t i : {3u, 4u})
        for (std::size_t j : {firmy, udzial, pary})
            EXPECT_TRUE(std::isnan(c.Wartosc(i, j)));
    EXPECT_NO_THROW(SprawdzCechy(c, false));
}
