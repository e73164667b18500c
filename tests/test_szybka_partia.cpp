// The fast batch against the literal one, and the two pieces it is built from: the exact remainder by
// a fixed divisor and the block-wise MT19937.

#include "tests/dane_testowe.hpp"
#include "model/arytmetyka.hpp"
#include "model/model_zmowy.hpp"
#include "reference/partia_doslowna.hpp"
#include "model/symulacja.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace zmowy;
using zmowy::testy::PartiaZ;
using zmowy::testy::RynekZ;
using zmowy::wzorzec::LosowanieDoslowne;
using zmowy::wzorzec::PartiaDoslowna;

namespace {

constexpr std::uint64_t kMaks64 = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kMaks63 = kMaks64 >> 1; // the largest q a draw forms

std::vector<Generator::Sciezka> DostepneSciezki() {
    std::vector<Generator::Sciezka> s;
    for (auto x : {Generator::Sciezka::Skalarna, Generator::Sciezka::Sse2, Generator::Sciezka::Avx2,
                   Generator::Sciezka::Avx512})
        if (Generator::Dostepna(x))
            s.push_back(x);
    return s;
}

const char* Nazwa(Generator::Sciezka s) {
    switch (s) {
    case Generator::Sciezka::Skalarna:
        return "scalar";
    case Generator::Sciezka::Sse2:
        return "sse2";
    case Generator::Sciezka::Avx2:
        return "avx2";
    case Generator::Sciezka::Avx512:
        return "avx512";
    }
    return "?";
}

// ---------------------------------------------------------------------------------------------------
// Remainder by a fixed divisor.

std::vector<std::uint64_t> Dzielniki() {
    std::vector<std::uint64_t> d = {
        1,           2,          3,         5,           7,           9,           10,
        100,         101,        1000,      2147483647u, 2147483648u, 4294967295u, 4294967296u,
        4294967297u, 10'000'000, 9'999'991, kMaks63,     kMaks63 + 1, kMaks64 - 1, kMaks64};
    for (int b = 2; b < 64; ++b) {
        const std::uint64_t p = std::uint64_t{1} << b;
        d.insert(d.end(), {p - 1, p, p + 1});
    }
    std::mt19937_64 los(77);
    for (int i = 0; i < 40; ++i) {
        const auto bity = static_cast<int>(los() % 64);
        d.push_back((los() >> bity) | 1u);   // divisors of every size
        d.push_back(1 + los() % 10'000'000); // the sizes a batch uses
    }
    return d;
}

TEST(reduktor, small_divisors_over_every_residue_near_the_top) {
    // Every q within 3*d of 2^63 and of 2^64 for the divisors of small batches: the estimate is at its
    // worst where q is largest.
    for (std::uint64_t d = 1; d <= 300; ++d) {
        const Reduktor r(d);
        for (std::uint64_t i = 0; i < 3 * d; ++i) {
            const std::uint64_t a = kMaks63 - i, b = kMaks64 - i;
            ASSERT_EQ(r.Reszta(a), a % d) << "q " << a << " d " << d;
            ASSERT_EQ(r.Reszta(b), b % d) << "q " << b << " d " << d;
        }
    }
}

/// q values to try against d: around 0, around multiples of d (the first ones, the last ones below
/// 2^63, some in between), the top of the range, and random ones.
std::vector<std::uint64_t> WartosciQ(std::uint64_t d, std::mt19937_64& los, std::uint64_t gora) {
    std::vector<std::uint64_t> q = {0, 1, 2, 3, gora - 1, gora};
    if (gora < kMaks64)
        q.push_back(gora + 1);
    for (const std::uint64_t j : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{3}, gora / d,
                                  gora / d - 1, (gora / d) / 2, (gora / d) / 3 + 1}) {
        if (j == 0 || j > kMaks64 / d)
            continue;
        const std::uint64_t v = j * d;
        q.insert(q.end(), {v - 1, v, v + 1, v + d - 1});
    }
    for (int i = 0; i < 200; ++i)
        q.push_back(los() & gora);
    return q;
}

