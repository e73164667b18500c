#include "numbers/liczby.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <locale.h>
#endif

namespace {

using zmowy::EConvertError;
using zmowy::FloatToStr;
using zmowy::IntToStr;
using zmowy::StrToInt;

// Every test starts from "." and leaves the separator as it found it.
class liczby : public ::testing::Test {
protected:
    void SetUp() override {
        zachowany_ = zmowy::SeparatorDziesietny();
        zmowy::UstawSeparatorDziesietny(".");
    }
    void TearDown() override { zmowy::UstawSeparatorDziesietny(zachowany_); }

private:
    std::string zachowany_;
};

// ---------------------------------------------------------------------------------------------------------
// An independent reference for the general number text. The exact decimal expansion comes from glibc's
// printf (exact at any precision; this process never leaves the "C" locale), and the rules are applied
// literally to the text, character positions included.

struct Rozwiniecie {
    std::string calkowite; // at least one digit
    std::string ulamek;    // possibly empty
};

Rozwiniecie Rozwin(long double modul) {
    int wykladnik2 = 0;
    std::frexp(modul, &wykladnik2);
    // modul = f · 2^w with f < 1 carrying 64 bits, so 64 - w decimals are exact.
    const int dokladnosc = std::max(0, 64 - wykladnik2);
    std::vector<char> bufor(static_cast<std::size_t>(dokladnosc) + 5000 + 16);
    const int n = std::snprintf(bufor.data(), bufor.size(), "%.*Lf", dokladnosc, modul);
    std::string s(bufor.data(), static_cast<std::size_t>(n));
    Rozwiniecie r;
    const auto kropka = s.find('.');
    if (kropka == std::string::npos) {
        r.calkowite = s;
    } else {
        r.calkowite = s.substr(0, kropka);
        r.ulamek = s.substr(kropka + 1);
    }
    return r;
}

// Rounds the digit string up by one unit in its last place.
void ZwiekszOJeden(std::string& cyfry) {
    for (auto i = cyfry.size(); i-- > 0;) {
        if (cyfry[i] == '9') {
            cyfry[i] = '0';
        } else {
            ++cyfry[i];
            return;
        }
    }
    cyfry.insert(cyfry.begin(), '1');
}

std::string WzorzecWykladniczy(const Rozwiniecie& r, bool ujemna, const std::string& sep) {
    const std::string wszystkie = r.calkowite + r.ulamek;
    const auto pierwsza = wszystkie.find_first_not_of('0');
    int p = static_cast<int>(r.calkowite.size()) - 1 - static_cast<int>(pierwsza);
    std::string znaczace = wszystkie.substr(pierwsza) + std::string(20, '0');
    std::string cyfry = znaczace.substr(0, 15);
    if (znaczace[15] >= '5') {
        ZwiekszOJeden(cyfry);
        if (cyfry.size() == 16) {
            cyfry.pop_back();
            ++p;
        }
    }
    std::string reszta = cyfry.substr(1);
    while (!reszta.empty() && reszta.back() == '0') {
        reszta.pop_back();
    }
    std::string t = ujemna ? "-" : "";
    t += cyfry[0];
    if (!reszta.empty()) {
        t += sep + reszta;
    }
    t += "E";
    if (p < 0) {
        t += "-";
    }
    return t + std::to_string(std::abs(p));
}

std::string Wzorzec(long double x, int znaczacych, const std::string& sep = ".") {
    const bool ujemna = std::signbit(x);
    const long double modul = std::fabs(x);
    const Rozwiniecie r = Rozwin(modul);
    if (modul != 0 && modul < 0.00001L) {
        return WzorzecWykladniczy(r, ujemna, sep);
    }
    const std::string wszystkie = r.calkowite + r.ulamek;
    const auto pierwsza = wszystkie.find_first_not_of('0');
    const int calk = static_cast<int>(r.calkowite.size());
    int miejsce = -15; // the rounding place, as a power of ten
    if (pierwsza != std::string::npos) {
        const int p = calk - 1 - static_cast<int>(pierwsza);
        miejsce = std::max(-15, p - znaczacych + 1);
    }
    // Digits of places >= miejsce, then the one below decides.
    const std::string dopelnione = wszystkie + std::string(40, '0');
    const auto ile = static_cast<std::size_t>(calk - miejsce);
    std::string cyfry = dopelnione.substr(0, ile);
    if (dopelnione[ile] >= '5') {
        ZwiekszOJeden(cyfry);
    }
    if (miejsce > 0) {
        cyfry += std::string(static_cast<std::size_t>(miejsce), '0');
    }
    const std::size_t ulamkowych = miejsce < 0 ? static_cast<std::size_t>(-miejsce) : 0;
    std::string czescCalkowita = cyfry.substr(0, cyfry.size() - ulamkowych);
    std::string czescUlamkowa = cyfry.substr(cyfry.size() - ulamkowych) + std::string(15 - ulamkowych, '0');
    czescCalkowita.erase(0, std::min(czescCalkowita.find_first_not_of('0'), czescCalkowita.size() - 1));

    std::string t = (ujemna ? "-" : "") + czescCalkowita + "." + czescUlamkowa;
    const auto pozycja = t.find('.') + 1; // 1-based character position
    if (pozycja >= 17) {
        return WzorzecWykladniczy(r, ujemna, sep);
    }
    const std::size_t granica = ujemna ? 17 : 16;
    if (t.size() > granica && pozycja <= granica - 1) {
        t.resize(granica);
    }
    while (t.back() == '0') {
        t.pop_back();
    }
    if (t.back() == '.') {
        t.pop_back();
    }
    const auto k = t.find('.');
    if (k != std::string::npos) {
        t.replace(k, 1, sep);
    }
    return t;
}

// ---------------------------------------------------------------------------------------------------------
// Integer text

TEST_F(liczby, IntToStr_gives_plain_digits) {
    const std::pair<std::int32_t, const char*> przypadki[] = {
        {0, "0"},
        {7, "7"},
        {-7, "-7"},
        {1000000, "1000000"},
        {std::numeric_limits<std::int32_t>::max(), "2147483647"},
        {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
    };
    for (const auto& [wartosc, tekst] : przypadki) {
        EXPECT_EQ(IntToStr(wartosc), tekst) << wartosc;
    }
}

// ---------------------------------------------------------------------------------------------------------
// General number text: hand examples

TEST_F(liczby, CyfryNaturalnej_across_the_word_boundaries) {
    using u128 = unsigned __int128;
    const u128 dwa64 = u128{1} << 64;
    const u128 dziesiec19 = u128{10'000'000'000'000'000'000u};
    const std::pair<u128, const char*> tabela[] = {
        {0, "0"},
        {7, "7"},
        {dwa64 - 1, "18446744073709551615"},
        {dwa64, "18446744073709551616"},
        {dziesiec19 * 10, "100000000000000000000"},
        {dziesiec19 * dziesiec19 + 5, "100000000000000000000000000000000000005"},
        {~u128{0}, "340282366920938463463374607431768211455"},
    };
    for (const auto& [wartosc, tekst] : tabela)
        EXPECT_EQ(zmowy::CyfryNaturalnej(wartosc), tekst);
}

TEST_F(liczby, FloatToStr_double_examples) {
    const std::pair<double, const char*> przypadki[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {0.5, "0.5"},
        {-2.5, "-2.5"},
        {1.0 / 6.0, "0.16666666666666"},
        {2.0 / 3.0, "0.66666666666666"}, // rounds to ...667 at the 15th decimal, the cut drops the 7
        {0.1, "0.1"},
        {123.456, "123.456"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {0.0000015, "1.5E-6"},
        {-0.0000015, "-1.5E-6"},
        {1e15, "1E15"},
        {1e15 - 1, "999999999999999"},
        {-(1e14 - 1), "-99999999999999"},
        {-1e14, "-1E14"},
        {2.5e20, "2.5E20"},
        {-2.5e20, "-2.5E20"},
        // Ties at the 15th significant digit are exact in binary and go away from zero.
        {1e14 + 0.5, "100000000000001"},
        {-(1e13 + 0.25), "-10000000000000.3"},
        {99999999999999.5, "99999999999999.5"},
        {99999999999999.95, "100000000000000"},
        {-99999999999999.95, "-1E14"}, // 15 integer digits once rounded: the exponent form
        {999999999999999.5, "1E15"},
        // 15 significant digits for a double, then the cut to 16 characters without a second rounding.
        {12345678901234.567, "12345678901234.6"},
        {std::nextafter(1.0, 0.0), "1"}, // 0.99999999999999989: the 15th decimal carries into the units
        {1.7976931348623157e308, "1.79769313486232E308"},
        {4.9406564584124654e-324, "4.94065645841247E-324"},
    };
    for (const auto& [wartosc, tekst] : przypadki) {
        EXPECT_EQ(FloatToStr(wartosc), tekst) << std::hexfloat << wartosc;
    }
}

TEST_F(liczby, FloatToStr_extended_examples) {
    const std::pair<long double, const char*> przypadki[] = {
        {0.0L, "0"},
        {-0.0L, "-0"},
        {1.0L / 6.0L, "0.16666666666666"},
        {37.0L / 1000.0L, "0.037"},
        {1.0L / 1e9L, "1E-9"},
        {1e15L, "1E15"},
        // 17 significant digits: with 15 integer digits there is no cut and two decimals stay.
        {123456789012345.67L, "123456789012345.67"},
        {-123456789012345.67L, "-1.23456789012346E14"},
        // 14 integer digits: rounded at the 3rd decimal to .567, then cut to one decimal: .5, not .6.
        {12345678901234.567L, "12345678901234.5"},
        {100000000000000.125L, "100000000000000.13"},
        {LDBL_MAX, "1.18973149535723E4932"},
        {-LDBL_MAX, "-1.18973149535723E4932"},
        {LDBL_MIN, "3.36210314311209E-4932"},
        {std::numeric_limits<long double>::denorm_min(), "3.64519953188247E-4951"},
    };
    for (const auto& [wartosc, tekst] : przypadki) {
        EXPECT_EQ(FloatToStr(wartosc), tekst) << std::hexfloat << wartosc;
    }
}

// The threshold of the exponent form is the extended value nearest 0.00001 (just below 0.00001 itself): it
// and everything above take the fixed text, the next value down does not.
TEST_F(liczby, FloatToStr_threshold_is_the_extended_nearest_to_one_hundred_thousandth) {
    const long double prog = 0.00001L;
    EXPECT_EQ(FloatToStr(prog), "0.00001");
    EXPECT_EQ(FloatToStr(-prog), "-0.00001");
    EXPECT_EQ(FloatToStr(std::nextafter(prog, 1.0L)), "0.00001");
    EXPECT_EQ(FloatToStr(std::nextafter(prog, 0.0L)), "1E-5");
    EXPECT_EQ(FloatToStr(-std::nextafter(prog, 0.0L)), "-1E-5");
    EXPECT_EQ(FloatToStr(std::nextafter(0.00001, 0.0)), "1E-5");
    EXPECT_EQ(FloatToStr(0.00001L / 10), "1E-6");
}

TEST_F(liczby, FloatToStr_int64) {
    const std::pair<std::int64_t, const char*> przypadki[] = {
        {0, "0"},
        {7, "7"},
        {-7, "-7"},
        {999999999999999, "999999999999999"},
        {1000000000000000, "1E15"},
        {-99999999999999, "-99999999999999"},
        {-100000000000000, "-1E14"},
        {123456789012345678, "1.23456789012346E17"},
        {std::numeric_limits<std::int64_t>::max(), "9.22337203685478E18"},
        {std::numeric_limits<std::int64_t>::min(), "-9.22337203685478E18"},
    };
    for (const auto& [wartosc, tekst] : przypadki) {
        EXPECT_EQ(FloatToStr(wartosc), tekst) << wartosc;
    }
}

TEST_F(liczby, FloatToStr_non_finite_does_not_fail) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(FloatToStr(inf), "Inf");
    EXPECT_EQ(FloatToStr(-inf), "-Inf");
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN()), "Nan");
    EXPECT_EQ(FloatToStr(std::numeric_limits<long double>::infinity()), "Inf");
    EXPECT_EQ(FloatToStr(-std::numeric_limits<long double>::infinity()), "-Inf");
    EXPECT_EQ(FloatToStr(std::numeric_limits<long double>::quiet_NaN()), "Nan");
}

