/*
 * Tests the text helpers and the distribution grid. The first two tests fix how numbers round to
 * three decimals, how intervals and error-box texts are built, and how a program path becomes a
 * title. The decimal separator is process-wide state, so tests that depend on it set it to "."
 * first. The grid tests fill grids from random tallies made by Losowa, load them in one call
 * through WypelnijPartia, and compare every cell with a grid written cell by cell through
 * UstawKomorke.
 */
#include "model/arytmetyka.hpp"
#include "numbers/liczby.hpp"
#include "behaviour/siatka.hpp"
#include "behaviour/teksty_okna.hpp"

#include <gtest/gtest.h>

#include <random>

using namespace zmowy;

TEST(teksty_okna, three_decimals_and_intervals) {
    // Set first so that a "," left by an earlier test cannot change every expected text below.
    UstawSeparatorDziesietny(".");
    struct Przypadek {
        double x;
        const char* tekst;
    };
    // Exact ties such as 1/16 = 0.0625 and 3/16 = 0.1875 go to the even third digit (0.062,
    // 0.188), trailing zeros are dropped (3.5, 3), and -0.0 prints with no sign.
    const Przypadek tabela[] = {
        {1.0 / 16, "0.062"},
        {3.0 / 16, "0.188"},
        {3.5, "3.5"},
        {3.0, "3"},
        {-0.0, "0"},
        {2.0 / 3, "0.667"},
        {-1.0625, "-1.062"},
        {-0.0625, "-0.062"},
        {1024.0009765625, "1024.001"},
        // The double nearest 0.0005 lies above it, the one nearest 1234567.8915 below it.
        {0.0005, "0.001"},
        {1234567.8915, "1234567.891"},
    };
    // Streaming p.x names the failing case in the report.
    for (const auto& p : tabela)
        EXPECT_EQ(TekstTrzyMiejsca(p.x), p.tekst) << p.x;
    EXPECT_EQ(TekstPrzedzialu(0.5, 1.25), "[0.5 ; 1.25]");
    EXPECT_EQ(TekstPrzedzialu(0.0, 0.0), "[0 ; 0]");
    // The separator replaces the point in both bounds; it is set back to "." so later tests see
    // the default.
    UstawSeparatorDziesietny(",");
    EXPECT_EQ(TekstPrzedzialu(0.5, 1.25), "[0,5 ; 1,25]");
    UstawSeparatorDziesietny(".");
}

// A period is appended only to a non-empty message that lacks one, and the title drops the
// directory for either slash style and the extension.
TEST(teksty_okna, error_box_text_and_title) {
    EXPECT_EQ(TekstBleduAplikacji("Floating point overflow"),
              "Floating point overflow.\r\rPress OK to ignore and risk data corruption.\rPress Cancel to "
              "kill the program.");
    EXPECT_EQ(TekstBleduAplikacji("Koniec."),
              "Koniec.\r\rPress OK to ignore and risk data corruption.\rPress Cancel to kill the program.");
    EXPECT_EQ(TekstBleduAplikacji(""),
              "\r\rPress OK to ignore and risk data corruption.\rPress Cancel to kill the program.");
    EXPECT_EQ(TytulAplikacji("/usr/local/bin/zmowy"), "zmowy");
    EXPECT_EQ(TytulAplikacji("C:\\Programy\\zmowy.exe"), "zmowy");
    EXPECT_EQ(TytulAplikacji("zmowy"), "zmowy");
}

namespace {
// Each tally gets R + 1 entries (indices 0..R) drawn from 0..1000, so a seeded g gives the same
// batch every run.
std::shared_ptr<KolumnyPartii> Losowa(std::size_t R, std::int64_t N, std::mt19937& g) {
    auto p = std::make_shared<KolumnyPartii>();
    std::uniform_int_distribution<std::int32_t> d(0, 1000);
    for (std::size_t i = 0; i <= R; ++i) {
        p->Kolizje.push_back(d(g));
        p->ObszaryKonkurencyjne.push_back(d(g));
    }
    p->N = N;
    return p;
}
} // namespace

