// The price section of the report: the most suspicious tenders first with their reasons, the plots of the
// screens (their distributions with those tenders marked, the screens over time where there are dates, the
// learning's ROC curve), the learning's AUC when there is one, the caveats always.

#include "behaviour/raport_ekranow.hpp"

#include "analysis/json_ekranow.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

namespace zmowy {
namespace {

PrzetargCenowy Przetarg(std::string id, std::vector<double> kwoty) {
    PrzetargCenowy p;
    p.Przetarg = std::move(id);
    for (const double k : kwoty)
        p.Kwoty.emplace_back(k);
    return p;
}

UczenieCen Uczenie() {
    UczenieCen u;
    u.Foldy = 5;
    u.Ziarno = 3;
    u.Auc.Auc = 0.875;
    u.Auc.Dolna = 0.75;
    u.Auc.Gorna = 1.0;
    u.Kolumna = "etykieta";
    u.Przetargi = 13;
    u.Dodatnie = 1;
    u.Roc = {{0, 0}, {0, 1}, {1, 1}};
    return u;
}

TEST(raport_ekranow, suspicious_first_with_reasons_and_caveats) {
    std::vector<PrzetargCenowy> p;
    for (int t = 0; t < 12; ++t) {
        std::string id = "Z";
        id += std::to_string(t);
        p.push_back(Przetarg(id, {1000.0, 1080.0 + t, 1150.0, 1230.0 - t, 1300.0}));
    }
    p.push_back(Przetarg("S", {1000, 1004, 1006, 1007, 1009}));
    p.push_back(Przetarg("J", {1000}));
    const auto ekrany = LiczEkranyPrzetargow(p);
    const std::vector<std::optional<double>> daty(ekrany.size());
    for (const bool z_uczeniem : {false, true}) {
        std::optional<UczenieCen> u;
        if (z_uczeniem)
            u = Uczenie();
        const auto bloki = BlokiEkranow(ekrany, daty, u, 3);
        const TabelaRaportu* tabela = nullptr;
        std::string tekst;
        for (const auto& b : bloki) {
            if (const auto* t = std::get_if<TabelaRaportu>(&b))
                tabela = t;
            if (const auto* a = std::get_if<AkapitRaportu>(&b))
                tekst += a->Tekst + "\n";
        }
        ASSERT_NE(tabela, nullptr);
        ASSERT_EQ(tabela->Wiersze.size(), 3u);
        EXPECT_EQ(tabela->Wiersze[0][0], "S");
        EXPECT_NE(tabela->Wiersze[0][5].find("oferty skupione"), std::string::npos) << tabela->Wiersze[0][5];
        EXPECT_NE(tekst.find("Bez ekranów (jedna oferta): 1."), std::string::npos) << tekst;
        EXPECT_NE(tekst.find("nie dowód"), std::string::npos);
        // The learning in the words the window and the command line use.
        EXPECT_EQ(tekst.find("Uczenie na etykietach z kolumny „etykieta”: 13 przetargów, w tym 1 oznaczonych "
                             "jako zmowa; ROC AUC w 5-krotnej walidacji krzyżowej 0,875 (95 % przedział "
                             "0,750–1,000), ziarno 3.") != std::string::npos,
                  z_uczeniem)
            << tekst;
    }
}

/// The charts of a section by title.
std::map<std::string, WykresXYRaportu> Wykresy(const std::vector<BlokRaportu>& bloki) {
    std::map<std::string, WykresXYRaportu> w;
    for (const auto& b : bloki)
        if (const auto* x = std::get_if<WykresXYRaportu>(&b))
            w[x->Tytul] = *x;
    return w;
}

// 80 tenders a week apart: the first 40 of a cartel (cover bids 1-3 % above the winner), then 40
// competitive ones (spread 10-40 %), so the end of the cartel is a change of CV's level.
TEST(raport_ekranow, plots_mark_the_suspicious_and_show_the_change_over_time) {
    std::mt19937 los(7);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<PrzetargCenowy> p;
    std::vector<std::optional<double>> daty;
    for (int t = 0; t < 80; ++t) {
        const bool zmowa = t < 40;
        std::vector<double> kwoty{1000};
        for (int o = 0; o < 4; ++o)
            kwoty.push_back(1000 * (1 + (zmowa ? 0.01 + 0.02 * u(los) : 0.1 + 0.3 * u(los))));
        std::string id = "P";
        id += std::to_string(t);
        p.push_back(Przetarg(id, kwoty));
        daty.emplace_back(1.5e9 + t * 7 * 86400.0);
    }
    p.push_back(Przetarg("Jedna", {1000}));
    daty.emplace_back(std::nullopt);
    const auto ekrany = LiczEkranyPrzetargow(p);
    const auto kolejnosc = KolejnoscPodejrzen(ekrany);

    struct Przypadek {
        bool daty, uczenie;
    };
    for (const auto c : {Przypadek{true, true}, Przypadek{false, false}}) {
        SCOPED_TRACE(c.daty);
        const std::vector<std::optional<double>> bez(ekrany.size());
        const auto bloki = BlokiEkranow(ekrany, c.daty ? daty : bez,
                                        c.uczenie ? std::optional<UczenieCen>(Uczenie()) : std::nullopt);
        const auto w = Wykresy(bloki);
        // Each distribution counts every tender with the screen once, and marks the five most suspicious
        // by name, in the order of the table.
        for (const char* tytul :
             {"Rozkład CV w przetargach z ekranami", "Rozkład RD w przetargach z ekranami"}) {
            ASSERT_TRUE(w.count(tytul)) << tytul;
            const auto& r = w.at(tytul);
            double razem = 0;
            for (const auto& [x, n] : r.Serie.at(0).Punkty)
                razem += n;
            EXPECT_EQ(razem, 80) << tytul;
            ASSERT_EQ(r.Znaczniki.size(), kZaznaczonychNaWykresach) << tytul;
            for (std::size_t i = 0; i < r.Znaczniki.size(); ++i) {
                EXPECT_EQ(r.Znaczniki[i].Opis, ekrany[kolejnosc[i]].Przetarg);
                EXPECT_GE(r.Znaczniki[i].X, r.OdX);
                EXPECT_LE(r.Znaczniki[i].X, r.DoX);
            }
        }
        EXPECT_EQ(w.count("CV w czasie"), c.daty ? 1u : 0u);
        EXPECT_EQ(w.count("Krzywa ROC uczenia (walidacja krzyżowa)"), c.uczenie ? 1u : 0u);
        bool bez_dat = false;
        for (const auto& b : bloki)
            if (const auto* a = std::get_if<AkapitRaportu>(&b))
                bez_dat |= a->Tekst.find("nie mają dat") != std::string::npos;
        EXPECT_EQ(bez_dat, !c.daty);
        if (!c.daty)
            continue;
        // Over time: every dated tender a point, the suspicious ones apart, and the running median low in
        // the cartel's months and high after them.
        const auto& cv = w.at("CV w czasie");
        EXPECT_TRUE(cv.CzasX);
        std::size_t punkty = 0;
        const SeriaWykresu* mediana = nullptr;
        for (const auto& s : cv.Serie) {
            if (s.Ksztalt == SeriaWykresu::Rodzaj::Punkty)
                punkty += s.Punkty.size();
            if (s.Ksztalt == SeriaWykresu::Rodzaj::Linia)
                mediana = &s;
            for (const auto& [x, y] : s.Punkty) {
                EXPECT_GE(y, cv.OdY);
                EXPECT_LE(y, cv.DoY);
            }
        }
        EXPECT_EQ(punkty, 80u);
        ASSERT_NE(mediana, nullptr);
        ASSERT_EQ(mediana->Punkty.size(), 80u);
        EXPECT_TRUE(std::is_sorted(mediana->Punkty.begin(), mediana->Punkty.end()));
        EXPECT_LT(mediana->Punkty[10].second, 0.02);
        EXPECT_GT(mediana->Punkty[70].second, 0.05);
    }
    // Too few dated tenders give no chart over time.
    std::vector<std::optional<double>> dwie(ekrany.size());
    dwie[0] = 1.5e9;
    dwie[1] = 1.6e9;
    EXPECT_FALSE(WykresEkranuWCzasie(ekrany, dwie, Ekran::CV, {}));
}

} // namespace
} // namespace zmowy