// ---------------------------------------------------------------------------------------------------------
// The separator

TEST_F(liczby, separator_is_used_in_both_forms) {
    zmowy::UstawSeparatorDziesietny(",");
    EXPECT_EQ(FloatToStr(1.0 / 6.0), "0,16666666666666");
    EXPECT_EQ(FloatToStr(2.5e20), "2,5E20");
    EXPECT_EQ(FloatToStr(-0.0000015L), "-1,5E-6");
    EXPECT_EQ(FloatToStr(1e15), "1E15");
    EXPECT_EQ(FloatToStr(std::int64_t{42}), "42");
}

// The cut counts characters, not bytes: a two-byte separator must not cost a decimal.
TEST_F(liczby, multi_byte_separator_counts_as_one_character) {
    const std::string arabski = "\xD9\xAB"; // U+066B ARABIC DECIMAL SEPARATOR
    zmowy::UstawSeparatorDziesietny(arabski);
    EXPECT_EQ(FloatToStr(1.0 / 6.0), "0" + arabski + "16666666666666");
    EXPECT_EQ(FloatToStr(12345678901234.567L), "12345678901234" + arabski + "5");
    EXPECT_EQ(FloatToStr(-12345678901234.567L), "-12345678901234" + arabski + "5");
    EXPECT_EQ(FloatToStr(1.5e-6), "1" + arabski + "5E-6");
}