TEST(reduktor, equals_the_remainder_at_the_edges_and_at_random) {
    std::mt19937_64 los(2026);
    for (const std::uint64_t d : Dzielniki()) {
        const Reduktor r(d);
        for (const std::uint64_t gora : {kMaks63, kMaks64})
            for (const std::uint64_t x : WartosciQ(d, los, gora))
                ASSERT_EQ(r.Reszta(x), x % d) << "q " << x << " d " << d;
    }
}

TEST(losy_z_par, every_path_equals_the_remainder_of_the_pair) {
    // Pairs as a block holds them, u1 then u2, with the top bit of u2 (which the draw ignores) set at
    // random; divisors past 2^25 take the one-at-a-time way whatever the path.
    std::mt19937_64 los(5);
    std::vector<std::uint64_t> dzielniki;
    for (const std::uint64_t d : Dzielniki())
        if (d < (std::uint64_t{1} << 32))
            dzielniki.push_back(d);
    // 6700417 divides 2^32 + 1, so 2^32 mod d = d - 1: the largest intermediate values for its size.
    dzielniki.insert(dzielniki.end(), {(1u << 25) - 1, 1u << 25, (1u << 25) + 1, 33554393, 6700417});
    for (int i = 0; i < 10; ++i)
        dzielniki.push_back((1u << 24) + los() % (1u << 24));
    for (std::uint64_t d = 1; d <= 64; ++d)
        dzielniki.push_back(d);
    for (const auto s : DostepneSciezki())
        for (const std::uint64_t d : dzielniki) {
            auto q = WartosciQ(d, los, kMaks63);
            if (d <= 300) // every residue within 3d of the top, where the estimate is worst
                for (std::uint64_t i = 0; i < 3 * d; ++i)
                    q.push_back(kMaks63 - i);
            // The upper word at its largest residue, and the lower word where (h mod d)*(2^32 mod d) + l
            // meets or just misses a multiple of d: the estimate of the second remainder at its worst.
            const std::uint64_t c = (std::uint64_t{1} << 32) % d;
            for (const std::uint64_t h : {d - 1, 2 * d - 1, ((1u << 31) - d) / d * d + d - 1}) {
                if (h >= (1u << 31))
                    continue;
                const std::uint64_t podstawa = (h % d) * c;
                const std::uint64_t pierwsza = podstawa / d + 1, ostatnia = (podstawa + 0xffffffffu) / d;
                for (const std::uint64_t j :
                     {pierwsza, pierwsza + 1, (pierwsza + ostatnia) / 2, ostatnia - 1, ostatnia})
                    for (const std::uint64_t delta : {0u, 1u, 2u}) {
                        const std::uint64_t l = j * d - podstawa + delta - 1;
                        if (j >= pierwsza && j <= ostatnia && l <= 0xffffffffu)
                            q.push_back((h << 32) | l);
                    }
                q.push_back((h << 32) | 0xffffffffu);
            }
            for (auto& x : q)
                x &= kMaks63; // what a pair can hold
            std::vector<std::uint32_t> pary;
            for (const std::uint64_t x : q) {
                pary.push_back(static_cast<std::uint32_t>(x));
                pary.push_back(static_cast<std::uint32_t>(x >> 32) | (los() % 2 == 0 ? 0x80000000u : 0u));
            }
            const Reduktor r(d);
            // The whole array, and short runs from odd places so every tail length is met.
            std::vector<std::uint32_t> losy(q.size());
            LosujZPar(r, pary.data(), q.size(), losy.data(), s);
            for (std::size_t i = 0; i < q.size(); ++i)
                ASSERT_EQ(losy[i], q[i] % d) << Nazwa(s) << " q " << q[i] << " d " << d;
            for (std::size_t od = 1, ile = 0; ile <= 17 && od + ile <= q.size(); od += 3, ++ile) {
                std::vector<std::uint32_t> krotkie(ile + 1, 12345u);
                LosujZPar(r, pary.data() + 2 * od, ile, krotkie.data(), s);
                for (std::size_t i = 0; i < ile; ++i)
                    ASSERT_EQ(krotkie[i], q[od + i] % d) << Nazwa(s) << " q " << q[od + i] << " d " << d;
                ASSERT_EQ(krotkie[ile], 12345u) << "wrote past the end: " << Nazwa(s) << " length " << ile;
            }
        }
}

