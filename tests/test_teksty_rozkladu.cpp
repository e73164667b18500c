// The shared texts of the exact-distribution test and of a stopped batch.

#include "numbers/liczby.hpp"
#include "behaviour/teksty_okna.hpp"
#include "behaviour/teksty_rozkladu.hpp"
#include "model/arytmetyka.hpp"
#include "tests/oczekiwania.hpp"

#include <gtest/gtest.h>

namespace {

class teksty_rozkladu : public ::testing::Test {
protected:
    void SetUp() override { zmowy::UstawSeparatorDziesietny(","); }
    void TearDown() override { zmowy::UstawSeparatorDziesietny("."); }
};

TEST_F(teksty_rozkladu, test_sentence_carries_its_numbers_as_number_texts) {
    const long double szosta = 1.0L / 6.0L;
    const std::string zdanie = zmowy::TekstTestuPodzialu(0, 12, szosta, 1.0L);
    EXPECT_EQ(zdanie, "Jeśli oferenci wybierali obszary niezależnie, tak mało kolizji (≤ 0) zdarza się z "
                      "prawdopodobieństwem " +
                          zmowy::FloatToStr(szosta) +
                          ", a tak mało obszarów konkurencyjnych (≤ 12) z prawdopodobieństwem 1; im mniejsze "
                          "prawdopodobieństwo, tym mocniejsza przesłanka podziału rynku.");
    EXPECT_NE(zdanie.find("prawdopodobieństwem 0,1666"), std::string::npos) << zdanie;
    // A tiny probability keeps its own number text, exponent and all.
    EXPECT_NE(zmowy::TekstTestuPodzialu(3, 4, 1e-20L, 0.5L)
                  .find("prawdopodobieństwem " + zmowy::FloatToStr(1e-20L) + ", a"),
              std::string::npos);
    EXPECT_NE(zmowy::TekstTestuPodzialu(3, 4, 1e-20L, 0.5L).find("(≤ 4) z prawdopodobieństwem 0,5;"),
              std::string::npos);
}

TEST_F(teksty_rozkladu, observed_count_is_read_as_a_typed_integer) {
    EXPECT_EQ(zmowy::CzytajNieujemna("0", "Liczba kolizji"), 0);
    EXPECT_EQ(zmowy::CzytajNieujemna(" $1F", "Liczba kolizji"), 31);
    EXPECT_EQ(zmowy::CzytajNieujemna("2147483647", "Liczba kolizji"), 2147483647);
    EXPECT_THROW(zmowy::CzytajNieujemna("1,5", "Liczba kolizji"), zmowy::EConvertError);
    EXPECT_EQ(zmowy::testy::TekstBledu([] { zmowy::CzytajNieujemna("-2147483648", "Liczba kolizji"); }),
              "Liczba kolizji musi być liczbą od 0 do 2147483647; podano -2147483648.");
}

TEST_F(teksty_rozkladu, stopped_batch_note_and_progress) {
    EXPECT_EQ(zmowy::TekstPostepuPartii(8192, 100000), "Wykonano 8192 z 100000 prób.");
    EXPECT_EQ(zmowy::TekstPrzerwanejPartii(12288, 2000000000),
              "Losowanie przerwano po 12288 próbach z 2000000000 zamówionych. Siatka, średnie i przedziały "
              "ufności opisują tylko wykonane próby; ich liczba jest teraz w polu „Liczba prób przy "
              "generowaniu”.");
}

} // namespace

TEST_F(teksty_rozkladu, an_estimated_tail_is_marked_as_an_estimate) {
    zmowy::SzacunekWazony s;
    s.p = 1.3042e-8L;
    s.BladWzgledny = 0.00912L;
    s.Losowania = 100000;
    EXPECT_EQ(zmowy::TekstPOgona(std::nullopt, s),
              "≈ 1,304E-8 (szacunek z losowania ważonego, błąd względny 0,912 %)");
    // The exact value wins whatever else is there, and reads as before.
    EXPECT_EQ(zmowy::TekstPOgona(0.25L, s), zmowy::FloatToStr(0.25L));
    s.p.reset();
    EXPECT_EQ(zmowy::TekstPOgona(std::nullopt, s),
              "brak szacunku (żadne z 100000 losowań ważonych nie trafiło w ogon)");

    // In the sentence an estimate is marked, a missing one is no number, and the refusal closes it.
    zmowy::ObliczonyTest w;
    w.t = 3;
    w.c = 4;
    w.PObszarow = 0.5L;
    w.SzacunekKolizji = s;
    w.Odmowa = "Dokładnego rozkładu liczby kolizji … nie da się policzyć.";
    const std::string bez = zmowy::TekstTestuPodzialu(w);
    EXPECT_NE(bez.find("prawdopodobieństwem nieznanym (losowanie ważone nie trafiło w ogon), a tak mało "
                       "obszarów konkurencyjnych (≤ 4) z prawdopodobieństwem 0,5;"),
              std::string::npos)
        << bez;
    EXPECT_EQ(bez.substr(bez.rfind('\n') + 1),
              "Wartości oznaczone „≈” to szacunki, nie wartości dokładne. " + w.Odmowa);
    // The model's advice to take the batch's estimate is left out where the estimate is given.
    const std::string powod =
        "Dokładnego rozkładu liczby kolizji dla A = 9 nie da się policzyć (ponad 4 stany).";
    w.Odmowa = powod + zmowy::kRadaSymulacji;
    EXPECT_EQ(zmowy::TekstTestuPodzialu(w).substr(zmowy::TekstTestuPodzialu(w).rfind('\n') + 1),
              "Wartości oznaczone „≈” to szacunki, nie wartości dokładne. " + powod);
    w.SzacunekKolizji->p = 2.5e-20L;
    EXPECT_NE(zmowy::TekstTestuPodzialu(w).find("(≤ 3) zdarza się z prawdopodobieństwem ≈ 2,5E-20, a"),
              std::string::npos);
}

TEST_F(teksty_rozkladu, number_of_draws_is_read_as_a_typed_integer_from_one) {
    EXPECT_EQ(zmowy::CzytajLosowania("1", "Liczba losowań"), 1);
    EXPECT_EQ(zmowy::CzytajLosowania("$10", "Liczba losowań"), 16);
    EXPECT_EQ(zmowy::CzytajLosowania("2147483647", "Liczba losowań"), 2147483647);
    EXPECT_THROW(zmowy::CzytajLosowania("2147483648", "Liczba losowań"), zmowy::EConvertError);
    for (const char* zle : {"0", "-7"})
        EXPECT_EQ(zmowy::testy::TekstBledu<zmowy::BladDanych>(
                      [&] { zmowy::CzytajLosowania(zle, "Liczba losowań"); }),
                  std::string("Liczba losowań musi być liczbą od 1 do 2147483647; podano ") + zle + ".");
}