#ifdef _WIN32
// Windows: the separator of the thread's locale, which starts as the user's. Other locales than the
// user's come without the user's own settings, so these cases hold whatever the machine's settings are.
TEST_F(liczby, separator_is_read_from_the_thread_locale) {
    const LCID przed = GetThreadLocale();
    struct Przypadek {
        LANGID jezyk;
        const char* separator;
    };
    const Przypadek przypadki[] = {
        {MAKELANGID(LANG_POLISH, SUBLANG_POLISH_POLAND), ","},
        {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK), "."},
        {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), ","},
        {MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), "."},
    };
    for (const auto& p : przypadki) {
        const LCID lokalizacja = MAKELCID(p.jezyk, SORT_DEFAULT);
        if (lokalizacja == GetUserDefaultLCID())
            continue; // the user's locale: the user's own separator, whatever it is
        SCOPED_TRACE("LCID " + std::to_string(lokalizacja));
        ASSERT_TRUE(SetThreadLocale(lokalizacja));
        zmowy::UstawSeparatorDziesietny("?");
        zmowy::WczytajSeparatorDziesietny();
        EXPECT_EQ(zmowy::SeparatorDziesietny(), p.separator);
        EXPECT_EQ(FloatToStr(1.0 / 6.0), std::string("0") + p.separator + "16666666666666");
    }
    SetThreadLocale(przed);
}
#else
// Sets or clears an environment variable for the life of the object.
class ZmiennaSrodowiska {
public:
    ZmiennaSrodowiska(const char* nazwa, const char* wartosc) : nazwa_(nazwa) {
        if (const char* stara = std::getenv(nazwa)) {
            stara_ = stara;
        }
        Ustaw(wartosc);
    }
    ~ZmiennaSrodowiska() { Ustaw(stara_ ? stara_->c_str() : nullptr); }
    ZmiennaSrodowiska(const ZmiennaSrodowiska&) = delete;
    ZmiennaSrodowiska& operator=(const ZmiennaSrodowiska&) = delete;

private:
    void Ustaw(const char* wartosc) {
        if (wartosc != nullptr) {
            setenv(nazwa_, wartosc, 1);
        } else {
            unsetenv(nazwa_);
        }
    }
    const char* nazwa_;
    std::optional<std::string> stara_;
};

