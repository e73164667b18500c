// The fixed-margins null model: the curveball chain keeps both margins and its pair statistics at every
// step, visits the tables with given margins uniformly and gives their tails, the autocorrelation time
// it is tuned by, and the null inside the analysis: unequal areas alone against a planted split.

#include "analysis/analiza.hpp"
#include "analysis/json_analizy.hpp"
#include "analysis/model_staly.hpp"
#include "model/arytmetyka.hpp"

#include "tests/tabela_testowa.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <boost/math/special_functions/gamma.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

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
        std::sort(t.back().begin(), t.back().end()); // the chain keeps rows in no order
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
        const auto ziarno = g();
        LancuchWymian l(poczatek, ziarno);
        // The same chain counting afresh at each sample must agree sample by sample.
        LancuchWymian od_nowa(poczatek, ziarno, SledzeniePar::Przeliczane);
        const auto n = SumyKolumn(poczatek, kolumny);
        // Brute-force tallies of the samples, to compare with the chain's lazy ones.
        const StatystykiPar obs = LiczStatystykiPar(poczatek);
        std::vector<std::uint32_t> b(F * (F - 1) / 2, 0), gorne(F * (F - 1) / 2, 0);
        std::int64_t bz = 0, bc = 0;
        for (int krok = 1; krok <= 200; ++krok) {
            l.Krok();
            od_nowa.Krok();
            const Tablica t = Stan(l);
            ASSERT_EQ(SumyKolumn(t, kolumny), n);
            for (std::size_t i = 0; i < F; ++i) {
                ASSERT_EQ(t[i].size(), poczatek[i].size());
                ASSERT_TRUE(std::adjacent_find(t[i].begin(), t[i].end(), std::greater_equal<>()) ==
                            t[i].end())
                    << "rows stay distinct";
            }
            for (std::size_t i = 0; i < F; ++i)
                for (std::size_t j = i + 1; j < F; ++j)
                    ASSERT_EQ(l.Wspolne(i, j), Wspolne(t[i], t[j]));
            const StatystykiPar st = LiczStatystykiPar(t);
            ASSERT_EQ(l.Rozlaczne(), st.Rozlaczne);
            ASSERT_TRUE(l.SumaCScore() == st.SumaCScore);
            if (krok % 3 == 0) {
                l.Probka();
                od_nowa.Probka();
                ASSERT_EQ(Stan(od_nowa), t);
                ASSERT_EQ(od_nowa.Rozlaczne(), st.Rozlaczne);
                ASSERT_TRUE(od_nowa.SumaCScore() == st.SumaCScore);
                bz += st.Rozlaczne >= obs.Rozlaczne ? 1 : 0;
                bc += st.SumaCScore >= obs.SumaCScore ? 1 : 0;
                for (std::size_t i = 0; i < F; ++i)
                    for (std::size_t j = i + 1; j < F; ++j) {
                        b[l.Miejsce(i, j)] +=
                            Wspolne(t[i], t[j]) <= Wspolne(poczatek[i], poczatek[j]) ? 1 : 0;
                        gorne[l.Miejsce(i, j)] +=
                            Wspolne(t[i], t[j]) >= Wspolne(poczatek[i], poczatek[j]) ? 1 : 0;
                    }
            }
        }
        EXPECT_EQ(l.Probki(), 66);
        EXPECT_EQ(l.NieMniejRozlacznych(), bz);
        EXPECT_EQ(l.NieMniejCScore(), bc);
        EXPECT_EQ(l.NieWiecejWspolnych(), b);
        EXPECT_EQ(od_nowa.NieMniejRozlacznych(), bz);
        EXPECT_EQ(od_nowa.NieMniejCScore(), bc);
        EXPECT_EQ(od_nowa.NieWiecejWspolnych(), b);
        EXPECT_EQ(l.NieMniejWspolnych(), gorne);
        EXPECT_EQ(od_nowa.NieMniejWspolnych(), gorne);
    }
}