// ---------------------------------------------------------------------------------------------------
// The generator.

TEST(generator_blokowy, every_path_gives_the_standard_sequence) {
    for (const auto s : DostepneSciezki())
        for (const std::uint32_t ziarno : {5489u, 0u, 1u, 4294967295u, 20261216u}) {
            Generator g(ziarno);
            g.UzyjSciezki(s);
            std::mt19937 wzor(ziarno);
            const int ile = ziarno == 5489u ? 2'000'000 : 200'000;
            for (int i = 0; i < ile; ++i) {
                const std::uint32_t a = g.Nastepne();
                const auto b = static_cast<std::uint32_t>(wzor());
                if (a != b)
                    FAIL() << Nazwa(s) << " seed " << ziarno << " output " << i << ": " << a << " != " << b;
            }
        }
}

TEST(generator_blokowy, paths_can_change_between_blocks_and_reseeding_starts_over) {
    const auto sciezki = DostepneSciezki();
    Generator g(99u);
    std::mt19937 wzor(99u);
    for (int i = 0; i < 40'000; ++i) {
        if (i % 1000 == 0)
            g.UzyjSciezki(sciezki[static_cast<std::size_t>(i / 1000) % sciezki.size()]);
        ASSERT_EQ(g.Nastepne(), wzor()) << i;
    }
    g.UstawZiarno(7u);
    wzor.seed(7u);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(g.Nastepne(), wzor()) << i;
}

TEST(generator_blokowy, skipping_and_block_reads_keep_the_position) {
    // Skips of every kind of length: none, within a block, to its end, whole blocks and more.
    const unsigned long long skoki[] = {0, 1, 2, 311, 622, 623, 624, 625, 1247, 1248, 5000, 1'000'003};
    for (const auto s : DostepneSciezki()) {
        Generator g(31337u);
        g.UzyjSciezki(s);
        std::mt19937 wzor(31337u);
        for (const auto skok : skoki)
            for (const unsigned przed : {0u, 1u, 300u}) { // different places within a block
                for (unsigned i = 0; i < przed; ++i)
                    ASSERT_EQ(g.Nastepne(), wzor());
                g.Pomin(skok);
                wzor.discard(skok);
                ASSERT_EQ(g.Nastepne(), wzor()) << Nazwa(s) << " skip " << skok << " after " << przed;
            }
        // Blok shows what Nastepne would return, and Zuzyj consumes exactly that many.
        for (const std::size_t ile : {std::size_t{0}, std::size_t{5}, std::size_t{1000}}) {
            std::size_t zostalo = ile;
            while (zostalo > 0) {
                const auto blok = g.Blok();
                ASSERT_FALSE(blok.empty());
                const std::size_t n = std::min(zostalo, blok.size());
                for (std::size_t i = 0; i < n; ++i)
                    ASSERT_EQ(blok[i], wzor());
                g.Zuzyj(n);
                zostalo -= n;
            }
            ASSERT_EQ(g.Nastepne(), wzor());
        }
    }
}

TEST(generator_blokowy, draws_by_a_fixed_divisor_match_the_literal_draw) {
    Generator g(4242u);
    LosowanieDoslowne wzor(4242u);
    for (const std::int64_t A : {1, 2, 9, 100, 1000, 10'000'000, 2147483647})
        for (int i = 0; i < 1500; ++i) // crosses several blocks, at both parities
            ASSERT_EQ(static_cast<std::int64_t>(g.Losuj(Reduktor(static_cast<std::uint64_t>(A)))),
                      wzor.Losuj(A))
                << A << " " << i;
    g.Nastepne();
    wzor.Nastepne();
    for (const std::int64_t A : {3, 0, -4, 77})
        for (int i = 0; i < 700; ++i)
            ASSERT_EQ(g.Losuj(A), wzor.Losuj(A)) << A << " " << i;
}

// ---------------------------------------------------------------------------------------------------
// The batch.

