// The fixed-margins null model: the curveball chain keeps both margins and its pair statistics at every
// step, visits the tables with given margins uniformly, and the autocorrelation time it is tuned by.

#include "analysis/model_staly.hpp"

#include <gtest/gtest.h>

#include <boost/math/special_functions/gamma.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <map>
#include <random>

using namespace zmowy;

namespace {

using Tablica = std::vector<std::vector<std::uint32_t>>;

std::vector<std::int64_t> SumyKolumn(const Tablica& t, std::uint32_t kolumny) {
    std::vector<std::int64_t> n(kolumny, 0);
    for (const auto& w : t)
        for (const auto a : w)
            ++n[a];
    return n;
}

Tablica Stan(const LancuchWymian& l) {
    Tablica t;
    for (std::size_t i = 0; i < l.LiczbaOferentow(); ++i) {
        const auto w = l.Obszary(i);
        t.emplace_back(w.begin(), w.end());
    }
    return t;
}

std::uint32_t Wspolne(const std::vector<std::uint32_t>& x, const std::vector<std::uint32_t>& y) {
    std::uint32_t s = 0;
    for (const auto a : x)
        s += std::binary_search(y.begin(), y.end(), a) ? 1 : 0;
    return s;
}

/// A random table: each cell present with probability `gestosc`.
Tablica LosowaTablica(std::mt19937& g, std::size_t F, std::uint32_t kolumny, double gestosc) {
    std::bernoulli_distribution b(gestosc);
    Tablica t(F);
    for (auto& w : t)
        for (std::uint32_t a = 0; a < kolumny; ++a)
            if (b(g))
                w.push_back(a);
    return t;
}

} // namespace

