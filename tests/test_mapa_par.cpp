// The heat map of the pairs: average linkage by the nearest-neighbour chain against the greedy textbook
// algorithm, the leaf order, the differences shown, and a planted split coming out in blocks.

#include "analysis/analiza.hpp"
#include "analysis/mapa_par.hpp"

#include "tests/tabela_testowa.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <random>
#include <set>

using namespace zmowy;

namespace {

using Grupa = std::vector<std::uint32_t>; // sorted leaves of one cluster

/// The clusters each merge forms, with its dissimilarity, as sorted leaf sets.
std::multiset<std::pair<Grupa, float>> Klastry(const std::vector<Scalenie>& s, std::size_t n) {
    std::vector<Grupa> wezly(n);
    for (std::uint32_t i = 0; i < n; ++i)
        wezly[i] = {i};
    std::multiset<std::pair<Grupa, float>> wynik;
    for (const auto& m : s) {
        Grupa g = wezly[m.Lewy];
        g.insert(g.end(), wezly[m.Prawy].begin(), wezly[m.Prawy].end());
        std::sort(g.begin(), g.end());
        wynik.insert({g, m.Odleglosc});
        wezly.push_back(g);
    }
    return wynik;
}

/// The textbook algorithm: always merge the two clusters whose average dissimilarity over all their
/// cross pairs is the smallest, recomputed from the original matrix each time.
std::multiset<std::pair<Grupa, float>> Zachlanne(const std::vector<float>& d, std::size_t n) {
    std::vector<Grupa> klastry;
    for (std::uint32_t i = 0; i < n; ++i)
        klastry.push_back({i});
    std::multiset<std::pair<Grupa, float>> wynik;
    while (klastry.size() > 1) {
        double najlepsza = INFINITY;
        std::size_t x = 0, y = 0;
        for (std::size_t a = 0; a < klastry.size(); ++a)
            for (std::size_t b = a + 1; b < klastry.size(); ++b) {
                double suma = 0;
                for (auto i : klastry[a])
                    for (auto j : klastry[b])
                        suma += d[i * n + j];
                const double srednia = suma / static_cast<double>(klastry[a].size() * klastry[b].size());
                if (srednia < najlepsza) {
                    najlepsza = srednia;
                    x = a;
                    y = b;
                }
            }
        Grupa g = klastry[x];
        g.insert(g.end(), klastry[y].begin(), klastry[y].end());
        std::sort(g.begin(), g.end());
        wynik.insert({g, static_cast<float>(najlepsza)});
        klastry.erase(klastry.begin() + static_cast<std::ptrdiff_t>(y));
        klastry[x] = g;
    }
    return wynik;
}

/// Whether every group's members sit next to each other in `kolejnosc`.
bool Ciagle(const std::vector<std::uint32_t>& kolejnosc, const std::vector<std::uint32_t>& grupa_oferenta) {
    std::set<std::uint32_t> zamkniete;
    for (std::size_t i = 0; i < kolejnosc.size(); ++i) {
        const auto g = grupa_oferenta[kolejnosc[i]];
        if (zamkniete.count(g))
            return false;
        if (i + 1 < kolejnosc.size() && grupa_oferenta[kolejnosc[i + 1]] != g)
            zamkniete.insert(g);
    }
    return true;
}

} // namespace