/// Stored parameters with zeroed tallies, ready for a batch.
zmowy::testy::DanePartii Dane(std::int64_t A, std::int64_t F, std::int64_t k) {
    auto m = zmowy::testy::Dane(A, F, k);
    zmowy::testy::PrzygotujPartie(m, 0);
    return m;
}

/// The model's tallies against the reference's, entries past the end of the shorter one being 0.
void PorownajTalie(const zmowy::testy::DanePartii& m, const PartiaDoslowna& d, const std::string& opis) {
    ASSERT_EQ(m.Kolizje, d.Kolizje) << opis;
    const std::size_t n = std::max(m.ObszaryKonkurencyjne.size(), d.ObszaryKonkurencyjne.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto a = i < m.ObszaryKonkurencyjne.size() ? m.ObszaryKonkurencyjne[i] : 0;
        const auto b = i < d.ObszaryKonkurencyjne.size() ? d.ObszaryKonkurencyjne[i] : 0;
        ASSERT_EQ(a, b) << opis << " competitive areas index " << i;
    }
}

struct Przypadek {
    std::int64_t A, F, k, N;
};

// Many rejections (k near A), everyone everywhere (k = A), no draw at all (F = 0, k = 0), one area,
// a lone bidder, batches of middling size, and areas by the million where every draw is a cache miss.
const Przypadek kPrzypadki[] = {
    {9, 3, 3, 3000},       {1, 2, 1, 200},    {1, 1, 1, 50},       {1, 5, 0, 40},     {3, 3, 3, 300},
    {6, 0, 2, 30},         {6, 3, 0, 30},     {0, 0, 0, 25},       {4, 4, 4, 200},    {10, 5, 9, 400},
    {10, 7, 10, 100},      {2, 9, 1, 500},    {7, 12, 6, 300},     {5, 1, 2, 300},    {100, 10, 5, 600},
    {20, 4, 3, 1000},      {101, 14, 1, 400}, {1000, 100, 20, 20}, {1000, 3, 999, 3}, {100000, 20, 2, 2},
    {10'000'000, 2, 2, 1},
};

TEST(szybka_partia, same_tallies_and_position_as_the_literal_batch) {
    for (const auto& p : kPrzypadki)
        for (const std::uint32_t ziarno : {1u, 42u, 123456789u, 4294967295u}) {
            if (p.A >= 1'000'000 && ziarno != 42u)
                continue; // the literal batch scans every area for every bidder
            auto m = Dane(p.A, p.F, p.k);
            Generator g(ziarno);
            LosowanieDoslowne wzor(ziarno);
            PartiaZ(m).Wykonaj(g, p.N);
            const PartiaDoslowna d(p.A, p.F, p.k, p.N, wzor, m.Kolizje.size() - 1);
            const std::string opis = "A " + std::to_string(p.A) + " F " + std::to_string(p.F) + " k " +
                                     std::to_string(p.k) + " seed " + std::to_string(ziarno);
            PorownajTalie(m, d, opis);
            // Both consumed the same outputs, rejected draws included.
            for (int i = 0; i < 3; ++i)
                ASSERT_EQ(g.Nastepne(), wzor.Nastepne()) << opis;
        }
}