TEST_F(liczby, separator_is_read_from_the_locale_environment) {
    const char* zTestu = std::getenv("ZMOWY_TEST_LOCALE");
    const std::string polska = zTestu != nullptr && *zTestu != '\0' ? zTestu : "pl_PL.UTF-8";
    if (locale_t l = newlocale(LC_NUMERIC_MASK, polska.c_str(), locale_t{}); l != locale_t{}) {
        freelocale(l);
    } else {
        GTEST_SKIP() << polska << " is not installed (localedef -i pl_PL -f UTF-8 pl_PL.UTF-8)";
    }
    const std::string procesPrzed = std::setlocale(LC_ALL, nullptr);

    struct Przypadek {
        const char* lcAll;
        const char* lcNumeric;
        const char* lang;
        const char* separator;
    };
    const Przypadek przypadki[] = {
        {polska.c_str(), nullptr, nullptr, ","},
        {polska.c_str(), "C", "C", ","},         // LC_ALL wins
        {"", polska.c_str(), "C", ","},          // an empty variable is skipped
        {nullptr, nullptr, polska.c_str(), ","}, // LANG last
        {nullptr, "C", polska.c_str(), "."},     // LC_NUMERIC before LANG
        {"C", polska.c_str(), polska.c_str(), "."},
        {"xx_NOWHERE.UTF-8", nullptr, nullptr, "."}, // a locale that cannot be built
        {nullptr, nullptr, nullptr, "."},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(std::string("LC_ALL=") + (p.lcAll ? p.lcAll : "(unset)") + " LC_NUMERIC=" +
                     (p.lcNumeric ? p.lcNumeric : "(unset)") + " LANG=" + (p.lang ? p.lang : "(unset)"));
        ZmiennaSrodowiska lcAll("LC_ALL", p.lcAll);
        ZmiennaSrodowiska lcNumeric("LC_NUMERIC", p.lcNumeric);
        ZmiennaSrodowiska lang("LANG", p.lang);
        zmowy::UstawSeparatorDziesietny("?");
        zmowy::WczytajSeparatorDziesietny();
        EXPECT_EQ(zmowy::SeparatorDziesietny(), p.separator);
    }
    // Reading the separator leaves the process locale as it was.
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), procesPrzed);
}
#endif

