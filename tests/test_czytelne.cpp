// The reading form of p-values, statistics and counts: rounding at the digit that matters, the bound of
// the smallest p-values, powers of ten and groups of three.

#include "numbers/czytelne.hpp"
#include "numbers/liczby.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace zmowy;

/// The decimal comma for these tests, the previous separator back afterwards.
class czytelne : public ::testing::Test {
protected:
    void SetUp() override {
        poprzedni_ = SeparatorDziesietny();
        UstawSeparatorDziesietny(",");
    }
    void TearDown() override { UstawSeparatorDziesietny(poprzedni_); }

private:
    std::string poprzedni_;
};

const std::string nbsp = "\u00A0";

TEST_F(czytelne, p_values_to_three_digits_and_the_bound) {
    const struct {
        double p;
        std::string tekst;
    } przypadki[] = {
        {0.01952251406809, "0,0195"},
        {0.43, "0,430"},
        {0.38, "0,380"},
        {0.5, "0,500"},
        {1.0, "1"},
        {0.0, "0"},
        {0.09996, "0,100"}, // rounding carries into the next power
        {0.00012345, "0,000123"},
        {0.00009996, "0,000100"}, // rounds up to 10⁻⁴, where the plain form begins
        {0.00001, "1,00·10⁻⁵"},
        {2.5e-7, "2,50·10⁻⁷"},
        {1.5e-25, "1,50·10⁻²⁵"},
        {2.14e-26, "< 10⁻²⁵"},
        {1e-300, "< 10⁻²⁵"},
        {std::numeric_limits<double>::denorm_min(), "< 10⁻²⁵"},
        {std::nan(""), "—"},
    };
    for (const auto& c : przypadki)
        EXPECT_EQ(TekstCzytelnyP(c.p), c.tekst) << c.p;
}

TEST_F(czytelne, statistics_to_four_digits_grouped_or_in_powers) {
    const struct {
        double v;
        std::string tekst;
    } przypadki[] = {
        {11.5, "11,5"},
        {0.123456, "0,1235"},
        {-2.5, "-2,5"},
        {9999.4, "9999"},
        {13572.5, "13" + nbsp + "572"}, // %.0f rounds half to even
        {-1234567.0, "-1" + nbsp + "234" + nbsp + "567"},
        {5.85099753955321e78, "5,851·10⁷⁸"},
        {1e15, "1·10¹⁵"},
        {0.00002, "2·10⁻⁵"},
        {0.0, "0"},
        {std::numeric_limits<double>::infinity(), "∞"},
    };
    for (const auto& c : przypadki)
        EXPECT_EQ(TekstCzytelnejStatystyki(c.v), c.tekst) << c.v;
}

TEST_F(czytelne, counts_in_groups_of_three) {
    EXPECT_EQ(TekstLicznika(0), "0");
    EXPECT_EQ(TekstLicznika(999), "999");
    EXPECT_EQ(TekstLicznika(1000), "1" + nbsp + "000");
    EXPECT_EQ(TekstLicznika(13572990), "13" + nbsp + "572" + nbsp + "990");
    EXPECT_EQ(TekstLicznika(-100000), "-100" + nbsp + "000");
    EXPECT_EQ(TekstLicznika(std::numeric_limits<std::int64_t>::min()),
              "-9" + nbsp + "223" + nbsp + "372" + nbsp + "036" + nbsp + "854" + nbsp + "775" + nbsp + "808");
}

TEST_F(czytelne, the_c_librarys_locale_changes_nothing) {
    // A front end that leaves LC_NUMERIC as the user's (a comma) gets the same texts.
    // The locale's name as the C library spells it: glibc, then Microsoft's runtime.
    const std::string poprzedni = std::setlocale(LC_NUMERIC, nullptr);
    bool polski = false;
    for (const char* nazwa : {"pl_PL.UTF-8", "Polish_Poland.1250", "pl-PL"})
        if (!polski && std::setlocale(LC_NUMERIC, nazwa))
            polski = true;
    if (!polski)
        GTEST_SKIP() << "no Polish locale";
    EXPECT_EQ(TekstCzytelnyP(0.434), "0,434");
    EXPECT_EQ(TekstCzytelnyP(2.35e-24), "2,35·10⁻²⁴");
    EXPECT_EQ(TekstCzytelnejStatystyki(11.17), "11,17");
    EXPECT_EQ(TekstCzytelnejStatystyki(0.7368), "0,7368");
    EXPECT_EQ(TekstCzytelnejStatystyki(3.0), "3");
    std::setlocale(LC_NUMERIC, poprzedni.c_str());
}

TEST_F(czytelne, the_separator_of_the_number_texts) {
    UstawSeparatorDziesietny(".");
    EXPECT_EQ(TekstCzytelnyP(0.0195225), "0.0195");
    EXPECT_EQ(TekstCzytelnejStatystyki(12345.6), "12" + nbsp + "346");
}

} // namespace