TEST(model_staly, exact_bounded_draws) {
    std::mt19937_64 g(3);
    // Every value of a small range about equally often, and never one outside it; a range of one is 0.
    for (const std::uint64_t r : {1ull, 3ull, 7ull, (1ull << 63) + 5}) {
        std::map<std::uint64_t, int> ile;
        for (int i = 0; i < 30'000; ++i) {
            const auto v = LosujPonizej(g, r);
            ASSERT_LT(v, r);
            ++ile[r < 10 ? v : v >> 61];
        }
        if (r < 10) {
            for (std::uint64_t v = 0; v < r; ++v)
                EXPECT_NEAR(ile[v], 30'000.0 / static_cast<double>(r), 600) << r << " " << v;
        }
    }
}

TEST(model_staly, every_step_keeps_both_margins_and_the_pair_statistics) {
    std::mt19937 g(17);
    for (int przypadek = 0; przypadek < 40; ++przypadek) {
        const std::size_t F = 2 + g() % 8;
        const auto kolumny = static_cast<std::uint32_t>(1 + g() % 10);
        const Tablica poczatek = LosowaTablica(g, F, kolumny, 0.2 + 0.006 * static_cast<double>(g() % 100));
        LancuchWymian l(poczatek, g());
        const auto n = SumyKolumn(poczatek, kolumny);
        // Brute-force tallies of the samples, to compare with the chain's lazy ones.
        const StatystykiPar obs = LiczStatystykiPar(poczatek);
        std::vector<std::uint32_t> b(F * (F - 1) / 2, 0);
        std::int64_t bz = 0, bc = 0;
        for (int krok = 1; krok <= 200; ++krok) {
            l.Krok();
            const Tablica t = Stan(l);
            ASSERT_EQ(SumyKolumn(t, kolumny), n);
            for (std::size_t i = 0; i < F; ++i) {
                ASSERT_EQ(t[i].size(), poczatek[i].size());
                ASSERT_TRUE(std::adjacent_find(t[i].begin(), t[i].end(), std::greater_equal<>()) ==
                            t[i].end())
                    << "rows stay ascending and distinct";
            }
            for (std::size_t i = 0; i < F; ++i)
                for (std::size_t j = i + 1; j < F; ++j)
                    ASSERT_EQ(l.Wspolne(i, j), Wspolne(t[i], t[j]));
            const StatystykiPar st = LiczStatystykiPar(t);
            ASSERT_EQ(l.Rozlaczne(), st.Rozlaczne);
            ASSERT_TRUE(l.SumaCScore() == st.SumaCScore);
            if (krok % 3 == 0) {
                l.Probka();
                bz += st.Rozlaczne >= obs.Rozlaczne ? 1 : 0;
                bc += st.SumaCScore >= obs.SumaCScore ? 1 : 0;
                for (std::size_t i = 0; i < F; ++i)
                    for (std::size_t j = i + 1; j < F; ++j)
                        b[l.Miejsce(i, j)] +=
                            Wspolne(t[i], t[j]) <= Wspolne(poczatek[i], poczatek[j]) ? 1 : 0;
            }
        }
        EXPECT_EQ(l.Probki(), 66);
        EXPECT_EQ(l.NieMniejRozlacznych(), bz);
        EXPECT_EQ(l.NieMniejCScore(), bc);
        EXPECT_EQ(l.NieWiecejWspolnych(), b);
    }
}

TEST(model_staly, rows_that_cannot_change_take_no_part) {
    // Bidder 0 has no offers and bidder 3 bids in every area anybody bids in: only 1 and 2 trade.
    const Tablica t = {{}, {0, 1}, {2}, {0, 1, 2}};
    LancuchWymian l(t, 1);
    EXPECT_EQ(l.Aktywni(), 2u);
    l.Kroki(100);
    EXPECT_TRUE(l.Obszary(0).empty());
    EXPECT_EQ(Stan(l)[3], t[3]);
    // A single active row: nothing can move.
    LancuchWymian jeden({{0}, {0, 1}}, 1);
    EXPECT_EQ(jeden.Aktywni(), 1u);
    jeden.Kroki(10);
    EXPECT_EQ(Stan(jeden), (Tablica{{0}, {0, 1}}));
}

TEST(model_staly, visits_every_table_with_the_margins_equally_often) {
    struct Przypadek {
        std::vector<std::int64_t> wiersze, kolumny;
    };
    for (const auto& [wiersze, kolumny] : std::vector<Przypadek>{
             {{2, 1, 3}, {2, 1, 2, 1}},       // 3 x 4
             {{2, 2, 2, 2}, {2, 2, 2, 2}},    // 4 x 4, 90 tables
             {{1, 3, 2, 1}, {3, 1, 2, 1}},    // 4 x 4, unequal margins
             {{1, 1, 1, 2, 3}, {4, 2, 1, 1}}, // 5 x 4
         }) {
        const auto C = static_cast<std::uint32_t>(kolumny.size());
        // Every table with these margins, as the rows' bit masks.
        std::vector<std::vector<std::uint32_t>> maski(wiersze.size());
        for (std::size_t i = 0; i < wiersze.size(); ++i)
            for (std::uint32_t m = 0; m < (1u << C); ++m)
                if (std::popcount(m) == wiersze[i])
                    maski[i].push_back(m);
        std::map<std::uint64_t, std::size_t> tablice; // code -> index
        std::vector<std::size_t> nr(wiersze.size(), 0);
        const auto Kod = [&](const std::vector<std::uint32_t>& rzedy) {
            std::uint64_t k = 0;
            for (const auto m : rzedy)
                k = k << C | m;
            return k;
        };
        Tablica start;
        while (true) {
            std::vector<std::uint32_t> rzedy;
            std::vector<std::int64_t> n(C, 0);
            for (std::size_t i = 0; i < wiersze.size(); ++i) {
                rzedy.push_back(maski[i][nr[i]]);
                for (std::uint32_t a = 0; a < C; ++a)
                    n[a] += (rzedy.back() >> a) & 1u;
            }
            if (n == kolumny) {
                tablice.emplace(Kod(rzedy), tablice.size());
                if (start.empty())
                    for (const auto m : rzedy) {
                        start.emplace_back();
                        for (std::uint32_t a = 0; a < C; ++a)
                            if ((m >> a) & 1u)
                                start.back().push_back(a);
                    }
            }
            std::size_t i = 0;
            while (i < nr.size() && ++nr[i] == maski[i].size())
                nr[i++] = 0;
            if (i == nr.size())
                break;
        }
        ASSERT_GE(tablice.size(), 5u);

        LancuchWymian l(start, 20241216, false);
        l.Kroki(1000);
        const int N = 20'000 * static_cast<int>(tablice.size()) / 10;
        std::vector<double> ile(tablice.size(), 0);
        for (int s = 0; s < N; ++s) {
            l.Kroki(30); // far beyond the chain's memory on tables this small
            std::vector<std::uint32_t> rzedy;
            for (std::size_t i = 0; i < wiersze.size(); ++i) {
                std::uint32_t m = 0;
                for (const auto a : l.Obszary(i))
                    m |= 1u << a;
                rzedy.push_back(m);
            }
            const auto it = tablice.find(Kod(rzedy));
            ASSERT_NE(it, tablice.end()) << "a table with other margins";
            ++ile[it->second];
        }
        const double e = static_cast<double>(N) / static_cast<double>(tablice.size());
        double chi2 = 0;
        for (const double o : ile)
            chi2 += (o - e) * (o - e) / e;
        const double df = static_cast<double>(tablice.size() - 1);
        const double p = boost::math::gamma_q(df / 2, chi2 / 2);
        EXPECT_GT(p, 1e-3) << tablice.size() << " tables, chi2 = " << chi2;
        // A sampler that kept to part of the tables (or stayed put) would be far from uniform.
        EXPECT_GT(*std::min_element(ile.begin(), ile.end()), 0.5 * e);
    }
}

TEST(model_staly, autocorrelation_time) {
    std::mt19937_64 g(5);
    std::normal_distribution<double> z;
    for (const double r : {0.0, 0.5, 0.8, 0.95}) {
        std::vector<double> x(400'000);
        double v = 0;
        for (auto& xi : x)
            xi = v = r * v + z(g);
        const double tau = (1 + r) / (1 - r);
        EXPECT_NEAR(CzasAutokorelacji(x), tau, 0.08 * tau) << r;
    }
    EXPECT_EQ(CzasAutokorelacji(std::vector<double>(50, 3.0)), 0.0);
}
