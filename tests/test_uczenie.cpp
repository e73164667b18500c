// The learning on labelled tenders: the stratified folds, cross-validation on separable and on random
// data, the same probabilities and model bytes on every thread count, the model file read back, and the
// refusals (another set of columns, another format version, an infinite value, a build without it).

#include "analysis/uczenie.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>

using namespace zmowy;

namespace {

constexpr float kBrak = std::numeric_limits<float>::quiet_NaN();

/// n tenders, a third of them rigged. Column "sygnal" is the label plus noise of spread `szum` (separable
/// for a small one), "szum" is noise, "luki" is noise missing in every fifth row.
CechyPrzetargow Dane(std::size_t n, float szum, std::uint64_t ziarno) {
    std::mt19937_64 gen(ziarno);
    std::normal_distribution<float> normalny(0.0f, 1.0f);
    CechyPrzetargow d;
    d.Nazwy = {"sygnal", "szum", "luki"};
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t e = i % 3 == 0;
        d.Etykiety.push_back(e);
        d.Wartosci.push_back(static_cast<float>(e) + szum * normalny(gen));
        d.Wartosci.push_back(normalny(gen));
        d.Wartosci.push_back(i % 5 == 0 ? kBrak : normalny(gen));
    }
    return d;
}

/// Fewer trees than the program's, so that the tests stay quick in the sanitizer build.
UstawieniaUczenia Szybkie() {
    UstawieniaUczenia u;
    u.LiczbaDrzew = 60;
    return u;
}

} // namespace

TEST(uczenie, folds_are_stratified_seeded_and_refuse_bad_counts) {
    std::vector<std::uint8_t> e(103, 0);
    for (std::size_t i = 0; i < e.size(); i += 4)
        e[i] = 1; // 26 rigged, 77 competitive
    const auto foldy = UstalFoldy(e, 5, 42);
    ASSERT_EQ(foldy.size(), e.size());
    std::vector<int> dodatnie(5, 0), ujemne(5, 0);
    for (std::size_t i = 0; i < e.size(); ++i) {
        ASSERT_LT(foldy[i], 5u);
        (e[i] ? dodatnie : ujemne)[foldy[i]]++;
    }
    for (int f = 0; f < 5; ++f) {
        EXPECT_TRUE(dodatnie[f] == 5 || dodatnie[f] == 6) << f;
        EXPECT_TRUE(ujemne[f] == 15 || ujemne[f] == 16) << f;
    }
    EXPECT_EQ(UstalFoldy(e, 5, 42), foldy);
    EXPECT_NE(UstalFoldy(e, 5, 43), foldy);
    EXPECT_THROW(UstalFoldy(e, 1, 42), BladUczenia);
    EXPECT_THROW(UstalFoldy({0, 1, 0}, 4, 42), BladUczenia);
    EXPECT_THROW(UstalFoldy({0, 2, 0}, 2, 42), BladUczenia);
}

// Learning itself: only a build with XGBoost has it (the one without says so, at the end).
#ifdef ZMOWY_UCZENIE
TEST(uczenie, cross_validation_finds_a_separable_signal_and_not_noise) {
    const UstawieniaUczenia u = Szybkie();
    const WynikWalidacji rozdzielne = WalidujKrzyzowo(Dane(300, 0.1f, 1), u);
    EXPECT_GT(rozdzielne.Auc.Auc, 0.98);
    EXPECT_EQ(rozdzielne.Auc.LiczbaDodatnich, 100u);
    EXPECT_EQ(rozdzielne.Auc.LiczbaUjemnych, 200u);
    EXPECT_EQ(rozdzielne.LiczbaFoldow, 5);
    for (double p : rozdzielne.PPozaFoldem)
        ASSERT_TRUE(p >= 0 && p <= 1) << p;

    CechyPrzetargow losowe = Dane(600, 0.1f, 2);
    for (std::size_t i = 0; i < losowe.LiczbaWierszy(); ++i)
        losowe.Wartosci[i * 3] = losowe.Wartosci[i * 3 + 1]; // the signal column becomes noise too
    const WynikWalidacji szum = WalidujKrzyzowo(losowe, u);
    EXPECT_NEAR(szum.Auc.Auc, 0.5, 0.1);
    EXPECT_LT(szum.Auc.Dolna, 0.5);
    EXPECT_GT(szum.Auc.Gorna, 0.5);
}