// ---------------------------------------------------------------------------------------------------------
// General number text against the reference

class Losowanie {
public:
    explicit Losowanie(std::uint64_t ziarno) : gen_(ziarno) {}
    std::uint64_t Bity() { return gen_(); }
    std::int64_t Z(std::int64_t od, std::int64_t do_) {
        return std::uniform_int_distribution<std::int64_t>(od, do_)(gen_);
    }
    bool Moneta() { return (gen_() & 1) != 0; }

    // An extended value from a significand and a binary exponent, both as given.
    static long double Rozszerzona(std::uint64_t m, int wykladnikPola, bool ujemna) {
        unsigned char bajty[sizeof(long double)] = {};
        std::memcpy(bajty, &m, 8);
        const auto se = static_cast<std::uint16_t>((ujemna ? 0x8000 : 0) | wykladnikPola);
        std::memcpy(bajty + 8, &se, 2);
        long double x;
        std::memcpy(&x, bajty, sizeof x);
        return x;
    }

private:
    std::mt19937_64 gen_;
};

void PorownajDouble(double x) {
    ASSERT_EQ(FloatToStr(x), Wzorzec(x, 15)) << std::hexfloat << x << std::defaultfloat << " " << x;
}

void PorownajRozszerzona(long double x) {
    ASSERT_EQ(FloatToStr(x), Wzorzec(x, 17)) << std::hexfloat << x << std::defaultfloat << " " << x;
}

TEST_F(liczby, double_matches_the_reference_on_random_bit_patterns) {
    Losowanie los(1);
    for (int i = 0; i < 20000; ++i) {
        const double x = std::bit_cast<double>(los.Bity());
        if (std::isfinite(x)) {
            PorownajDouble(x);
        }
    }
}

TEST_F(liczby, double_matches_the_reference_in_the_fixed_range) {
    Losowanie los(2);
    for (int i = 0; i < 30000; ++i) {
        // Uniform significand, binary exponent between 2^-20 and 2^55: fixed and exponent form meet there.
        const double x = std::ldexp(static_cast<double>(los.Bity() >> 11) / 9007199254740992.0,
                                    static_cast<int>(los.Z(-20, 55)));
        PorownajDouble(los.Moneta() ? -x : x);
    }
}