TEST(mapa_par, average_linkage_matches_the_greedy_algorithm) {
    std::mt19937 g(7);
    for (const std::size_t n : {2u, 3u, 5u, 9u, 24u, 60u}) {
        for (int powtorzenie = 0; powtorzenie < 3; ++powtorzenie) {
            SCOPED_TRACE(n);
            // Random dissimilarities with no ties, and some negative, as the map's are.
            std::vector<float> d(n * n, 0.0f);
            std::uniform_real_distribution<float> u(-4.0f, 1.0f);
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = i + 1; j < n; ++j)
                    d[i * n + j] = d[j * n + i] = u(g);
            const auto scalenia = GrupujSrednimWiazaniem(d, n);
            ASSERT_EQ(scalenia.size(), n - 1);
            const auto nasze = Klastry(scalenia, n);
            const auto wzor = Zachlanne(d, n);
            ASSERT_EQ(nasze.size(), wzor.size());
            for (auto a = nasze.begin(), b = wzor.begin(); a != nasze.end(); ++a, ++b) {
                EXPECT_EQ(a->first, b->first);
                EXPECT_NEAR(a->second, b->second, 1e-4f);
            }
            // Left children hold the smaller leaf, and the leaves come out as a permutation.
            const auto liscie = KolejnoscLisci(scalenia, n);
            std::vector<std::uint32_t> posortowane = liscie;
            std::sort(posortowane.begin(), posortowane.end());
            std::vector<std::uint32_t> wszystkie(n);
            std::iota(wszystkie.begin(), wszystkie.end(), 0u);
            EXPECT_EQ(posortowane, wszystkie);
            EXPECT_EQ(liscie.front(), 0u);
        }
    }
    EXPECT_TRUE(GrupujSrednimWiazaniem({}, 0).empty());
    EXPECT_TRUE(GrupujSrednimWiazaniem({0.0f}, 1).empty());
    EXPECT_EQ(KolejnoscLisci({}, 1), std::vector<std::uint32_t>{0});
    EXPECT_TRUE(KolejnoscLisci({}, 0).empty());
    // All dissimilarities equal: still n - 1 merges and every leaf once.
    const auto rowne = GrupujSrednimWiazaniem(std::vector<float>(36, 1.0f), 6);
    EXPECT_EQ(rowne.size(), 5u);
    EXPECT_EQ(KolejnoscLisci(rowne, 6).size(), 6u);
}

TEST(mapa_par, differences_in_the_order_shown) {
    // Two pairs that share all they can and one bidder apart; A = 6.
    const auto t = testy::TabelaTestowa({{0, 1}, {2, 3, 4}, {0, 1}, {2, 3}, {5}}, 6);
    OpcjeAnalizy opcje;
    opcje.Proby = 10;
    const auto w = Analizuj(t, opcje);
    ASSERT_TRUE(w.Mapa);
    const MapaPar& m = *w.Mapa;
    ASSERT_EQ(m.Rozmiar(), 5u);
    std::vector<std::size_t> pozycja(5);
    for (std::size_t r = 0; r < 5; ++r)
        pozycja[m.Kolejnosc[r]] = r;
    const auto Roznica = [&](std::uint32_t i, std::uint32_t j) { return m.Roznica(pozycja[i], pozycja[j]); };
    EXPECT_FLOAT_EQ(Roznica(0, 2), 2.0f - 4.0f / 6.0f);
    EXPECT_FLOAT_EQ(Roznica(1, 3), 2.0f - 6.0f / 6.0f);
    EXPECT_FLOAT_EQ(Roznica(3, 1), Roznica(1, 3));
    EXPECT_FLOAT_EQ(Roznica(0, 1), 0.0f - 6.0f / 6.0f);
    EXPECT_FLOAT_EQ(Roznica(4, 1), -3.0f / 6.0f);
    for (std::size_t r = 0; r < 5; ++r)
        EXPECT_EQ(m.Roznica(r, r), 0.0f);
    EXPECT_FLOAT_EQ(m.Skala, 2.0f - 4.0f / 6.0f);
    // The two pairs that keep together sit side by side.
    EXPECT_EQ(std::abs(static_cast<int>(pozycja[0]) - static_cast<int>(pozycja[2])), 1);
    EXPECT_EQ(std::abs(static_cast<int>(pozycja[1]) - static_cast<int>(pozycja[3])), 1);
}