// A fresh grid has five columns; shrinking discards the cells of dropped columns, so growing again
// shows them empty, and out-of-range reads return "".
TEST(siatka, column_count_drops_and_adds_columns) {
    SiatkaRozkladu s;
    EXPECT_EQ(s.LiczbaKolumn(), 5);
    s.UstawKomorke(3, 1, "a");
    s.UstawKomorke(4, 4, "b");
    s.UstawLiczbeKolumn(4);
    EXPECT_EQ(s.Komorka(3, 1), "a");
    EXPECT_EQ(s.Komorka(4, 4), ""); // beyond the grid
    s.UstawLiczbeKolumn(6);
    EXPECT_EQ(s.Komorka(4, 4), ""); // dropped with its column
    EXPECT_EQ(s.Komorka(3, 1), "a");
    EXPECT_EQ(s.Komorka(0, 3), "rozkład ilości kolizji");
    s.UstawKomorke(0, 3, "x");
    EXPECT_EQ(s.Komorka(0, 3), "x");
}

TEST(siatka, lazy_batch_columns_equal_cells_written_one_by_one) {
    UstawSeparatorDziesietny(".");
    std::mt19937 g(5);
    for (std::size_t R : {0u, 1u, 9u, 40u}) {
        // leniwa takes the new batch in one call, doslowna takes it cell by cell; both start from
        // the same earlier content.
        SiatkaRozkladu leniwa, doslowna;
        // Earlier content that the batch must replace, and a column past it that must stay.
        const auto wczesniejsza = Losowa(R + 2, 77, g);
        for (SiatkaRozkladu* s : {&leniwa, &doslowna}) {
            // R + 4 columns: column 0, batch columns 1..R+1, and two columns past the new batch
            // that the earlier batch of R + 3 entries also covers.
            s->UstawLiczbeKolumn(static_cast<std::int64_t>(R) + 4);
            s->WypelnijPartia(wczesniejsza);
            s->UstawKomorke(static_cast<std::int64_t>(R) + 3, 2, "zostaje");
            s->UstawKomorke(1, 1, "stare");
        }
        const auto p = Losowa(R, 1000 + static_cast<std::int64_t>(R), g);
        leniwa.WypelnijPartia(p);
        // Batch entry i goes to column i + 1, with rows written out of order so the comparison
        // does not depend on write order.
        for (std::size_t i = 0; i <= R; ++i)
            for (int wiersz : {2, 0, 1, 3, 4})
                doslowna.UstawKomorke(static_cast<std::int64_t>(i) + 1, wiersz,
                                      p->Tekst(static_cast<std::int64_t>(i), wiersz));
        for (std::int64_t c = 0; c < leniwa.LiczbaKolumn(); ++c)
            for (int r = 0; r < 5; ++r)
                ASSERT_EQ(leniwa.Komorka(c, r), doslowna.Komorka(c, r)) << R << " " << c << " " << r;
        EXPECT_EQ(leniwa.Komorka(static_cast<std::int64_t>(R) + 3, 2), "zostaje");
        // Row 0 of the first batch column holds the entry index, 0.
        EXPECT_EQ(leniwa.Komorka(1, 0), "0");
    }
}

// Rows are: index, collision count, competitive-area count, and those two counts divided by N; for
// example Kolizje[0] = 1 over N = 4 gives "0.25". N = 0 makes the division throw.
TEST(siatka, batch_cell_texts) {
    UstawSeparatorDziesietny(".");
    KolumnyPartii p;
    p.Kolizje = {1, 2, 1};
    p.ObszaryKonkurencyjne = {3, 1, 0};
    p.N = 4;
    EXPECT_EQ(p.Tekst(2, 0), "2");
    EXPECT_EQ(p.Tekst(1, 1), "2");
    EXPECT_EQ(p.Tekst(0, 2), "3");
    EXPECT_EQ(p.Tekst(0, 3), "0.25");
    EXPECT_EQ(p.Tekst(0, 4), "0.75");
    p.N = 0;
    EXPECT_THROW(p.Tekst(0, 3), BladArytmetyki);
}

TEST(siatka, millions_of_columns_cost_only_the_tallies) {
    SiatkaRozkladu s;
    auto p = std::make_shared<KolumnyPartii>();
    p->Kolizje.assign(3'000'000, 1);
    p->ObszaryKonkurencyjne.assign(3'000'000, 2);
    p->N = 3;
    s.UstawLiczbeKolumn(3'000'001);
    s.WypelnijPartia(p);
    // Column 2,999,999 shows entry index 2,999,998, and row 4 of the last column shows 2/3 to
    // fourteen digits, cut off rather than rounded up.
    EXPECT_EQ(s.Komorka(2'999'999, 0), "2999998");
    EXPECT_EQ(s.Komorka(3'000'000, 4), "0.66666666666666");
}