TEST(uczenie, same_probabilities_and_model_bytes_on_every_thread_count) {
    const CechyPrzetargow d = Dane(240, 1.0f, 3);
    UstawieniaUczenia u = Szybkie();
    u.Ziarno = 11;
    u.LiczbaWatkow = 1;
    const WynikWalidacji jeden = WalidujKrzyzowo(d, u);
    const std::string model = ZapiszModelDoTekstu(Naucz(d, u));
    for (int watki : {2, 4}) {
        SCOPED_TRACE(watki);
        u.LiczbaWatkow = watki;
        const WynikWalidacji w = WalidujKrzyzowo(d, u);
        EXPECT_EQ(w.Foldy, jeden.Foldy);
        for (std::size_t i = 0; i < d.LiczbaWierszy(); ++i)
            ASSERT_EQ(w.PPozaFoldem[i], jeden.PPozaFoldem[i]) << "row " << i;
        EXPECT_EQ(ZapiszModelDoTekstu(Naucz(d, u)), model);
    }
    // Another seed draws other rows and columns for the trees.
    u.Ziarno = 12;
    EXPECT_NE(ZapiszModelDoTekstu(Naucz(d, u)), model);
}

TEST(uczenie, saved_model_gives_the_same_probabilities_and_refuses_other_columns) {
    const CechyPrzetargow d = Dane(150, 0.5f, 4);
    const ModelPrzetargow m = Naucz(d, Szybkie());
    EXPECT_EQ(m.LiczbaPrzetargow, 150u);
    EXPECT_EQ(m.LiczbaDodatnich, 50u);
    EXPECT_EQ(m.LiczbaDrzew, 60);
    const std::vector<double> p = Przewiduj(m, d);

    const auto sciezka = std::filesystem::temp_directory_path() / "zmowy_test_uczenie_model.json";
    ZapiszModel(m, sciezka.string());
    const ModelPrzetargow wczytany = WczytajModel(sciezka.string());
    std::filesystem::remove(sciezka);
    EXPECT_EQ(wczytany.Nazwy, m.Nazwy);
    EXPECT_EQ(wczytany.LiczbaDrzew, 60);
    EXPECT_EQ(ZapiszModelDoTekstu(wczytany), ZapiszModelDoTekstu(m));
    CechyPrzetargow nowe = Dane(40, 0.5f, 5);
    nowe.Etykiety.clear(); // a new file has no labels
    const std::vector<double> przed = Przewiduj(m, nowe);
    EXPECT_EQ(Przewiduj(wczytany, nowe), przed);
    EXPECT_EQ(Przewiduj(wczytany, d), p);

    // The same columns in another order are matched by name.
    CechyPrzetargow przestawione;
    przestawione.Nazwy = {"luki", "sygnal", "szum"};
    for (std::size_t i = 0; i < nowe.LiczbaWierszy(); ++i)
        for (std::size_t j : {2u, 0u, 1u})
            przestawione.Wartosci.push_back(nowe.Wartosc(i, j));
    EXPECT_EQ(Przewiduj(wczytany, przestawione), przed);

    // A missing and an unknown column: refused, both named.
    CechyPrzetargow inne = nowe;
    inne.Nazwy = {"sygnal", "szum", "cena"};
    try {
        Przewiduj(wczytany, inne);
        FAIL() << "other columns were accepted";
    } catch (const BladUczenia& e) {
        const std::string tekst = e.what();
        EXPECT_NE(tekst.find("brak cech: luki"), std::string::npos) << tekst;
        EXPECT_NE(tekst.find("których model nie zna: cena"), std::string::npos) << tekst;
    }
}
#endif