TEST(mapa_par, a_planted_split_comes_out_in_blocks) {
    // Bidders dealt round-robin into groups of unequal size, each group within its own areas, offers from
    // 2 to 9, and a big bidder that bids everywhere and belongs to no group: the table's own order mixes
    // the groups, the map's keeps each together.
    std::mt19937 g(3);
    const std::vector<std::uint32_t> obszary_grupy = {12, 8, 10, 6};
    std::vector<std::uint32_t> poczatek(obszary_grupy.size() + 1, 0);
    std::partial_sum(obszary_grupy.begin(), obszary_grupy.end(), poczatek.begin() + 1);
    const std::uint32_t A = poczatek.back();
    std::vector<std::vector<std::uint32_t>> obszary;
    std::vector<std::uint32_t> grupa;
    for (std::uint32_t f = 0; f < 30; ++f) {
        const std::uint32_t gr = f % 7 < 3 ? 0 : f % 7 < 5 ? 1 : f % 7 < 6 ? 2 : 3;
        std::vector<std::uint32_t> wlasne(obszary_grupy[gr]);
        std::iota(wlasne.begin(), wlasne.end(), poczatek[gr]);
        std::shuffle(wlasne.begin(), wlasne.end(), g);
        wlasne.resize(std::min<std::size_t>(wlasne.size(), 2 + g() % 8));
        std::sort(wlasne.begin(), wlasne.end());
        obszary.push_back(wlasne);
        grupa.push_back(gr);
    }
    std::vector<std::uint32_t> wszedzie(A);
    std::iota(wszedzie.begin(), wszedzie.end(), 0u);
    obszary.push_back(wszedzie);
    grupa.push_back(99);
    ASSERT_FALSE(Ciagle(
        [] {
            std::vector<std::uint32_t> v(31);
            std::iota(v.begin(), v.end(), 0u);
            return v;
        }(),
        grupa))
        << "the table's own order must mix the groups, or the test proves nothing";

    OpcjeAnalizy opcje;
    opcje.Proby = 10;
    opcje.Limit.MaksKrokow = 1000; // the exact tails are not what this test is about
    const auto w = Analizuj(testy::TabelaTestowa(obszary, A), opcje);
    ASSERT_TRUE(w.Mapa);
    EXPECT_TRUE(Ciagle(w.Mapa->Kolejnosc, grupa));
    // Inside a block the differences are mostly positive, between blocks never (they share nothing).
    std::size_t dodatnie = 0, wewnatrz = 0;
    for (std::size_t r = 0; r < 31; ++r)
        for (std::size_t c = 0; c < 31; ++c) {
            const auto gr = grupa[w.Mapa->Kolejnosc[r]], gc = grupa[w.Mapa->Kolejnosc[c]];
            if (r == c || gr == 99 || gc == 99)
                continue;
            if (gr == gc) {
                ++wewnatrz;
                dodatnie += w.Mapa->Roznica(r, c) > 0;
            } else {
                EXPECT_LT(w.Mapa->Roznica(r, c), 0.0f);
            }
        }
    EXPECT_GT(dodatnie, wewnatrz * 3 / 4);
}

TEST(mapa_par, not_drawn_beyond_its_limit) {
    // One offer each in A = 2 areas: the pairs are quick, the map would hold (limit + 1)^2 numbers.
    std::vector<std::vector<std::uint32_t>> obszary;
    for (std::size_t f = 0; f <= kMaksOferentowMapy; ++f)
        obszary.push_back({static_cast<std::uint32_t>(f % 2)});
    OpcjeAnalizy opcje;
    opcje.Proby = 1;
    opcje.Limit.MaksKrokow = 1000;
    const auto w = Analizuj(testy::TabelaTestowa(obszary, 2), opcje);
    EXPECT_FALSE(w.Mapa);
    EXPECT_FALSE(w.Pary.empty());
    EXPECT_NE(std::find_if(w.Ostrzezenia.begin(), w.Ostrzezenia.end(),
                           [](const std::string& s) {
                               return s.find("mapy par nie narysowano") != std::string::npos;
                           }),
              w.Ostrzezenia.end());
}
