// The price screens: the publishers' columns of the real tenders, the score's two sides, the subsets'
// sample, the tenders without screens and the independence of the thread count.

#include "analysis/ekrany_cenowe.hpp"
#include "analysis/json_ekranow.hpp"
#include "dane_przetargow.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace zmowy {
namespace {

using testy::CzytajPlikPrzetargow;

TEST(ekrany, publishers_columns_to_four_decimals) {
    const auto folder = testy::FolderDanych();
    if (folder.empty())
        GTEST_SKIP() << "brak folderu ../shared/dane";
    const std::vector<std::pair<Ekran, std::string>> kolumny = {{Ekran::CV, "CV"},
                                                                {Ekran::SPD, "SPD"},
                                                                {Ekran::SKEW, "SKEW"},
                                                                {Ekran::KURT, "KURT"},
                                                                {Ekran::KS, "KSTEST"}};
    for (std::uint32_t f = 0; f < testy::PlikiDanych().size(); ++f) {
        const auto dane = CzytajPlikPrzetargow(folder / testy::PlikiDanych()[f], f,
                                               {"CV", "SPD", "SKEW", "KURT", "KSTEST"});
        const auto ekrany = LiczEkranyPrzetargow(dane.Przetargi);
        std::size_t porownane = 0;
        for (std::size_t i = 0; i < ekrany.size(); ++i) {
            if (ekrany[i].Oferty < 4)
                continue;
            ++porownane;
            for (const auto& [e, nazwa] : kolumny) {
                ASSERT_TRUE(ekrany[i].Wartosc(e))
                    << testy::PlikiDanych()[f] << " " << ekrany[i].Przetarg << " " << nazwa;
                // Printed to 4 decimals: within half a unit of the last one (and a hair for the printing).
                EXPECT_NEAR(*ekrany[i].Wartosc(e), dane.Kolumny[i].at(nazwa), 0.5e-4 + 1e-9)
                    << testy::PlikiDanych()[f] << " tender " << ekrany[i].Przetarg << " " << nazwa;
            }
        }
        EXPECT_GT(porownane, 70u) << testy::PlikiDanych()[f];
    }
}

PrzetargCenowy Przetarg(std::string id, std::vector<double> kwoty, std::optional<double> data = {}) {
    PrzetargCenowy p;
    p.Przetarg = std::move(id);
    for (const double k : kwoty)
        p.Kwoty.emplace_back(k);
    p.Data = data;
    return p;
}

// A market of ordinary tenders (bids spread some 10 % with a little jitter), one whose cover bids cluster
// within 1 % above the winner and one whose cover bids stand 50-90 % above a winner apart (a spread twice
// the others'): both rank above every ordinary tender. A tender as widely spread but with its winner among
// the others, as competition spreads bids, does not.
TEST(ekrany, score_ranks_both_sides_first) {
    std::mt19937 g(7);
    std::uniform_real_distribution<double> drganie(0.97, 1.03);
    std::vector<PrzetargCenowy> p;
    for (int t = 0; t < 60; ++t) {
        std::vector<double> b;
        for (const double k : {0.86, 0.93, 1.0, 1.07, 1.14})
            b.push_back(1000 * k * drganie(g));
        p.push_back(Przetarg("zwykly" + std::to_string(t), b));
    }
    p.push_back(Przetarg("skupiony", {1000, 1004, 1006, 1007, 1009}));
    p.push_back(Przetarg("rozrzucony", {1000, 1500, 1600, 1750, 1900}));
    p.push_back(Przetarg("szeroki", {1000, 1150, 1300, 1450, 1600}));
    const auto e = LiczEkranyPrzetargow(p);
    const auto kolejnosc = KolejnoscPodejrzen(e);
    ASSERT_EQ(kolejnosc.size(), p.size());
    std::vector<std::string> pierwsze = {e[kolejnosc[0]].Przetarg, e[kolejnosc[1]].Przetarg};
    std::sort(pierwsze.begin(), pierwsze.end());
    EXPECT_EQ(pierwsze, (std::vector<std::string>{"rozrzucony", "skupiony"}));
    EXPECT_LT(*e.back().Wynik, *e[e.size() - 2].Wynik);
    const auto& skupiony = e[e.size() - 3];
    ASSERT_FALSE(skupiony.Powody.empty());
    EXPECT_NE(skupiony.Powody[0].find("oferty skupione"), std::string::npos) << skupiony.Powody[0];
    const auto& rozrzucony = e[e.size() - 2];
    ASSERT_FALSE(rozrzucony.Powody.empty());
    bool wiekszy = false;
    for (const auto& powod : rozrzucony.Powody)
        wiekszy |= powod.find("większy") != std::string::npos;
    EXPECT_TRUE(wiekszy) << rozrzucony.Powody[0];
}

TEST(ekrany, tenders_without_screens_say_why) {
    struct Przypadek {
        const char* nazwa;
        PrzetargCenowy p;
        const char* powod;
    };
    PrzetargCenowy waluty = Przetarg("waluty", {100, 110, 120});
    waluty.Waluty = {"PLN", "EUR", "PLN"};
    PrzetargCenowy bez_kwoty = Przetarg("bez", {100, 110});
    bez_kwoty.Kwoty.emplace_back();
    const std::vector<Przypadek> przypadki = {
        {"jedna", Przetarg("jedna", {100}), "jedna oferta"},
        {"zero", Przetarg("zero", {0, 100, 120}), "kwota nie większa od zera"},
        {"ujemna", Przetarg("ujemna", {-5, 100}), "kwota nie większa od zera"},
        {"nan", Przetarg("nan", {NAN, 100}), "kwota nie jest liczbą"},
        {"waluty", waluty, "kwoty w dwóch walutach"},
        {"bez kwoty", bez_kwoty, "oferta bez kwoty"},
    };
    for (const auto& c : przypadki) {
        const auto e = LiczEkranyPrzetargow({c.p});
        EXPECT_EQ(e[0].BrakEkranow, c.powod) << c.nazwa;
        EXPECT_FALSE(e[0].Wynik) << c.nazwa;
        const auto j = JsonEkranowPrzetargu(e[0]);
        EXPECT_TRUE(j["CV"].is_null()) << c.nazwa;
        EXPECT_TRUE(j["score"].is_null()) << c.nazwa;
        EXPECT_EQ(j["no_screens"], c.powod) << c.nazwa;
    }
}

TEST(ekrany, winner_estimate_and_lowest) {
    PrzetargCenowy p = Przetarg("a", {120, 100, 130});
    p.Zwyciezcy = {1, 0, 0};
    p.Oferenci = {"X", "Y", "Z"};
    p.Szacunek = 150;
    PrzetargCenowy q = Przetarg("b", {100, 100, 130});
    q.Zwyciezcy = {0, 1, 0};
    PrzetargCenowy r = Przetarg("c", {100, 110});
    r.Zwyciezcy = {1, 1};
    const auto e = LiczEkranyPrzetargow({p, q, r});
    EXPECT_EQ(e[0].Zwyciezca, "X");
    EXPECT_DOUBLE_EQ(*e[0].ZwyciezcaDoSzacunku, 0.8);
    EXPECT_EQ(e[0].NajnizszaWygrala, false);
    EXPECT_EQ(e[1].NajnizszaWygrala, true); // a tie with the lowest
    EXPECT_FALSE(e[1].ZwyciezcaDoSzacunku);
    EXPECT_FALSE(e[2].NajnizszaWygrala); // two winners: none known
    EXPECT_FALSE(e[2].Zwyciezca);
}

// Above the cap the subsets are a fixed sample: the same in every run and on every thread count, within
// the range of the screens over all subsets.
TEST(ekrany, subsets_sampled_deterministically) {
    std::vector<double> b;
    for (int i = 0; i < 40; ++i)
        b.push_back(1000 + 37.0 * ((i * 7919) % 101));
    std::vector<PrzetargCenowy> p(3, Przetarg("duzy", b));
    for (int t = 0; t < 200; ++t)
        p.push_back(Przetarg("maly" + std::to_string(t), {100.0 + t % 7, 103, 109, 111, 120}));
    const auto jeden = LiczEkranyPrzetargow(p, {}, 1);
    const auto trzy = LiczEkranyPrzetargow(p, {}, 3);
    const auto& d = jeden[0].Podzbiory4;
    EXPECT_TRUE(d.Probka);
    EXPECT_EQ(d.Liczba, kMaksPodzbiorow);
    EXPECT_DOUBLE_EQ(d.Wszystkie, 91390);
    EXPECT_TRUE(jeden[0].Podzbiory3.Probka); // C(40, 3) = 9880 above the cap too
    EXPECT_EQ(jeden[0].Podzbiory3.Liczba, kMaksPodzbiorow);
    for (std::size_t i = 0; i < p.size(); ++i)
        EXPECT_EQ(JsonEkranowPrzetargu(jeden[i]).dump(), JsonEkranowPrzetargu(trzy[i]).dump()) << i;
    EXPECT_EQ(JsonEkranowPrzetargu(jeden[0]).dump(), JsonEkranowPrzetargu(jeden[1]).dump());
    const auto& cv = d.Ekrany[static_cast<int>(Ekran::CV)];
    EXPECT_LE(*cv.Minimum, *cv.Mediana);
    EXPECT_LE(*cv.Mediana, *cv.Maksimum);
    EXPECT_GT(*cv.Minimum, 0);
}

} // namespace
} // namespace zmowy
