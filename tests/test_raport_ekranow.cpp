// The price section of the report: the most suspicious tenders first with their reasons, the learning's
// AUC when there is one, the caveats always.

#include "behaviour/raport_ekranow.hpp"

#include <gtest/gtest.h>

namespace zmowy {
namespace {

PrzetargCenowy Przetarg(std::string id, std::vector<double> kwoty) {
    PrzetargCenowy p;
    p.Przetarg = std::move(id);
    for (const double k : kwoty)
        p.Kwoty.emplace_back(k);
    return p;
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
    for (const bool z_uczeniem : {false, true}) {
        std::optional<UczenieWRaporcie> u;
        if (z_uczeniem)
            u = UczenieWRaporcie{5, 3, 0.875, 0.75, 1.0, 13, 1};
        const auto bloki = BlokiEkranow(ekrany, u, 3);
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
        EXPECT_EQ(tekst.find("0,875 (95 % przedział 0,750–1,000)") != std::string::npos, z_uczeniem) << tekst;
    }
}

} // namespace
} // namespace zmowy
