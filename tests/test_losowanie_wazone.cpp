// The weighted estimate of the lower tails against the exact engine on tails of 10^-5 .. 10^-22, its
// reduction to plain trials without a tilt, its reproducibility and a threshold it cannot reach.

#include "model/losowanie_wazone.hpp"
#include "model/rozklad.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace zmowy;

namespace {

struct Przypadek {
    const char* nazwa;
    std::int64_t A;
    std::vector<std::int64_t> oferty;
    StatystykaOgona statystyka;
    std::int64_t prog;
};

std::vector<std::int64_t> Powtorz(std::initializer_list<std::pair<std::int64_t, std::int64_t>> grupy) {
    std::vector<std::int64_t> v;
    for (const auto& [k, ile] : grupy)
        v.insert(v.end(), static_cast<std::size_t>(ile), k);
    return v;
}

long double Dokladne(const Przypadek& c) {
    const Rynek r(c.A, c.oferty);
    const bool kol = c.statystyka == StatystykaOgona::Kolizje;
    const auto w = TestPodzialuRynku(r, kol ? c.prog : -1, kol ? -1 : c.prog);
    return kol ? w.PKolizji : w.PObszarow;
}

/// Tails far below what 10^5 plain trials could see, equal and unequal offers; bidders given smallest first
/// too, so that the reordering is exercised. The 95 % interval must hold the exact tail and the stated
/// relative error be small and of the size of the actual error.
void SprawdzPrzypadki(const std::vector<Przypadek>& przypadki, std::int64_t N = 100'000,
                      std::uint32_t ziarno = 7, long double najwiekszy_blad = 0.10L) {
    for (const auto& c : przypadki) {
        SCOPED_TRACE(c.nazwa);
        const long double dokladne = Dokladne(c);
        ASSERT_LT(dokladne, 1e-4L);
        const auto s = SzacujOgonWazony(Rynek(c.A, c.oferty), c.statystyka, c.prog, N, ziarno);
        ASSERT_TRUE(s.p.has_value());
        EXPECT_EQ(s.Losowania, N);
        EXPECT_GT(s.Krok, 0);
        EXPECT_LE(s.Dolna, dokladne);
        EXPECT_GE(s.Gorna, dokladne);
        EXPECT_LT(s.BladWzgledny, najwiekszy_blad);
        // Not a bound made tiny by a broken variance: the actual error is within a few stated ones.
        EXPECT_LT(std::fabs(*s.p - dokladne) / dokladne, 5 * s.BladWzgledny + 1e-12L);
        EXPECT_NEAR(static_cast<double>(s.BladStandardowy / *s.p), static_cast<double>(s.BladWzgledny),
                    1e-12);
    }
}

} // namespace

TEST(losowanie_wazone, collisions_against_the_exact_tail) {
    SprawdzPrzypadki({
        {"equal k, 1e-8", 100, Powtorz({{5, 20}}), StatystykaOgona::Kolizje, 20},
        {"equal k, 3e-16", 100, Powtorz({{5, 20}}), StatystykaOgona::Kolizje, 12},
        {"unequal k, 6e-16", 80, Powtorz({{2, 6}, {4, 10}, {8, 4}}), StatystykaOgona::Kolizje, 10},
    });
}

TEST(losowanie_wazone, competitive_areas_against_the_exact_tail) {
    SprawdzPrzypadki({
        {"equal k, 2e-5", 60, Powtorz({{3, 15}}), StatystykaOgona::ObszaryKonkurencyjne, 3},
        {"equal k, 6e-7", 200, Powtorz({{4, 30}}), StatystykaOgona::ObszaryKonkurencyjne, 10},
        {"unequal k, 3e-9", 60, Powtorz({{2, 8}, {3, 6}, {6, 3}}), StatystykaOgona::ObszaryKonkurencyjne, 5},
    });
}

