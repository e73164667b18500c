/*
 * Tests the simulation pieces. Generator must follow the standard MT19937 sequence, and Losuj
 * joins two outputs into q (the first as the low word, the second with its top bit cleared as the
 * high word) and returns q mod range, or 0 for a non-positive range. Batches run by UruchomPartie
 * are compared with PartiaDoslowna fed from a second generator with the same seed, both in their
 * tallies and in how many outputs they used. Proba's per-trial counts and the parameter checks
 * before drawing are tested separately.
 */
#include "model/arytmetyka.hpp"
#include "model/symbol_newtona.hpp"
#include "reference/partia_doslowna.hpp"
#include "model/symulacja.hpp"
#include "tests/dane_testowe.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

using namespace zmowy;
using zmowy::wzorzec::PartiaDoslowna;

using zmowy::testy::Dane;

namespace {
// Forwards to the shared test helper so each test reads as a single call.
void Uruchom(ModelZmowy& m, Generator& g, std::int64_t N) {
    zmowy::testy::UruchomPartie(m, g, N);
}
} // namespace

TEST(generator, standard_mt19937_sequence_and_draws) {
    Generator g(5489u);
    for (int i = 1; i < 10000; ++i)
        g.Nastepne();
    EXPECT_EQ(g.Nastepne(), 4123659995u); // the standard's check value for the default seed

    std::mt19937 wzor(20261216u);
    Generator h(20261216u);
    // The expected draw is rebuilt from two outputs of std::mt19937 in the same order Losuj is
    // expected to take them.
    for (std::int64_t zakres : {1LL, 2LL, 3LL, 7LL, 100LL, 2147483647LL, 0LL, -5LL}) {
        const std::uint64_t u1 = wzor();
        const std::uint64_t u2 = wzor() & 0x7fffffffu;
        const std::uint64_t q = (u2 << 32) | u1;
        const std::int64_t oczekiwane =
            zakres > 0 ? static_cast<std::int64_t>(q % static_cast<std::uint64_t>(zakres)) : 0;
        EXPECT_EQ(h.Losuj(zakres), oczekiwane) << zakres;
    }
}

TEST(symulacja, same_tallies_as_the_step_by_step_batch) {
    struct Przypadek {
        std::int64_t A, F, k, N;
    };
    const Przypadek tabela[] = {
        {9, 3, 3, 400},    {1, 2, 1, 50},  {1, 1, 1, 20}, {3, 3, 3, 50},   {5, 1, 2, 100},
        {6, 0, 2, 30},     {6, 3, 0, 30},  {4, 4, 4, 60}, {10, 5, 9, 100}, {20, 4, 3, 300},
        {100, 10, 5, 100}, {7, 12, 6, 80}, {2, 9, 1, 80},
    };
    for (const auto& p : tabela)
        for (std::uint32_t ziarno : {1u, 42u, 123456789u}) {
            auto m = Dane(p.A, p.F, p.k);
            Generator g(ziarno), wzor(ziarno);
            Uruchom(m, g, p.N);
            // The reference is given the same column count R as the model, so both tallies have
            // equal length.
            const auto R = static_cast<std::size_t>(LiczbaKolumnKolizji(m));
            PartiaDoslowna d(p.A, p.F, p.k, p.N, wzor, R);
            const auto nazwa = testing::Message() << p.A << " " << p.F << " " << p.k << " seed " << ziarno;
            EXPECT_EQ(m.Kolizje, d.Kolizje) << nazwa;
            // Entries past the end of the model's area tally count as 0.
            for (std::size_t i = 0; i < d.ObszaryKonkurencyjne.size(); ++i)
                ASSERT_EQ(i < m.ObszaryKonkurencyjne.size() ? m.ObszaryKonkurencyjne[i] : 0,
                          d.ObszaryKonkurencyjne[i])
                    << nazwa << " index " << i;
            // Both consumed the same outputs, rejected draws included.
            EXPECT_EQ(g.Nastepne(), wzor.Nastepne()) << nazwa;
        }
}