TEST(szybka_partia, pieces_and_batches_continue_one_sequence) {
    // One batch run in pieces of every awkward size, with single outputs taken from the generator in
    // between (so draws start at odd positions and straddle blocks), then a second batch on the same
    // generator: all as one literal run over the same outputs.
    const Przypadek przypadki[] = {{9, 3, 3, 2000}, {100, 10, 5, 500}, {1, 2, 1, 400}, {50, 2, 50, 100}};
    const std::int64_t kawalki[] = {1, 0, 7, 311, 312, 313, -3, 1000, 4096};
    for (const auto& p : przypadki)
        for (const std::uint32_t ziarno : {3u, 2718281828u}) {
            auto m = Dane(p.A, p.F, p.k);
            Generator g(ziarno);
            LosowanieDoslowne wzor(ziarno);
            PartiaDoslowna d(p.A, p.F, p.k, 0, wzor, m.Kolizje.size() - 1);
            auto partia = PartiaZ(m);
            std::int64_t wykonane = 0;
            for (std::size_t i = 0; wykonane < p.N; ++i) {
                const std::int64_t ile = std::min(kawalki[i % std::size(kawalki)], p.N - wykonane);
                partia.Wykonaj(g, ile);
                d.Dopisz(p.A, p.F, p.k, ile, wzor);
                wykonane += std::max<std::int64_t>(ile, 0);
                if (i % 2 == 0) {
                    ASSERT_EQ(g.Nastepne(), wzor.Nastepne());
                }
            }
            const std::string opis = "A " + std::to_string(p.A) + " seed " + std::to_string(ziarno);
            PorownajTalie(m, d, opis);

            auto m2 = Dane(p.A, p.F, p.k);
            PartiaDoslowna d2(p.A, p.F, p.k, p.N, wzor, m2.Kolizje.size() - 1);
            PartiaZ(m2).Wykonaj(g, p.N);
            PorownajTalie(m2, d2, opis + " second batch");
            ASSERT_EQ(g.Nastepne(), wzor.Nastepne()) << opis;
        }
}

TEST(szybka_partia, bidder_numbers_starting_again_from_one) {
    // Stale counts are told from current ones by bidder numbers; when the 32-bit numbers run out the
    // batch must start again without taking old counts for current ones.
    for (const std::uint32_t zapas : {0u, 1u, 2u, 3u, 4u, 7u}) {
        auto m = Dane(5, 3, 2);
        Generator g(11u);
        LosowanieDoslowne wzor(11u);
        auto partia = PartiaZ(m);
        partia.Wykonaj(g, 50);
        partia.NumerujFirmyOd(std::numeric_limits<std::uint32_t>::max() - zapas);
        partia.Wykonaj(g, 50);
        const PartiaDoslowna d(5, 3, 2, 100, wzor, m.Kolizje.size() - 1);
        PorownajTalie(m, d, "spare numbers " + std::to_string(zapas));
    }
}

TEST(szybka_partia, without_draws_every_trial_counts_zero_and_no_output_is_used) {
    for (const auto& p : {Przypadek{6, 0, 3, 17}, Przypadek{6, 4, 0, 17}, Przypadek{0, 0, 0, 17}}) {
        auto m = Dane(p.A, p.F, p.k);
        Generator g(8u);
        std::mt19937 wzor(8u);
        PartiaZ(m).Wykonaj(g, p.N);
        EXPECT_EQ(m.Kolizje[0], 17);
        EXPECT_EQ(m.ObszaryKonkurencyjne[0], 17);
        EXPECT_EQ(g.Nastepne(), wzor());
    }
}

TEST(generator, standard_mt19937_sequence_and_draws) {
    Generator g(5489u);
    for (int i = 1; i < 10000; ++i)
        g.Nastepne();
    EXPECT_EQ(g.Nastepne(), 4123659995u); // the standard's check value for the default seed

    std::mt19937 wzor(20261216u);
    Generator h(20261216u);
    for (std::int64_t zakres : {1LL, 2LL, 3LL, 7LL, 100LL, 2147483647LL, 0LL, -5LL}) {
        const std::uint64_t u1 = wzor();
        const std::uint64_t u2 = wzor() & 0x7fffffffu;
        const std::uint64_t q = (u2 << 32) | u1;
        const std::int64_t oczekiwane =
            zakres > 0 ? static_cast<std::int64_t>(q % static_cast<std::uint64_t>(zakres)) : 0;
        EXPECT_EQ(h.Losuj(zakres), oczekiwane) << zakres;
    }
}