TEST(model_staly, the_cheaper_bookkeeping_by_the_tables_shape) {
    // Few bidders sharing much: counting afresh. Counting afresh visits only the pairs sharing an area,
    // so following trades wins only when samples come every few trades (here every one) in a sparse
    // table; at the default thinning of a sparse table counting afresh is the cheaper again.
    std::mt19937 g(4);
    EXPECT_EQ(TanszeSledzenie(LosowaTablica(g, 10, 20, 0.4), 50), SledzeniePar::Przeliczane);
    Tablica rzadka;
    for (std::uint32_t i = 0; i < 3000; ++i)
        rzadka.push_back({i % 20000, (i * 7 + 1) % 20000, (i * 13 + 5) % 20000});
    EXPECT_EQ(TanszeSledzenie(rzadka, 1), SledzeniePar::Przyrostowe);
    EXPECT_EQ(TanszeSledzenie(rzadka, 5 * 3000), SledzeniePar::Przeliczane);
    EXPECT_EQ(TanszeSledzenie(Tablica(5), 10), SledzeniePar::Przeliczane); // no offers at all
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

namespace {

/// Every 0/1 table with these row and column sums, rows as ascending area lists.
std::vector<Tablica> WszystkieTablice(const std::vector<std::int64_t>& wiersze,
                                      const std::vector<std::int64_t>& kolumny) {
    const auto C = static_cast<std::uint32_t>(kolumny.size());
    std::vector<std::vector<std::uint32_t>> maski(wiersze.size());
    for (std::size_t i = 0; i < wiersze.size(); ++i)
        for (std::uint32_t m = 0; m < (1u << C); ++m)
            if (std::popcount(m) == wiersze[i])
                maski[i].push_back(m);
    std::vector<Tablica> wynik;
    std::vector<std::size_t> nr(wiersze.size(), 0);
    while (true) {
        Tablica t;
        for (std::size_t i = 0; i < wiersze.size(); ++i) {
            t.emplace_back();
            for (std::uint32_t a = 0; a < C; ++a)
                if ((maski[i][nr[i]] >> a) & 1u)
                    t.back().push_back(a);
        }
        if (SumyKolumn(t, C) == kolumny)
            wynik.push_back(t);
        std::size_t i = 0;
        while (i < nr.size() && ++nr[i] == maski[i].size())
            nr[i++] = 0;
        if (i == nr.size())
            break;
    }
    return wynik;
}

struct Brzegi {
    std::vector<std::int64_t> wiersze, kolumny;
};
const std::vector<Brzegi> kMaleTablice = {
    {{2, 1, 3}, {2, 1, 2, 1}},       // 3 x 4
    {{2, 2, 2, 2}, {2, 2, 2, 2}},    // 4 x 4, 90 tables
    {{1, 3, 2, 1}, {3, 1, 2, 1}},    // 4 x 4, unequal margins
    {{1, 1, 1, 2, 3}, {4, 2, 1, 1}}, // 5 x 4
};

} // namespace

TEST(model_staly, visits_every_table_with_the_margins_equally_often) {
    for (const auto& [wiersze, kolumny] : kMaleTablice) {
        const auto wszystkie = WszystkieTablice(wiersze, kolumny);
        ASSERT_GE(wszystkie.size(), 5u);
        std::map<Tablica, std::size_t> numer;
        for (const auto& t : wszystkie)
            numer.emplace(t, numer.size());

        LancuchWymian l(wszystkie.front(), 20241216, SledzeniePar::Brak);
        l.Kroki(1000);
        const int N = 2'000 * static_cast<int>(wszystkie.size());
        std::vector<double> ile(wszystkie.size(), 0);
        for (int s = 0; s < N; ++s) {
            l.Kroki(30); // far beyond the chain's memory on tables this small
            const auto it = numer.find(Stan(l));
            ASSERT_NE(it, numer.end()) << "a table with other margins";
            ++ile[it->second];
        }
        const double e = static_cast<double>(N) / static_cast<double>(wszystkie.size());
        double chi2 = 0;
        for (const double o : ile)
            chi2 += (o - e) * (o - e) / e;
        const double df = static_cast<double>(wszystkie.size() - 1);
        const double p = boost::math::gamma_q(df / 2, chi2 / 2);
        EXPECT_GT(p, 1e-3) << wszystkie.size() << " tables, chi2 = " << chi2;
        // A sampler that kept to part of the tables (or stayed put) would be far from uniform.
        EXPECT_GT(*std::min_element(ile.begin(), ile.end()), 0.5 * e);
    }
}

TEST(model_staly, p_values_against_the_enumerated_tables) {
    // Each table of the margins in turn as the observed one: the chain's tails against the exact shares
    // of all tables with Z >= observed, C-score >= observed, s_ij <= observed and s_ij >= observed.
    for (const auto& [wiersze, kolumny] : kMaleTablice) {
        const auto wszystkie = WszystkieTablice(wiersze, kolumny);
        const std::size_t F = wiersze.size();
        for (std::size_t o = 0; o < wszystkie.size(); o += 7) {
            const Tablica& obs = wszystkie[o];
            const auto st = LiczStatystykiPar(obs);
            double pz = 0, pc = 0;
            std::vector<double> ps(F * (F - 1) / 2, 0), pg(F * (F - 1) / 2, 0);
            for (const auto& t : wszystkie) {
                const auto s = LiczStatystykiPar(t);
                pz += s.Rozlaczne >= st.Rozlaczne ? 1 : 0;
                pc += s.SumaCScore >= st.SumaCScore ? 1 : 0;
                std::size_t r = 0;
                for (std::size_t i = 0; i < F; ++i)
                    for (std::size_t j = i + 1; j < F; ++j, ++r) {
                        ps[r] += Wspolne(t[i], t[j]) <= Wspolne(obs[i], obs[j]) ? 1 : 0;
                        pg[r] += Wspolne(t[i], t[j]) >= Wspolne(obs[i], obs[j]) ? 1 : 0;
                    }
            }
            const auto T = static_cast<double>(wszystkie.size());
            std::vector<Para> pary;
            for (std::uint32_t i = 0; i < F; ++i)
                for (std::uint32_t j = i + 1; j < F; ++j)
                    pary.push_back({i, j, Wspolne(obs[i], obs[j])});
            const int N = 20'000;
            const auto w =
                LosujModelStaly(obs, N, std::nullopt, std::nullopt, static_cast<std::uint32_t>(o + 1), pary);
            ASSERT_TRUE(w);
            const auto Blisko = [&](double mc, double dokladne, const char* co) {
                // (b + 1) / (N + 1) within five standard errors of the exact share.
                EXPECT_NEAR(mc, dokladne, 5 * std::sqrt(dokladne * (1 - dokladne) / N) + 2.0 / N)
                    << co << ", table " << o << " of " << wszystkie.size();
            };
            Blisko(w->Rozlaczne.p, pz / T, "Z");
            Blisko(w->CScore.p, pc / T, "C-score");
            for (std::size_t r = 0; r < pary.size(); ++r) {
                Blisko(pary[r].PDolnyStaly, ps[r] / T, "s");
                Blisko(pary[r].PGornyStaly, pg[r] / T, "s, upper");
            }
            EXPECT_EQ(w->Rozlaczne.N, N);
            EXPECT_FALSE(w->Przerwana);
        }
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

// The fixed-margins null inside the analysis.

namespace {

/// `grupy` groups of `na_grupe` bidders, each group with its own areas; bidder i bids in its group's area a
/// with probability p[a], independently. Given the margins every table is then equally likely (its
/// probability is a product over areas of p^n (1 - p)^(F - n)), so the fixed-margins null holds exactly
/// for one group, whatever the spread of p.
TabelaOfert Bernoulli(std::uint32_t grupy, std::uint32_t na_grupe, const std::vector<double>& p,
                      std::uint32_t ziarno) {
    std::mt19937_64 g(ziarno);
    std::uniform_real_distribution<double> u;
    Tablica t;
    const auto na_obszar = static_cast<std::uint32_t>(p.size());
    for (std::uint32_t gr = 0; gr < grupy; ++gr)
        for (std::uint32_t f = 0; f < na_grupe; ++f) {
            t.emplace_back();
            for (std::uint32_t a = 0; a < na_obszar; ++a)
                if (u(g) < p[a])
                    t.back().push_back(gr * na_obszar + a);
        }
    return testy::TabelaTestowa(t, grupy * na_obszar);
}

std::vector<double> Wagi(std::uint32_t ciezkie, double pc, std::uint32_t lekkie, double pl) {
    std::vector<double> p(ciezkie, pc);
    p.insert(p.end(), lekkie, pl);
    return p;
}

} // namespace

TEST(model_staly, areas_of_unequal_pull_alone_alarm_the_independent_null_but_not_this_one) {
    // 30 bidders, 10 areas that draw most of them and 50 that draw few; nobody colludes.
    const auto t = Bernoulli(1, 30, Wagi(10, 0.6, 50, 0.03), 11);
    OpcjeAnalizy opcje;
    opcje.Proby = 4000;
    opcje.Ziarno = 3;
    opcje.Limit.MaksKrokow = 5'000'000; // the trials say it; the exact tails are checked elsewhere
    const auto w = Analizuj(t, opcje);
    // Under independent bidding the bids pile up in few areas: far too few competitive areas.
    EXPECT_LT(w.McObszary.p, 0.001);
    ASSERT_TRUE(w.Staly);
    EXPECT_GT(w.Staly->Rozlaczne.p, 0.05);
    EXPECT_GT(w.Staly->CScore.p, 0.05);
    for (const Para& p : w.Pary)
        EXPECT_GE(p.QDolnyStaly, 0.05) << p.a << " " << p.b;
    EXPECT_EQ(w.Staly->Rozlaczne.N, 4000);
    EXPECT_EQ(w.Staly->Aktywni, 30);
    EXPECT_EQ(w.Staly->Przerzedzenie, DomyslnePrzerzedzenie(30));
    EXPECT_EQ(w.Staly->Rozgrzewka, DomyslnaRozgrzewka(30));
}

TEST(model_staly, a_planted_split_is_flagged_when_the_areas_differ_in_pull) {
    // Two groups of four, each keeping to its own 10 areas: 5 that nearly all of the group bid in and 5
    // that fewer do. The collisions are fixed at their low observed value under this null, so a pair
    // sharing none is less surprising than under independent bidding; the market-wide counts carry most
    // of the signal.
    const auto t = Bernoulli(2, 4, Wagi(5, 0.95, 5, 0.7), 5);
    OpcjeAnalizy opcje;
    opcje.Proby = 4000;
    opcje.Ziarno = 9;
    opcje.Niezalezni = false;
    const auto w = Analizuj(t, opcje);
    ASSERT_TRUE(w.Staly);
    EXPECT_FALSE(w.Niezalezni);
    EXPECT_LT(w.Staly->Rozlaczne.p, 0.001);
    EXPECT_LT(w.Staly->CScore.p, 0.001);
    // Only the fixed-margins tails ran, so the pairs are in their order; the top is cross-group pairs,
    // and no pair within a group is marked.
    const auto Grupa = [](std::uint32_t f) { return f / 4; };
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_NE(Grupa(w.Pary[i].a), Grupa(w.Pary[i].b)) << i;
    std::size_t oznaczone = 0;
    for (std::size_t i = 0; i < w.Pary.size(); ++i) {
        const Para& p = w.Pary[i];
        if (i > 0) {
            EXPECT_LE(w.Pary[i - 1].PDolnyStaly, p.PDolnyStaly);
        }
        if (p.QDolnyStaly < 0.05) {
            ++oznaczone;
            EXPECT_NE(Grupa(p.a), Grupa(p.b));
        }
    }
    EXPECT_GE(oznaczone, 10u);
}

TEST(model_staly, the_same_seed_gives_the_same_chain_and_a_stop_keeps_the_samples_taken) {
    const auto t = Bernoulli(1, 8, Wagi(4, 0.7, 8, 0.3), 2);
    OpcjeAnalizy opcje;
    opcje.Proby = 20'000;
    opcje.Ziarno = 77;
    opcje.Niezalezni = false;
    const auto a = Analizuj(t, opcje), b = Analizuj(t, opcje);
    ASSERT_TRUE(a.Staly && b.Staly);
    EXPECT_EQ(a.Staly->Rozlaczne.b, b.Staly->Rozlaczne.b);
    EXPECT_EQ(a.Staly->CScore.b, b.Staly->CScore.b);
    for (std::size_t i = 0; i < a.Pary.size(); ++i)
        EXPECT_EQ(a.Pary[i].PDolnyStaly, b.Pary[i].PDolnyStaly);
    opcje.Ziarno = 78;
    const auto c = Analizuj(t, opcje);
    EXPECT_NE(std::tie(a.Staly->Rozlaczne.b, a.Staly->CScore.b),
              std::tie(c.Staly->Rozlaczne.b, c.Staly->CScore.b));

    // Stopped after the burn-in's piece: no sample, so no p-values, and a warning says so.
    const auto przed = Analizuj(t, opcje, [](std::int64_t, std::int64_t) { return false; });
    EXPECT_FALSE(przed.Staly);
    EXPECT_TRUE(przed.Przerwana);
    ASSERT_FALSE(przed.Ostrzezenia.empty());
    EXPECT_NE(przed.Ostrzezenia.back().find("przed pierwszą próbką"), std::string::npos);

    // Stopped later: the samples taken, and progress counts the trials before the chain's samples.
    opcje.Niezalezni = true;
    std::int64_t ostatnie = 0;
    const auto w = Analizuj(t, opcje, [&](std::int64_t wykonane, std::int64_t wszystkie) {
        EXPECT_EQ(wszystkie, 40'000);
        ostatnie = wykonane;
        return wykonane <= 20'000;
    });
    ASSERT_TRUE(w.Staly);
    EXPECT_TRUE(w.Przerwana);
    EXPECT_EQ(w.McObszary.N, 20'000);
    EXPECT_TRUE(w.Staly->Przerwana);
    EXPECT_EQ(w.Staly->Rozlaczne.N, ostatnie - 20'000);
    EXPECT_GT(w.Staly->Rozlaczne.N, 0);
    EXPECT_LT(w.Staly->Rozlaczne.N, 20'000);
    EXPECT_NE(w.Ostrzezenia.back().find("próbkach z 20000"), std::string::npos);
}

TEST(model_staly, observed_pair_statistics_and_refused_options) {
    const Tablica obszary = {{0, 1, 2}, {1, 2, 3}, {3, 4, 5}, {}};
    const auto t = testy::TabelaTestowa(obszary, 6);
    OpcjeAnalizy opcje;
    opcje.Proby = 100;
    const auto w = Analizuj(t, opcje);
    // s: (0,1) 2, (0,2) 0, (1,2) 1, and bidder 3 shares nothing with anyone.
    ASSERT_TRUE(w.Dane.Rozlaczne && w.Dane.CScore);
    EXPECT_EQ(*w.Dane.Rozlaczne, 4);
    EXPECT_DOUBLE_EQ(*w.Dane.CScore, (1 * 1 + 3 * 3 + 2 * 2 + 0 + 0 + 0) / 6.0);
    EXPECT_EQ(LiczStatystykiPar(obszary).Rozlaczne, 4);

    const auto Blad = [&](std::optional<std::int64_t> rozgrzewka, std::optional<std::int64_t> przerzedzenie,
                          bool n, bool s) {
        OpcjeAnalizy o;
        o.Proby = 10;
        o.Rozgrzewka = rozgrzewka;
        o.Przerzedzenie = przerzedzenie;
        o.Niezalezni = n;
        o.Staly = s;
        try {
            Analizuj(t, o);
        } catch (const BladDanych& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(Blad(-2, std::nullopt, true, true),
              "Rozgrzewka łańcucha musi być liczbą wymian od 0 do 2147483647 "
              "(puste pole: domyślna); podano -2.");
    EXPECT_EQ(Blad(std::nullopt, 0, true, true),
              "Przerzedzenie łańcucha musi być liczbą wymian od 1 do 2147483647 "
              "(puste pole: domyślne); podano 0.");
    EXPECT_NE(Blad(std::int64_t{1} << 31, std::nullopt, true, true).find("podano 2147483648"),
              std::string::npos);
    EXPECT_NE(Blad(std::nullopt, std::nullopt, false, false).find("co najmniej jeden model zerowy"),
              std::string::npos);
    EXPECT_EQ(Blad(0, 1, false, true), "");
    // Without the independent null its tests keep their defaults and the chain uses the given steps.
    OpcjeAnalizy o;
    o.Proby = 50;
    o.Rozgrzewka = 0;
    o.Przerzedzenie = 3;
    o.Niezalezni = false;
    const auto s = Analizuj(t, o);
    EXPECT_FALSE(s.Niezalezni);
    EXPECT_FALSE(s.DokladneKolizje);
    EXPECT_EQ(s.McObszary.N, 0);
    ASSERT_TRUE(s.Staly);
    EXPECT_EQ(s.Staly->Rozgrzewka, 0);
    EXPECT_EQ(s.Staly->Przerzedzenie, 3);
    EXPECT_EQ(s.Staly->Aktywni, 3);
}

TEST(model_staly, json_keys) {
    const auto t = testy::TabelaTestowa({{0, 1}, {2}, {1, 2}, {0, 3}}, 4);
    const auto Json = [&](const OpcjeAnalizy& o) {
        std::ostringstream out;
        ZapiszJsonAnalizy(out, t, Analizuj(t, o), "dane.csv");
        return nlohmann::json::parse(out.str());
    };
    OpcjeAnalizy opcje;
    opcje.Proby = 300;
    opcje.Ziarno = 12;
    opcje.Przerzedzenie = 7;
    const auto w = Analizuj(t, opcje);
    const auto j = Json(opcje);
    EXPECT_EQ(j["nulls"], nlohmann::json({"independent", "fixed"}));
    EXPECT_EQ(j["Z"], 3); // (0,1), (1,3), (2,3)
    EXPECT_EQ(j["C_score"].get<double>(), *w.Dane.CScore);
    const auto& f = j["fixed"];
    EXPECT_EQ(f["trials"], 300);
    EXPECT_EQ(f["trials_requested"], 300);
    EXPECT_EQ(f["stopped"], false);
    EXPECT_EQ(f["burnin"], DomyslnaRozgrzewka(4));
    EXPECT_EQ(f["thin"], 7);
    EXPECT_EQ(f["seed"], 12);
    EXPECT_EQ(f["generator"], "mt19937_64");
    EXPECT_EQ(f["Z"], 3);
    EXPECT_EQ(f["p_Z"].get<double>(), w.Staly->Rozlaczne.p);
    EXPECT_EQ(f["b_Z"], w.Staly->Rozlaczne.b);
    EXPECT_EQ(f["p_Z_interval"][0].get<double>(), w.Staly->Rozlaczne.Dolna);
    EXPECT_EQ(f["p_C_score"].get<double>(), w.Staly->CScore.p);
    EXPECT_EQ(f["p_C_score_interval"][1].get<double>(), w.Staly->CScore.Gorna);
    ASSERT_EQ(j["pairs"].size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(j["pairs"][i]["p_low_fixed"].get<double>(), w.Pary[i].PDolnyStaly);
        EXPECT_EQ(j["pairs"][i]["q_low_fixed"].get<double>(), w.Pary[i].QDolnyStaly);
    }

    opcje.Staly = false;
    const auto n = Json(opcje);
    EXPECT_EQ(n["nulls"], nlohmann::json({"independent"}));
    EXPECT_TRUE(n["fixed"].is_null());
    EXPECT_FALSE(n["pairs"][0].contains("p_low_fixed"));
    EXPECT_EQ(n["Z"], 3);

    opcje.Staly = true;
    opcje.Niezalezni = false;
    const auto s = Json(opcje);
    EXPECT_EQ(s["nulls"], nlohmann::json({"fixed"}));
    EXPECT_TRUE(s["exact"].is_null());
    EXPECT_TRUE(s["mc"].is_null());
    EXPECT_EQ(s["fixed"]["trials"], 300);
}

TEST(model_staly, the_sequential_rules_decision_and_the_pairs_marks) {
    // b of n against 0.05 at the 99.9 % interval: decided on the side of p = (b + 1) / (n + 1) only.
    const struct {
        std::int64_t b, n;
        bool rozstrzygniety;
    } testy[] = {{0, 1000, true},   {10, 1000, true},  {50, 1000, false}, {60, 1000, false},
                 {100, 1000, true}, {500, 1000, true}, {0, 100, false},   {1000, 1000, true}};
    for (const auto& t : testy)
        EXPECT_EQ(Rozstrzygniety(t.b, t.n, kProgPary), t.rozstrzygniety) << t.b << " z " << t.n;

    // The pairs' marks: settled when the same pairs are marked at both ends of their intervals.
    const auto Pary = [](std::size_t m, std::uint32_t reszta, std::vector<std::uint32_t> male) {
        std::vector<std::uint32_t> b(m, reszta);
        std::copy(male.begin(), male.end(), b.begin());
        return b;
    };
    // Nothing near a mark.
    EXPECT_TRUE(RozstrzygnietePary(Pary(10, 900, {}), 1000, 100'000));
    // One pair never in its tail of 1 000 samples: it may be marked or not.
    EXPECT_FALSE(RozstrzygnietePary(Pary(10, 900, {0}), 1000, 100'000));
    // Of 64 000 it is marked at either end.
    EXPECT_TRUE(RozstrzygnietePary(Pary(10, 57'000, {0}), 64'000, 100'000));
    // Among a million pairs, even the least p of 10^5 samples is not marked: settled.
    EXPECT_TRUE(RozstrzygnietePary(Pary(1'000'000, 900, {0}), 1000, 100'000));
    // Ten such pairs of ten at 1 000: marked at either end.
    EXPECT_TRUE(RozstrzygnietePary(Pary(10, 0, {}), 1000, 100'000));
}

TEST(model_staly, the_sequential_rule_stops_at_the_first_decided_look_with_the_chains_first_samples) {
    // A planted split decided at once, a market of unequal pull alone, and a sparse one whose pairs the
    // rule waits for; each against the chain asked for the same samples explicitly and for the looks
    // before.
    const TabelaOfert tabele[] = {Bernoulli(2, 4, Wagi(5, 0.95, 5, 0.7), 5),
                                  Bernoulli(1, 8, Wagi(4, 0.7, 8, 0.3), 2),
                                  Bernoulli(1, 12, Wagi(3, 0.5, 30, 0.08), 4)};
    constexpr std::int64_t N = 8'000; // looks at 1 000, 2 000 and 4 000
    std::set<std::int64_t> konce;
    for (const auto& t : tabele) {
        std::vector<Para> pary = LiczPary(t.ObszaryOferenta, static_cast<std::int64_t>(t.Obszary.size()));
        const auto s = LosujModelStaly(t.ObszaryOferenta, N, {}, {}, 21, pary, {}, true);
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->Sekwencyjnie);
        const std::int64_t n = s->Rozlaczne.N;
        konce.insert(n);
        EXPECT_TRUE(n == N || (n >= kPierwszyPrzeglad && n % kPierwszyPrzeglad == 0 &&
                               std::has_single_bit(static_cast<std::uint64_t>(n / kPierwszyPrzeglad))))
            << n;
        EXPECT_EQ(s->Powod == PowodKonca::Zamowione, n == N);
        // The same samples as N = n asked for: the same counts, p-values and marks.
        std::vector<Para> jawne = LiczPary(t.ObszaryOferenta, static_cast<std::int64_t>(t.Obszary.size()));
        const auto e = LosujModelStaly(t.ObszaryOferenta, n, {}, {}, 21, jawne);
        ASSERT_TRUE(e);
        EXPECT_FALSE(e->Sekwencyjnie);
        EXPECT_EQ(e->Powod, PowodKonca::Zamowione);
        EXPECT_EQ(std::tie(s->Rozlaczne.b, s->CScore.b), std::tie(e->Rozlaczne.b, e->CScore.b));
        EXPECT_EQ(s->Rozlaczne.p, PWartosc(s->Rozlaczne.b, n).p);
        for (std::size_t r = 0; r < pary.size(); ++r)
            ASSERT_EQ(std::tie(pary[r].PDolnyStaly, pary[r].QDolnyStaly, pary[r].PGornyStaly),
                      std::tie(jawne[r].PDolnyStaly, jawne[r].QDolnyStaly, jawne[r].PGornyStaly));
        // Decided where it stopped, and not at any look before: the same chain, looked at by hand.
        LancuchWymian l(t.ObszaryOferenta, 21, SledzeniePar::Przyrostowe);
        const auto aktywni = static_cast<std::int64_t>(l.Aktywni());
        l.Kroki(DomyslnaRozgrzewka(aktywni));
        for (std::int64_t przeglad = kPierwszyPrzeglad; przeglad <= n && przeglad < N; przeglad *= 2) {
            while (l.Probki() < przeglad) {
                l.Kroki(DomyslnePrzerzedzenie(aktywni));
                l.Probka();
            }
            const bool testy = Rozstrzygniety(l.NieMniejRozlacznych(), przeglad, kProgPary) &&
                               Rozstrzygniety(l.NieMniejCScore(), przeglad, kProgPary);
            const bool pary_ok = RozstrzygnietePary(l.NieWiecejWspolnych(), przeglad, N) &&
                                 RozstrzygnietePary(l.NieMniejWspolnych(), przeglad, N);
            const bool budzet = przeglad * DomyslnePrzerzedzenie(aktywni) >= kBudzetLancucha;
            EXPECT_EQ(testy && (pary_ok || budzet), przeglad == n) << przeglad << " of " << n;
        }
    }
    // The cases stop at different places, so that both sides of the rule were looked at.
    EXPECT_GE(konce.size(), 2u);
}

TEST(model_staly, the_default_run_is_the_same_whichever_way_its_parts_are_laid_out) {
    // At the defaults the chain runs beside the trials; alone, each null model runs on the calling
    // thread. The same trials, samples and pair tails either way, and the JSON says how many and why.
    const auto t = Bernoulli(1, 10, Wagi(4, 0.6, 12, 0.2), 8);
    OpcjeAnalizy opcje;
    opcje.Ziarno = 4;
    opcje.Sekwencyjnie = true;
    const auto oba = Analizuj(t, opcje);
    opcje.Niezalezni = false;
    const auto staly = Analizuj(t, opcje);
    opcje.Niezalezni = true;
    opcje.Staly = false;
    const auto niezalezni = Analizuj(t, opcje);
    ASSERT_TRUE(oba.Staly && staly.Staly);
    EXPECT_EQ(std::tie(oba.Staly->Rozlaczne.b, oba.Staly->Rozlaczne.N, oba.Staly->CScore.b),
              std::tie(staly.Staly->Rozlaczne.b, staly.Staly->Rozlaczne.N, staly.Staly->CScore.b));
    EXPECT_EQ(std::tie(oba.McObszary.b, oba.McObszary.N),
              std::tie(niezalezni.McObszary.b, niezalezni.McObszary.N));
    EXPECT_EQ(oba.ProbyKolizji, niezalezni.ProbyKolizji);
    for (const Para& p : oba.Pary) {
        const auto w = std::find_if(staly.Pary.begin(), staly.Pary.end(),
                                    [&](const Para& x) { return x.a == p.a && x.b == p.b; });
        ASSERT_NE(w, staly.Pary.end());
        EXPECT_EQ(std::tie(p.PDolnyStaly, p.QGornyStaly), std::tie(w->PDolnyStaly, w->QGornyStaly));
    }
    // Both exact tails are within the budget, so the trials carry no test: they stop at the first look.
    EXPECT_TRUE(oba.DokladneKolizje && oba.DokladneObszary);
    EXPECT_EQ(oba.McObszary.N, kPierwszyPrzeglad);
    EXPECT_EQ(oba.PowodProb, PowodKonca::Rozstrzygniete);

    std::ostringstream out;
    ZapiszJsonAnalizy(out, t, oba, "dane.csv");
    const auto j = nlohmann::json::parse(out.str());
    EXPECT_EQ(j["mc"]["trials"], kPierwszyPrzeglad);
    EXPECT_EQ(j["mc"]["trials_requested"], 100'000);
    EXPECT_EQ(j["mc"]["sequential"], true);
    EXPECT_EQ(j["mc"]["stop_reason"], "decided");
    EXPECT_EQ(j["fixed"]["trials"], oba.Staly->Rozlaczne.N);
    EXPECT_EQ(j["fixed"]["sequential"], true);
    EXPECT_EQ(j["fixed"]["stop_reason"], NazwaPowoduKonca(oba.Staly->Powod));
    // N given: every trial and sample, as before.
    opcje.Staly = true;
    opcje.Sekwencyjnie = false;
    opcje.Proby = 3000;
    std::ostringstream jawne;
    ZapiszJsonAnalizy(jawne, t, Analizuj(t, opcje), "dane.csv");
    const auto k = nlohmann::json::parse(jawne.str());
    EXPECT_EQ(k["mc"]["trials"], 3000);
    EXPECT_EQ(k["fixed"]["trials"], 3000);
    EXPECT_EQ(k["mc"]["sequential"], false);
    EXPECT_EQ(k["fixed"]["stop_reason"], "requested");
}