TEST_F(liczby, extended_matches_the_reference_on_random_bit_patterns) {
    Losowanie los(3);
    for (int i = 0; i < 3000; ++i) {
        const std::uint64_t m = los.Bity() | (std::uint64_t{1} << 63);
        PorownajRozszerzona(Losowanie::Rozszerzona(m, static_cast<int>(los.Z(1, 0x7FFE)), los.Moneta()));
    }
    for (int i = 0; i < 300; ++i) { // denormals
        const std::uint64_t m = los.Bity() >> los.Z(1, 63);
        PorownajRozszerzona(Losowanie::Rozszerzona(m, 0, los.Moneta()));
    }
    for (int i = 0; i < 30000; ++i) { // from 2^-90 to 2^90
        const std::uint64_t m = los.Bity() | (std::uint64_t{1} << 63);
        PorownajRozszerzona(
            Losowanie::Rozszerzona(m, static_cast<int>(16383 + los.Z(-90, 90)), los.Moneta()));
    }
}

// The quotients the window shows: relative frequencies tally / N and means, in extended precision and
// rounded to doubles.
TEST_F(liczby, quotients_match_the_reference) {
    Losowanie los(4);
    for (int i = 0; i < 20000; ++i) {
        const std::int64_t n = los.Z(1, i % 2 == 0 ? 1000 : 1000000000);
        const std::int64_t a = los.Z(0, n);
        const long double q = static_cast<long double>(a) / static_cast<long double>(n);
        PorownajRozszerzona(q);
        PorownajDouble(static_cast<double>(q));
        PorownajRozszerzona(q * static_cast<long double>(los.Z(1, 100)));
    }
}

// Values a few units of the last place from the places where the form or the digit count changes.
TEST_F(liczby, neighbours_of_powers_of_ten_match_the_reference) {
    for (int k = -8; k <= 20; ++k) {
        const long double dziesiec = std::pow(10.0L, static_cast<long double>(k));
        const double dziesiecD = std::pow(10.0, static_cast<double>(k));
        long double w = dziesiec;
        long double v = dziesiec;
        double wd = dziesiecD;
        double vd = dziesiecD;
        for (int krok = 0; krok < 40; ++krok) {
            for (long double x : {w, v}) {
                PorownajRozszerzona(x);
                PorownajRozszerzona(-x);
            }
            for (double x : {wd, vd}) {
                PorownajDouble(x);
                PorownajDouble(-x);
            }
            w = std::nextafter(w, 0.0L);
            v = std::nextafter(v, LDBL_MAX);
            wd = std::nextafter(wd, 0.0);
            vd = std::nextafter(vd, DBL_MAX);
        }
        // The same in whole steps, where integers are exact.
        for (long double d : {-3.0L, -1.0L, -0.5L, 0.5L, 1.0L, 3.0L}) {
            PorownajRozszerzona(dziesiec + d);
            PorownajDouble(static_cast<double>(dziesiec + d));
        }
    }
}

// j / 2^n has exactly n decimals ending in 5: with n matched to the rounding place it is an exact tie.
TEST_F(liczby, dyadic_ties_match_the_reference) {
    Losowanie los(5);
    for (int i = 0; i < 20000; ++i) {
        const int n = static_cast<int>(los.Z(1, 40));
        const int bitow = static_cast<int>(los.Z(1, 64));
        const std::uint64_t j = (los.Bity() >> (64 - bitow)) | 1;
        const long double x = std::ldexp(static_cast<long double>(j), -n);
        PorownajRozszerzona(los.Moneta() ? -x : x);
        if (bitow <= 53) {
            PorownajDouble(static_cast<double>(los.Moneta() ? -x : x));
        }
    }
}