TEST(losowanie_wazone, competitive_areas_need_a_tilt_that_looks_ahead) {
    // Few competitive areas need the bidders to crowd into the areas already competitive and to leave few
    // single ones behind. A tilt of each bidder's own addition alone leaves the weights so uneven that
    // 20 000 draws give relative errors of 73 %, 16 % and 5 % in the first, fourth and fifth case (with
    // more than 10 000 draws in the tail); the look-ahead stays below 2 %, half the bound.
    SprawdzPrzypadki(
        {
            {"equal k, 2e-9", 100, Powtorz({{5, 20}}), StatystykaOgona::ObszaryKonkurencyjne, 12},
            {"equal k, 2e-5", 60, Powtorz({{3, 15}}), StatystykaOgona::ObszaryKonkurencyjne, 3},
            {"equal k, 6e-7", 200, Powtorz({{4, 30}}), StatystykaOgona::ObszaryKonkurencyjne, 10},
            {"unequal k, 3e-9", 50, Powtorz({{3, 6}, {6, 3}, {8, 2}}), StatystykaOgona::ObszaryKonkurencyjne,
             4},
            {"unequal k, smallest first, 1e-5", 60, Powtorz({{2, 8}, {3, 6}, {6, 3}}),
             StatystykaOgona::ObszaryKonkurencyjne, 5},
        },
        20'000, 5489, 0.04L);
}

TEST(losowanie_wazone, without_a_tilt_it_is_plain_trials) {
    // P(collisions <= 2) for A = 30, F = 6, k = 3 is about 0.3: every weight is 1, so the estimate is the
    // share of hits and its variance the binomial one.
    const Rynek r(30, 6, 3);
    OpcjeLosowaniaWazonego o;
    o.Krok = 0;
    const auto s = SzacujOgonWazony(r, StatystykaOgona::Kolizje, 2, 20'000, 3, {}, o);
    ASSERT_TRUE(s.p.has_value());
    EXPECT_EQ(s.LosowaniaPilota, 0);
    EXPECT_EQ(s.Theta, 0.0);
    const long double q = static_cast<long double>(s.Trafienia) / 20'000.0L;
    EXPECT_EQ(*s.p, q);
    EXPECT_NEAR(static_cast<double>(s.BladStandardowy), std::sqrt(static_cast<double>(q * (1 - q) / 19'999)),
                1e-15);
    const long double dokladne = TestPodzialuRynku(r, 2, -1).PKolizji;
    EXPECT_LE(s.Dolna, dokladne);
    EXPECT_GE(s.Gorna, dokladne);
    // With a tail this large the pilot keeps the tilt off as well.
    EXPECT_EQ(SzacujOgonWazony(r, StatystykaOgona::Kolizje, 10, 20'000, 3).Krok, 0);
}

TEST(losowanie_wazone, the_same_seed_gives_the_same_bits) {
    const Rynek r(80, Powtorz({{2, 6}, {4, 10}, {8, 4}}));
    const auto a = SzacujOgonWazony(r, StatystykaOgona::Kolizje, 10, 5'000, 11);
    const auto b = SzacujOgonWazony(r, StatystykaOgona::Kolizje, 10, 5'000, 11);
    const auto c = SzacujOgonWazony(r, StatystykaOgona::Kolizje, 10, 5'000, 12);
    ASSERT_TRUE(a.p && b.p && c.p);
    EXPECT_EQ(std::memcmp(&*a.p, &*b.p, 10), 0);
    EXPECT_EQ(std::memcmp(&a.BladStandardowy, &b.BladStandardowy, 10), 0);
    EXPECT_EQ(a.Krok, b.Krok);
    EXPECT_EQ(a.Trafienia, b.Trafienia);
    EXPECT_NE(*a.p, *c.p);
}

TEST(losowanie_wazone, a_threshold_out_of_reach_has_no_estimate) {
    // 11 bidders with 2 offers in 20 areas: 22 offers, so at least 2 collisions, and at least one
    // competitive area; 4 bidders with all 5 areas make C(4, 2) * 5 = 30 collisions whatever happens.
    const struct {
        Rynek rynek;
        StatystykaOgona s;
        std::int64_t prog;
    } przypadki[] = {{Rynek(20, 11, 2), StatystykaOgona::Kolizje, 1},
                     {Rynek(20, 11, 2), StatystykaOgona::ObszaryKonkurencyjne, 0},
                     {Rynek(5, 4, 5), StatystykaOgona::Kolizje, 29},
                     {Rynek(20, 11, 2), StatystykaOgona::Kolizje, -1}};
    for (const auto& c : przypadki) {
        const auto s = SzacujOgonWazony(c.rynek, c.s, c.prog, 2'000, 1);
        EXPECT_FALSE(s.p.has_value());
        EXPECT_EQ(s.Trafienia, 0);
        EXPECT_EQ(s.Dolna, 0);
        EXPECT_EQ(s.Gorna, 0);
    }
    // The full market reaches its one value with certainty.
    const auto s = SzacujOgonWazony(Rynek(5, 4, 5), StatystykaOgona::Kolizje, 30, 100, 1);
    ASSERT_TRUE(s.p.has_value());
    EXPECT_EQ(*s.p, 1.0L);
    EXPECT_EQ(s.BladStandardowy, 0);
}

TEST(losowanie_wazone, progress_and_stop) {
    const Rynek r(100, 20, 5);
    std::int64_t ostatnie = -1, wywolania = 0;
    const auto s = SzacujOgonWazony(r, StatystykaOgona::Kolizje, 20, 200'000, 5,
                                    [&](std::int64_t wykonane, std::int64_t wszystkie) {
                                        EXPECT_EQ(wszystkie, 200'000);
                                        EXPECT_GE(wykonane, ostatnie);
                                        ostatnie = wykonane;
                                        return wykonane == 0 || ++wywolania < 2;
                                    });
    EXPECT_TRUE(s.Przerwane);
    EXPECT_GT(s.Losowania, 0);
    EXPECT_LT(s.Losowania, 200'000);
    EXPECT_EQ(s.Losowania, ostatnie);
    // A stop during the pilot leaves no draw and no estimate.
    const auto t = SzacujOgonWazony(r, StatystykaOgona::Kolizje, 20, 200'000, 5,
                                    [](std::int64_t, std::int64_t) { return false; });
    EXPECT_TRUE(t.Przerwane);
    EXPECT_EQ(t.Losowania, 0);
    EXPECT_FALSE(t.p.has_value());
    EXPECT_THROW(SzacujOgonWazony(r, StatystykaOgona::Kolizje, 20, 0, 5), BladDanych);
}
