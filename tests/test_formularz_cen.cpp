#include "behaviour/formularz_cen.hpp"

#include "analysis/json_ekranow.hpp"
#include "analysis/uczenie.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>

namespace zmowy {
namespace {

TEST(formularz_cen, roc_curve_passes_tied_scores_together) {
    struct Przypadek {
        std::vector<double> wyniki;
        std::vector<std::uint8_t> etykiety;
        std::vector<std::pair<double, double>> krzywa;
    };
    const Przypadek tabela[] = {
        // Perfect ranking: up the left edge, then along the top.
        {{0.9, 0.8, 0.2, 0.1}, {1, 1, 0, 0}, {{0, 0}, {0, 0.5}, {0, 1}, {0.5, 1}, {1, 1}}},
        // A tie between a positive and a negative: one diagonal step.
        {{0.5, 0.5}, {1, 0}, {{0, 0}, {1, 1}}},
        // NaN scores are left out; one class only gives no curve.
        {{0.7, std::nan(""), 0.1}, {1, 0, 0}, {{0, 0}, {0, 1}, {1, 1}}},
        {{0.7, 0.1}, {1, 1}, {}},
    };
    for (const auto& p : tabela)
        EXPECT_EQ(KrzywaRoc(p.wyniki, p.etykiety), p.krzywa);
}

class WidokTestowy : public WidokCen {
public:
    void UstawNapis(NapisCen n, const std::string& t) override { napisy[static_cast<int>(n)] = t; }
    void WierszeZmienione() override { ++zmiany; }
    void PokazKomunikat(const std::string& t) override { komunikaty.push_back(t); }
    std::string napisy[kLiczbaNapisowCen];
    int zmiany = 0;
    std::vector<std::string> komunikaty;
};

std::string Nazwa(char litera, int numer) {
    std::string s(1, litera);
    s += std::to_string(numer);
    return s;
}

// 60 tenders of 5 bids: 20 rigged ones (labelled 1) with cover bids 1-3 % above the winner, 40
// competitive ones spread by 10-40 %; a year apart each month.
TabelaPrzetargow Przetargi(bool z_etykietami) {
    std::mt19937 los(11);
    std::uniform_real_distribution<double> u(0, 1);
    BudowaPrzetargow b("ceny.csv");
    for (int t = 0; t < 60; ++t) {
        const bool zmowa = t % 3 == 0;
        const auto przetarg = b.Przetarg(Nazwa('P', t), 0);
        const double najnizsza = 1000 * (1 + u(los));
        for (int o = 0; o < 5; ++o) {
            Oferta of;
            of.Przetarg = przetarg;
            of.Oferent = b.Oferent(Nazwa('F', (t + o) % 12), Nazwa('F', (t + o) % 12), 0);
            of.Kwota =
                o == 0 ? najnizsza : najnizsza * (1 + (zmowa ? 0.01 + 0.02 * u(los) : 0.1 + 0.3 * u(los)));
            of.Zwyciezca = o == 0;
            of.Data = 1'500'000'000 + t * 2'600'000;
            if (z_etykietami)
                of.Etykieta = zmowa;
            b.Dodaj(of);
        }
    }
    return b.Zakoncz();
}

TEST(formularz_cen, screens_rows_and_charts_of_a_table) {
    WidokTestowy widok;
    FormularzCen f(widok);
    f.UstawDane(Przetargi(false), "ceny.csv");
    ASSERT_EQ(f.Wiersze().size(), 60u);
    EXPECT_EQ(widok.zmiany, 1);
    EXPECT_EQ(widok.napisy[static_cast<int>(NapisCen::Wczytane)],
              "Oferty: 300; przetargi: 60; z ekranami cenowymi: 60.");
    EXPECT_EQ(widok.napisy[static_cast<int>(NapisCen::Uczenie)],
              "Plik nie ma kolumny etykiet (label): bez uczenia.");
    EXPECT_FALSE(f.Uczenie());
    // The histogram counts every tender with a CV once, and marks the one asked for.
    const auto r = f.Rozklad(Ekran::CV, 10, 3);
    int razem = 0;
    for (const int n : r.Liczebnosci)
        razem += n;
    EXPECT_EQ(razem, 60);
    ASSERT_TRUE(r.Zaznaczona);
    EXPECT_EQ(*r.Zaznaczona, *f.Ekrany()[3].Wartosc(Ekran::CV));
    // Over time: every tender, in time order.
    const auto czas = f.WCzasie(Ekran::CV);
    ASSERT_EQ(czas.size(), 60u);
    EXPECT_TRUE(std::is_sorted(czas.begin(), czas.end()));
    EXPECT_EQ(f.Json().rfind("{\"file\":\"ceny.csv\",\"learn\":null,", 0), 0u);
}

TEST(formularz_cen, learns_from_labels_when_the_build_can) {
    WidokTestowy widok;
    FormularzCen f(widok);
    f.UstawDane(Przetargi(true), "ceny.csv", 3, 7);
    const auto& uczenie = widok.napisy[static_cast<int>(NapisCen::Uczenie)];
#ifdef ZMOWY_UCZENIE
    ASSERT_TRUE(f.Uczenie()) << widok.napisy[static_cast<int>(NapisCen::Uwagi)];
    EXPECT_EQ(f.Uczenie()->Auc.LiczbaDodatnich, 20u);
    // The rigged tenders here are plain to see: cross-validated AUC near 1.
    EXPECT_GT(f.Uczenie()->Auc.Auc, 0.9);
    EXPECT_EQ(f.Uczenie()->Roc.front(), (std::pair<double, double>{0, 0}));
    EXPECT_EQ(f.Uczenie()->Roc.back(), (std::pair<double, double>{1, 1}));
    // The sentence the command line's summary and the report use too.
    EXPECT_EQ(uczenie, TekstUczeniaCen(*f.Uczenie()));
    EXPECT_EQ(
        uczenie.rfind("Uczenie na etykietach z kolumny „label”: 60 przetargów, w tym 20 oznaczonych jako "
                      "zmowa; ROC AUC w 3-krotnej walidacji krzyżowej ",
                      0),
        0u)
        << uczenie;
    EXPECT_NE(f.Json().find("\"p_cv\""), std::string::npos);
#else
    EXPECT_FALSE(f.Uczenie());
    EXPECT_EQ(uczenie, "Uczenie na etykietach: nie policzono (zob. uwagi).");
#endif
}

/// `przetargi` tenders of 4 bids in a CSV file of its own, the first third rigged (cover bids within 2 % of
/// the winner), labelled in the `etykieta` column as `etykieta(t)` says.
std::string PlikCen(const std::string& nazwa, int przetargi, int (*etykieta)(int)) {
    const std::string sciezka = ::testing::TempDir() + "formularz_cen_" + nazwa;
    std::ofstream f(sciezka);
    f << "przetarg;oferent;kwota;etykieta\n";
    for (int t = 0; t < przetargi; ++t)
        for (int o = 0; o < 4; ++o)
            f << nazwa << t << ";F" << (t + o) % 7 << ';'
              << 1000 + (t < przetargi / 3 ? 5 * o : 90 * o + 13 * (t % 5) * o) << ';' << etykieta(t) << '\n';
    return sciezka;
}

TEST(formularz_cen, several_files_and_a_named_label_as_the_command_line_asks) {
    const std::string a = PlikCen("a", 30, [](int t) { return t < 10 ? 1 : 0; });
    const std::string b = PlikCen("b", 12, [](int) { return 0; });
    WidokTestowy widok;
    FormularzCen f(widok);
    // Two files read together without a label named and without the window's learning from a label
    // column: each in `read`, each tender with its file, no learning.
    UstawieniaCen bez;
    bez.UczZPliku = false;
    ASSERT_TRUE(f.Otworz({a, b}, {}, bez)) << widok.komunikaty.back();
    EXPECT_EQ(f.Ekrany().size(), 42u);
    EXPECT_EQ(f.Ekrany().back().Plik, 1u);
    const auto j = nlohmann::json::parse(f.JsonEkranow());
    ASSERT_EQ(j["read"].size(), 2u);
    EXPECT_EQ(j["read"][1]["file"], "formularz_cen_b");
    EXPECT_TRUE(j["learn"].is_null());
    EXPECT_FALSE(j["tenders"][0].contains("p_cv"));
    EXPECT_EQ(f.Podsumowanie().rfind(TekstEkranow(f.Ekrany()), 0), 0u);

    // A label column named whose tenders are all of one class is refused by name, the last result kept.
    UstawieniaCen u;
    u.Etykieta = "etykieta";
    u.Foldy = 3;
    EXPECT_FALSE(f.Otworz({b}, {}, u));
    EXPECT_NE(widok.komunikaty.back().find("Kolumna etykiet „etykieta”"), std::string::npos)
        << widok.komunikaty.back();
    EXPECT_EQ(f.Ekrany().size(), 42u);

#ifdef ZMOWY_UCZENIE
    ASSERT_TRUE(f.Otworz({a}, {}, u)) << widok.komunikaty.back();
    ASSERT_TRUE(f.Uczenie());
    EXPECT_EQ(f.Uczenie()->Kolumna, "etykieta");
    EXPECT_EQ(f.Uczenie()->Przetargi, 30u);
    EXPECT_EQ(f.Uczenie()->Dodatnie, 10u);
    const auto z = nlohmann::json::parse(f.JsonEkranow());
    EXPECT_EQ(z["learn"]["tenders"], 30);
    EXPECT_EQ(z["tenders"][0]["label"], 1);
    EXPECT_TRUE(z["tenders"][0]["p_cv"].is_number());
    EXPECT_NE(f.Podsumowanie().find("\n" + TekstUczeniaCen(*f.Uczenie()) + "\n"), std::string::npos);
    EXPECT_EQ(widok.napisy[static_cast<int>(NapisCen::Uczenie)], TekstUczeniaCen(*f.Uczenie()));
#else
    // A build without the learning refuses it by name, keeping what it showed.
    EXPECT_FALSE(f.Otworz({a}, {}, u));
    EXPECT_EQ(widok.komunikaty.back(), kBrakUczenia);
    EXPECT_EQ(f.Ekrany().size(), 42u);
#endif
    std::remove(a.c_str());
    std::remove(b.c_str());
}

} // namespace
} // namespace zmowy