TEST(uczenie, model_file_of_another_format_or_version_is_refused) {
    const std::string naglowek = R"({"format":"zmowy-model-przetargow","version":)";
    const std::string reszta = R"(,"features":["a"],"seed":1,"tenders":2,"positives":1,"booster":{}})";
    EXPECT_NO_THROW(WczytajModelZTekstu(naglowek + "1" + reszta));
    auto komunikat = [](const std::string& tekst) {
        try {
            WczytajModelZTekstu(tekst);
        } catch (const BladUczenia& e) {
            return std::string(e.what());
        }
        return std::string("(accepted)");
    };
    EXPECT_NE(komunikat(naglowek + "2" + reszta).find("wersję formatu 2"), std::string::npos);
    EXPECT_NE(komunikat(R"({"format":"inny","version":1})").find("To nie jest plik modelu"),
              std::string::npos);
    EXPECT_NE(komunikat("nie json").find("JSON"), std::string::npos);
    EXPECT_NE(komunikat(naglowek + "1}").find("niepełny"), std::string::npos);
    EXPECT_THROW(WczytajModel("/nonexistent/zmowy/model.json"), BladUczenia);
    if (!JestUczenie())
        return;
    // A file of the right shape whose trees XGBoost cannot read: its own message comes through.
    const ModelPrzetargow pusty = WczytajModelZTekstu(naglowek + "1" + reszta);
    CechyPrzetargow a;
    a.Nazwy = {"a"};
    a.Wartosci = {1.0f, 2.0f};
    try {
        Przewiduj(pusty, a);
        FAIL() << "XGBoost accepted an empty booster";
    } catch (const BladUczenia& e) {
        EXPECT_NE(std::string(e.what()).find("Błąd biblioteki XGBoost (XGBoosterLoadModelFromBuffer): "),
                  std::string::npos)
            << e.what();
    }
}

TEST(uczenie, files_learn_together_and_one_can_be_left_out) {
    CechyPrzetargow a = Dane(90, 0.3f, 6);
    CechyPrzetargow b = Dane(60, 0.3f, 7);
    b.Nazwy = {"sygnal", "szacunek", "luki"}; // the second file has an estimate instead of noise
    const CechyPrzetargow razem = PolaczCechy({a, b});
    EXPECT_EQ(razem.Nazwy, (std::vector<std::string>{"sygnal", "szum", "luki", "szacunek"}));
    ASSERT_EQ(razem.LiczbaWierszy(), 150u);
    EXPECT_EQ(razem.Grupy[89], 0u);
    EXPECT_EQ(razem.Grupy[90], 1u);
    EXPECT_EQ(razem.Wartosc(0, 1), a.Wartosc(0, 1));
    EXPECT_TRUE(std::isnan(razem.Wartosc(0, 3)));
    EXPECT_TRUE(std::isnan(razem.Wartosc(90, 1)));
    EXPECT_EQ(razem.Wartosc(90, 3), b.Wartosc(0, 1));
    EXPECT_EQ(razem.Etykiety[90], b.Etykiety[0]);

    if (!JestUczenie())
        return;
    const WynikWalidacji poza = WalidujNaFoldach(razem, razem.Grupy, Szybkie());
    EXPECT_EQ(poza.LiczbaFoldow, 2);
    for (double p : poza.PPozaFoldem)
        ASSERT_FALSE(std::isnan(p));
    // The signal column carries over from one file to the other.
    EXPECT_GT(poza.Auc.Auc, 0.9);
}

TEST(uczenie, bad_tables_are_refused_in_polish) {
    CechyPrzetargow d = Dane(20, 0.3f, 8);
    d.Wartosci[7] = std::numeric_limits<float>::infinity(); // row 3, column "szum"
    try {
        SprawdzCechy(d, true);
        FAIL();
    } catch (const BladUczenia& e) {
        EXPECT_NE(std::string(e.what()).find("„szum” w wierszu 3"), std::string::npos) << e.what();
    }
    d = Dane(20, 0.3f, 8);
    d.Etykiety.pop_back();
    EXPECT_THROW(SprawdzCechy(d, true), BladUczenia);
    d = Dane(20, 0.3f, 8);
    d.Nazwy[2] = "szum";
    EXPECT_THROW(SprawdzCechy(d, true), BladUczenia);
    if (!JestUczenie())
        return;
    d = Dane(20, 0.3f, 8);
    std::fill(d.Etykiety.begin(), d.Etykiety.end(), std::uint8_t{0});
    EXPECT_THROW(Naucz(d, Szybkie()), BladUczenia);
    // A fold whose complement has one class only: here fold 1 holds every rigged tender.
    d = Dane(20, 0.3f, 8);
    std::vector<std::uint32_t> foldy(20);
    for (std::size_t i = 0; i < 20; ++i)
        foldy[i] = d.Etykiety[i];
    EXPECT_THROW(WalidujNaFoldach(d, foldy, Szybkie()), BladUczenia);
}

// Only a build without XGBoost (the Windows one) has this to say.
#ifndef ZMOWY_UCZENIE
TEST(uczenie, build_without_learning_says_so) {
    try {
        Naucz(Dane(30, 0.3f, 9), {});
        FAIL();
    } catch (const BladUczenia& e) {
        EXPECT_STREQ(e.what(), kBrakUczenia);
    }
}
#endif