TEST(symulacja, deterministic_tallies) {
    Generator g(7u);
    auto m = Dane(1, 2, 1); // both bidders always in area 0
    Uruchom(m, g, 100);
    EXPECT_EQ(m.Kolizje, (std::vector<std::int32_t>{0, 100}));
    EXPECT_EQ(m.ObszaryKonkurencyjne[1], 100);
    m = Dane(3, 3, 3); // everyone everywhere: 9 collisions, 3 competitive areas
    Uruchom(m, g, 40);
    EXPECT_EQ(m.Kolizje[9], 40);
    EXPECT_EQ(m.ObszaryKonkurencyjne[3], 40);
    // Each trial lands in exactly one collision entry, so the tally sums to the 40 trials.
    EXPECT_EQ(std::accumulate(m.Kolizje.begin(), m.Kolizje.end(), 0), 40);
    m = Dane(0, 0, 0); // before any confirmation: no draw at all
    Uruchom(m, g, 25);
    EXPECT_EQ(m.Kolizje, (std::vector<std::int32_t>{25}));
    EXPECT_EQ(m.ObszaryKonkurencyjne, (std::vector<std::int32_t>{25}));
    // Larger than the old 101-entry tallies: 15 bidders with one offer each in 200 areas, R = 105.
    m = Dane(200, 15, 1);
    Uruchom(m, g, 300);
    // R = C(15, 2) * 1 = 105, so the collision tally has 106 entries, 0..105.
    EXPECT_EQ(m.Kolizje.size(), 106u);
    EXPECT_EQ(std::accumulate(m.Kolizje.begin(), m.Kolizje.end(), 0), 300);
}

TEST(symulacja, proba_counts_pairs_and_shared_areas) {
    // A = 2, k = 1: with F = 3 bidders the counts are 3/0 or 2/1 over the two areas.
    Generator g(99u);
    // Two areas and one offer per bidder: with a = 2 and b = 1 that is one collision and one
    // competitive area.
    Proba p(2);
    for (int t = 0; t < 50; ++t) {
        p.WylosujObserwacje(g, 3, 1);
        const auto a = p.Obszary(0), b = p.Obszary(1);
        ASSERT_EQ(a + b, 3u);
        const std::int64_t kolizje = (a * (a - 1) + b * (b - 1)) / 2;
        EXPECT_EQ(p.ZliczKolizje(), kolizje);
        EXPECT_EQ(p.ZliczObszaryKonkurencyjne(), (a > 1) + (b > 1));
        // CzyscTablice must zero the area counts, or the next trial would add to them.
        p.CzyscTablice();
        EXPECT_EQ(p.Obszary(0) + p.Obszary(1), 0u);
    }
}

TEST(symulacja, refusals_before_the_first_draw) {
    struct Przypadek {
        std::int64_t A, F, k;
        bool odmowa;
    };
    // Refused when bidders draw (F > 0 and k > 0) and k exceeds A, A is not positive, or A is
    // 20,000,000; with F = 0 or k = 0 no draw happens and nothing is refused.
    const Przypadek tabela[] = {
        {3, 1, 4, true},   {0, 2, 1, true},        {-5, 1, 1, true},        {3, 0, 4, false},
        {-5, 3, 0, false}, {20000000, 1, 1, true}, {20000000, 0, 1, false}, {5, 5, 5, false},
    };
    for (const auto& p : tabela) {
        auto m = Dane(p.A, p.F, p.k);
        if (p.odmowa)
            EXPECT_THROW(SprawdzParametryLosowania(m), BladDanych) << p.A << " " << p.F << " " << p.k;
        else
            EXPECT_NO_THROW(SprawdzParametryLosowania(m)) << p.A << " " << p.F << " " << p.k;
    }
    // R = C(F, 2) * k, so the column bound lies between 9,995,082 and 10,001,406.
    auto m = Dane(10, 5000, 2); // R = C(5000, 2) * 2 = 24 995 000 columns
    EXPECT_THROW(LiczbaKolumnKolizji(m), BladDanych);
    m = Dane(10, 3163, 2); // R = 10 001 406, just past the bound
    EXPECT_THROW(LiczbaKolumnKolizji(m), BladDanych);
    m = Dane(10, 3162, 2); // R = 9 995 082
    EXPECT_EQ(LiczbaKolumnKolizji(m), 9995082);
}

TEST(symulacja, stale_collision_bound_never_writes_past_the_tally) {
    // A confirmation that failed after storing F and k leaves the old LiczbaKolizji in place.
    Generator g(5u);
    auto m = Dane(100, 100, 2);
    // F = 100 and k = 2 would need 9,900 columns, yet the tally is sized from the stored bound 9,
    // and all 20 trials are still counted.
    m.LiczbaKolizji = 9;
    Uruchom(m, g, 20);
    EXPECT_EQ(m.Kolizje.size(), 10u);
    EXPECT_EQ(std::accumulate(m.ObszaryKonkurencyjne.begin(), m.ObszaryKonkurencyjne.end(), 0), 20);
}