TEST_F(liczby, int64_matches_extended_and_the_reference) {
    Losowanie los(6);
    for (int i = 0; i < 20000; ++i) {
        const auto v = static_cast<std::int64_t>(los.Bity() >> los.Z(0, 63));
        const std::int64_t w = los.Moneta() || v == std::numeric_limits<std::int64_t>::min() ? v : -v;
        const auto x = static_cast<long double>(w);
        ASSERT_EQ(FloatToStr(w), Wzorzec(x, 17)) << w;
        ASSERT_EQ(FloatToStr(w), FloatToStr(x)) << w;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Parsing

TEST_F(liczby, StrToInt_accepts_every_shape) {
    const std::pair<const char*, std::int32_t> przypadki[] = {
        {"12", 12},
        {" 12", 12},
        {"\t \t12", 12},
        {"+12", 12},
        {"-12", -12},
        {"012", 12},
        {"0", 0},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"0000000000000000000000000000042", 42},
        {"$1F", 31},
        {"0x1F", 31},
        {"0X1f", 31},
        {"x1F", 31},
        {"X1f", 31},
        {"-$1F", -31},
        {" +0x1F", 31},
        {"&17", 15},
        {"%101", 5},
        {"$7FFFFFFF", 2147483647},
        {"$80000000", std::numeric_limits<std::int32_t>::min()},
        {"-$80000000", std::numeric_limits<std::int32_t>::min()},
        {"$FFFFFFFF", -1},
        {"-$FFFFFFFF", 1},
        {"&37777777777", -1},
        {"%11111111111111111111111111111111", -1},
        {"$00000000000000000FFFFFFFF", -1},
    };
    for (const auto& [tekst, wartosc] : przypadki) {
        EXPECT_EQ(StrToInt(tekst), wartosc) << '"' << tekst << '"';
    }
    // The longest text accepted.
    EXPECT_EQ(StrToInt(std::string(254, '0') + "7"), 7);
}

TEST_F(liczby, CzytajCalkowita_reads_the_same_form_as_a_plain_value) {
    const std::pair<const char*, std::int64_t> przypadki[] = {
        {" +12", 12},
        {"-12", -12},
        {"-0", 0},
        {"010", 10},
        {"4294967295", 4294967295},
        {"-2147483649", -2147483649},
        {"$FFFFFFFF", 4294967295}, // a magnitude, not StrToInt's 32-bit pattern (-1)
        {"-$1", -1},
        {"&37777777777", 4294967295},
        {"%11111111111111111111111111111111", 4294967295},
        {"8589934591", 8589934591}, // 2^33 - 1
        {"8589934592", 8589934592}, // 2^33: from here on saturated
        {"99999999999999999999999999999", 8589934592},
        {"-$FFFFFFFFFFFFFFFFFFFFFFFF", -8589934592},
    };
    for (const auto& [tekst, wartosc] : przypadki)
        EXPECT_EQ(zmowy::CzytajCalkowita(tekst), wartosc) << '"' << tekst << '"';
    // What is not of the form is refused with StrToInt's message.
    for (const std::string tekst :
         {"", " ", "-", "$", "0x", "12 ", "1,5", "--1", "$-1", "0x1G", "&8", "%2"}) {
        EXPECT_THROW(StrToInt(tekst), EConvertError) << tekst;
        try {
            zmowy::CzytajCalkowita(tekst);
            ADD_FAILURE() << "accepted \"" << tekst << '"';
        } catch (const EConvertError& blad) {
            EXPECT_EQ(std::string(blad.what()), '"' + tekst + "\" is an invalid integer");
        }
    }
}

TEST_F(liczby, StrToInt_refuses_with_the_text_in_the_message) {
    const std::string refused[] = {
        "",
        " ",
        "+",
        "-",
        "$",
        "0x",
        "x",
        "&",
        "%",
        "12 ",
        "12\t",
        " 1 2",
        "\n12",
        "- 12",
        "+-12",
        "--12",
        "1.5",
        "1,5",
        "1e3",
        "1E3",
        "12a",
        "0x1G",
        "$-1",
        "00x1",
        "&8",
        "%2",
        "2147483648",
        "-2147483649",
        "4294967295",
        "99999999999999999999999999999",
        "$100000000",
        "-$100000000",
        "$FFFFFFFFFFFFFFFFFFFFFFFF",
        "&40000000000",
        "%111111111111111111111111111111111",
        std::string("1\0", 2),
        std::string(255, '0') + "7",
    };
    for (const auto& tekst : refused) {
        try {
            StrToInt(tekst);
            ADD_FAILURE() << "accepted \"" << tekst << '"';
        } catch (const EConvertError& blad) {
            // As C strings: what() of a text holding a zero byte ends there, and so does this.
            const std::string oczekiwany = '"' + tekst + "\" is an invalid integer";
            EXPECT_STREQ(blad.what(), oczekiwany.c_str());
        }
    }
}

} // namespace
