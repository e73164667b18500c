// The ROC AUC by midranks against a direct count over every (positive, negative) pair, and DeLong's
// standard error against its structural components counted pair by pair.

#include "analysis/auc.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

using namespace zmowy;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// 1 when the positive scores higher, 1/2 on a tie, 0 below.
double Psi(double dodatni, double ujemny) {
    return dodatni > ujemny ? 1.0 : dodatni == ujemny ? 0.5 : 0.0;
}

/// AUC and DeLong's standard error straight from the definitions, O(m n).
void LiczWprost(const std::vector<double>& w, const std::vector<std::uint8_t>& e, double& auc, double& blad) {
    std::vector<double> x, y;
    for (std::size_t i = 0; i < w.size(); ++i)
        if (!std::isnan(w[i]))
            (e[i] ? x : y).push_back(w[i]);
    std::vector<double> v10(x.size(), 0.0), v01(y.size(), 0.0);
    double suma = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        for (std::size_t j = 0; j < y.size(); ++j) {
            const double p = Psi(x[i], y[j]);
            v10[i] += p / static_cast<double>(y.size());
            v01[j] += p / static_cast<double>(x.size());
            suma += p;
        }
    auc = suma / static_cast<double>(x.size() * y.size());
    double s10 = 0, s01 = 0;
    for (double v : v10)
        s10 += (v - auc) * (v - auc);
    for (double v : v01)
        s01 += (v - auc) * (v - auc);
    blad = std::sqrt(s10 / static_cast<double>(x.size() - 1) / static_cast<double>(x.size()) +
                     s01 / static_cast<double>(y.size() - 1) / static_cast<double>(y.size()));
}

struct PrzypadekAuc {
    const char* nazwa;
    std::vector<double> wyniki;
    std::vector<std::uint8_t> etykiety;
    double auc; // worked out by hand
};

} // namespace

TEST(auc, LiczAuc_matches_a_table_of_cases) {
    const std::vector<PrzypadekAuc> przypadki = {
        {"perfect", {0.9, 0.8, 0.1, 0.2}, {1, 1, 0, 0}, 1.0},
        {"reversed", {0.1, 0.2, 0.9, 0.8}, {1, 1, 0, 0}, 0.0},
        {"all_tied", {5, 5, 5, 5, 5}, {1, 0, 1, 0, 0}, 0.5},
        // pairs: (3 vs 1) 1, (3 vs 3) 1/2, (2 vs 1) 1, (2 vs 3) 0 -> 2.5 / 4
        {"one_tie_across", {3, 2, 1, 3}, {1, 1, 0, 0}, 0.625},
        // ties within a class change nothing: (2,2) vs (1,3): 1 + 0 + 1 + 0 -> 1/2
        {"ties_within_class", {2, 2, 1, 3}, {1, 1, 0, 0}, 0.5},
        {"one_positive", {0.4, 0.1, 0.5, 0.3}, {1, 0, 0, 0}, 2.0 / 3.0},
        {"nan_left_out", {0.9, kNaN, 0.1, 0.5}, {1, 0, 0, 1}, 1.0},
        {"negative_scores", {-1, -3, -2, -2}, {1, 0, 1, 0}, 0.875},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        double auc = 0, blad = 0;
        LiczWprost(p.wyniki, p.etykiety, auc, blad);
        EXPECT_DOUBLE_EQ(auc, p.auc);
        EXPECT_NEAR(LiczAuc(p.wyniki, p.etykiety), p.auc, 1e-15);
        EXPECT_NEAR(LiczAucZPrzedzialem(p.wyniki, p.etykiety).Auc, p.auc, 1e-15);
    }
}

TEST(auc, random_scores_with_many_ties_match_the_pair_count_and_DeLong) {
    std::mt19937_64 gen(7);
    for (int przypadek = 0; przypadek < 200; ++przypadek) {
        const int n = 4 + static_cast<int>(gen() % 60);
        const int poziomy = 1 + static_cast<int>(gen() % 6); // few distinct values: ties everywhere
        std::vector<double> w(n);
        std::vector<std::uint8_t> e(n);
        for (int i = 0; i < n; ++i) {
            w[i] = static_cast<double>(gen() % poziomy) - 2.5;
            e[i] = static_cast<std::uint8_t>(gen() % 2);
        }
        e[0] = e[1] = 1; // at least two of each class, so that the standard error exists
        e[2] = e[3] = 0;
        double auc = 0, blad = 0;
        LiczWprost(w, e, auc, blad);
        const WynikAuc wynik = LiczAucZPrzedzialem(w, e);
        ASSERT_NEAR(LiczAuc(w, e), auc, 1e-12) << "case " << przypadek;
        ASSERT_NEAR(wynik.Auc, auc, 1e-12) << "case " << przypadek;
        ASSERT_NEAR(wynik.BladStandardowy, blad, 1e-12) << "case " << przypadek;
        EXPECT_NEAR(wynik.Dolna, std::max(0.0, auc - 1.959963984540054 * blad), 1e-12);
        EXPECT_NEAR(wynik.Gorna, std::min(1.0, auc + 1.959963984540054 * blad), 1e-12);
        EXPECT_EQ(wynik.LiczbaDodatnich + wynik.LiczbaUjemnych, static_cast<std::size_t>(n));
    }
}

TEST(auc, one_class_gives_nan_and_bad_input_is_refused) {
    EXPECT_TRUE(std::isnan(LiczAuc({1, 2, 3}, {1, 1, 1})));
    EXPECT_TRUE(std::isnan(LiczAuc({kNaN, 2, 3}, {0, 1, 1})));
    const WynikAuc w = LiczAucZPrzedzialem({1, 2}, {0, 0});
    EXPECT_TRUE(std::isnan(w.Auc) && std::isnan(w.Dolna) && std::isnan(w.Gorna));
    EXPECT_EQ(w.LiczbaUjemnych, 2u);
    // One row of a class: the AUC is there, its standard error is not; the interval is all of [0, 1].
    const WynikAuc jeden = LiczAucZPrzedzialem({3, 1, 2}, {1, 0, 0});
    EXPECT_DOUBLE_EQ(jeden.Auc, 1.0);
    EXPECT_EQ(jeden.Dolna, 0.0);
    EXPECT_EQ(jeden.Gorna, 1.0);
    EXPECT_THROW(LiczAuc({1, 2}, {1}), std::invalid_argument);
    EXPECT_THROW(LiczAuc({1, 2}, {1, 2}), std::invalid_argument);
}

TEST(auc, midranks_share_the_mean_rank) {
    EXPECT_EQ(LiczRangiSrednie({3, 1, 3, 2}), (std::vector<double>{3.5, 1, 3.5, 2}));
    EXPECT_EQ(LiczRangiSrednie({7, 7, 7}), (std::vector<double>{2, 2, 2}));
    EXPECT_TRUE(LiczRangiSrednie({}).empty());
}