TEST(szybka_partia, deterministic_tallies) {
    Generator g(7u);
    auto m = zmowy::testy::Dane(1, 2, 1); // both bidders always in area 0
    zmowy::testy::UruchomPartie(m, g, 100);
    EXPECT_EQ(m.Kolizje, (std::vector<std::int32_t>{0, 100}));
    EXPECT_EQ(m.ObszaryKonkurencyjne[1], 100);
    m = zmowy::testy::Dane(3, 3, 3); // everyone everywhere: 9 collisions, 3 competitive areas
    zmowy::testy::UruchomPartie(m, g, 40);
    EXPECT_EQ(m.Kolizje[9], 40);
    EXPECT_EQ(m.ObszaryKonkurencyjne[3], 40);
    EXPECT_EQ(std::accumulate(m.Kolizje.begin(), m.Kolizje.end(), 0), 40);
    m = zmowy::testy::Dane(0, 0, 0); // before any confirmation: no draw at all
    zmowy::testy::UruchomPartie(m, g, 25);
    EXPECT_EQ(m.Kolizje, (std::vector<std::int32_t>{25}));
    EXPECT_EQ(m.ObszaryKonkurencyjne, (std::vector<std::int32_t>{25}));
    // Larger than the old 101-entry tallies: 15 bidders with one offer each in 200 areas, R = 105.
    m = zmowy::testy::Dane(200, 15, 1);
    zmowy::testy::UruchomPartie(m, g, 300);
    EXPECT_EQ(m.Kolizje.size(), 106u);
    EXPECT_EQ(std::accumulate(m.Kolizje.begin(), m.Kolizje.end(), 0), 300);
}

TEST(szybka_partia, refusals_before_the_first_draw) {
    struct Odmowa {
        std::int64_t A, F, k;
        bool odmowa;
    };
    const Odmowa tabela[] = {
        {3, 1, 4, true},   {0, 2, 1, true},        {-5, 1, 1, true},        {3, 0, 4, false},
        {-5, 3, 0, false}, {20000000, 1, 1, true}, {20000000, 0, 1, false}, {5, 5, 5, false},
    };
    for (const auto& p : tabela) {
        auto m = zmowy::testy::Dane(p.A, p.F, p.k);
        if (p.odmowa)
            EXPECT_THROW(SprawdzParametryLosowania(RynekZ(m)), BladDanych) << p.A << " " << p.F << " " << p.k;
        else
            EXPECT_NO_THROW(SprawdzParametryLosowania(RynekZ(m))) << p.A << " " << p.F << " " << p.k;
    }
    auto m = zmowy::testy::Dane(10, 5000, 2); // R = C(5000, 2) * 2 = 24 995 000 columns
    EXPECT_THROW(LiczbaKolumnKolizji(m.LiczbaKolizji), BladDanych);
    m = zmowy::testy::Dane(10, 3163, 2); // R = 10 001 406, just past the bound
    EXPECT_THROW(LiczbaKolumnKolizji(m.LiczbaKolizji), BladDanych);
    m = zmowy::testy::Dane(10, 3162, 2); // R = 9 995 082
    EXPECT_EQ(LiczbaKolumnKolizji(m.LiczbaKolizji), 9995082);
}

TEST(szybka_partia, stale_collision_bound_never_writes_past_the_tally) {
    // A confirmation that failed after storing F and k leaves the old LiczbaKolizji in place.
    Generator g(5u);
    auto m = zmowy::testy::Dane(100, 100, 2);
    m.LiczbaKolizji = 9;
    zmowy::testy::UruchomPartie(m, g, 20);
    EXPECT_EQ(m.Kolizje.size(), 10u);
    EXPECT_EQ(std::accumulate(m.ObszaryKonkurencyjne.begin(), m.ObszaryKonkurencyjne.end(), 0), 20);
}

TEST(szybka_partia, unequal_offers_same_tallies_and_position_as_the_literal_batch) {
    // Bidders with different numbers of offers, in the order given: runs of equal offers, a bidder
    // with none between drawing ones, one taking every area, and a lone drawing bidder.
    struct Rozny {
        std::int64_t A;
        std::vector<std::int64_t> oferty;
        std::int64_t N;
    };
    const Rozny przypadki[] = {
        {12, {1, 5, 5, 2, 12, 3}, 500},
        {20, {3, 0, 7, 7, 7, 1}, 400},
        {9, {0, 4, 0}, 100},
        {6, {6, 6, 1, 2}, 200},
        {200, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 100},
    };
    for (const auto& p : przypadki)
        for (const std::uint32_t ziarno : {5u, 987654321u}) {
            const Rynek rynek(p.A, p.oferty);
            SprawdzParametryLosowania(rynek);
            std::vector<std::int32_t> kolizje(40, 0), obszary;
            Generator g(ziarno);
            LosowanieDoslowne wzor(ziarno);
            Partia partia(rynek, kolizje, obszary);
            partia.Wykonaj(g, p.N / 2);
            partia.Wykonaj(g, p.N - p.N / 2);
            const PartiaDoslowna d(p.A, p.oferty, p.N, wzor, kolizje.size() - 1);
            const std::string opis = "A " + std::to_string(p.A) + " seed " + std::to_string(ziarno);
            EXPECT_EQ(kolizje, d.Kolizje) << opis;
            for (std::size_t i = 0; i < std::max(obszary.size(), d.ObszaryKonkurencyjne.size()); ++i)
                ASSERT_EQ(i < obszary.size() ? obszary[i] : 0,
                          i < d.ObszaryKonkurencyjne.size() ? d.ObszaryKonkurencyjne[i] : 0)
                    << opis << " index " << i;
            for (int i = 0; i < 3; ++i)
                ASSERT_EQ(g.Nastepne(), wzor.Nastepne()) << opis;
        }
    // Refused: one bidder with more offers than areas, wherever it stands.
    EXPECT_THROW(SprawdzParametryLosowania(Rynek(5, std::vector<std::int64_t>{1, 6, 0})), BladDanych);
    EXPECT_NO_THROW(SprawdzParametryLosowania(Rynek(5, std::vector<std::int64_t>{0, 5, 2})));
}

} // namespace

TEST(szybka_partia, pieces_are_sized_by_the_expected_draws) {
    // The expected draws of a trial against the exact harmonic sums, on both sides of where the series
    // takes over, and against draws counted in a plain simulation where rejections dominate.
    struct Przypadek {
        std::int64_t A, F, k;
    };
    for (const auto& p :
         {Przypadek{9, 3, 3}, Przypadek{100, 10, 64}, Przypadek{100, 10, 65}, Przypadek{1000, 7, 1000},
          Przypadek{1000000, 2, 1000000}, Przypadek{1000000, 3, 999000}}) {
        long double dokladnie = 0;
        for (std::int64_t j = 0; j < p.k; ++j)
            dokladnie += static_cast<long double>(p.A) / static_cast<long double>(p.A - j);
        dokladnie *= static_cast<long double>(p.F);
        EXPECT_NEAR(LiczOczekiwaneLosowaniaProby(Rynek(p.A, p.F, p.k)) / static_cast<double>(dokladnie), 1.0,
                    1e-6)
            << p.A << " " << p.F << " " << p.k;
    }
    std::mt19937_64 los(5);
    const std::int64_t A = 50, k = 45, proby = 20000;
    std::int64_t losowania = 0;
    for (std::int64_t t = 0; t < proby; ++t) {
        std::vector<bool> ma(A, false);
        for (std::int64_t j = 0; j < k; ++losowania) {
            const auto a = static_cast<std::size_t>(los() % A);
            if (!ma[a]) {
                ma[a] = true;
                ++j;
            }
        }
    }
    EXPECT_NEAR(LiczOczekiwaneLosowaniaProby(Rynek(A, 1, k)) * proby / static_cast<double>(losowania), 1.0,
                0.01);

    // About 2^20 draws a piece: small markets in the largest pieces, a trial of 3 * 10^8 draws alone, and
    // a market of unequal offers by its own bidders.
    EXPECT_EQ(LiczbaProbKawalka(Rynek(9, 3, 3)), 65536);
    EXPECT_EQ(LiczbaProbKawalka(Rynek(0, 0, 0)), 65536);
    EXPECT_EQ(LiczbaProbKawalka(Rynek(10000000, 2, 10000000)), 1);
    const std::int64_t srednio = LiczbaProbKawalka(Rynek(1000, 100, 20));
    EXPECT_GT(srednio, 400);
    EXPECT_LT(srednio, 600);
    EXPECT_LT(LiczbaProbKawalka(Rynek(100, std::vector<std::int64_t>{99, 99, 1})),
              LiczbaProbKawalka(Rynek(100, std::vector<std::int64_t>{50, 50, 1})));
}
