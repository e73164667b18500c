#include "analysis/json_pierscieni.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zmowy {

namespace {

using nlohmann::json;

json Wartosc(double v) {
    return std::isfinite(v) ? json(v) : json(nullptr);
}

} // namespace

json JsonOslony(const Margines& wlasne, const Margines& innych) {
    return {{"n", wlasne.N},
            {"median", Wartosc(wlasne.Mediana)},
            {"q1", Wartosc(wlasne.Q1)},
            {"q3", Wartosc(wlasne.Q3)},
            {"others_n", innych.N},
            {"others_median", Wartosc(innych.Mediana)},
            {"others_q1", Wartosc(innych.Q1)},
            {"others_q3", Wartosc(innych.Q3)}};
}

void DodajParePierscieni(json& para, const WynikPierscieni& w, std::uint32_t a, std::uint32_t b) {
    const ParaPierscienia* p = w.Znajdz(a, b);
    if (!p) {
        para["wins_a"] = 0;
        para["wins_b"] = 0;
        para["cover_margin"] = nullptr;
        return;
    }
    const bool odwrotnie = p->a != a;
    para["wins_a"] = odwrotnie ? p->WygraneB : p->WygraneA;
    para["wins_b"] = odwrotnie ? p->WygraneA : p->WygraneB;
    const OslonaPary o = w.Oslona(static_cast<std::size_t>(p - w.Pary.data()));
    para["cover_margin"] = o.Pary.N > 0 ? JsonOslony(o.Pary, o.Innych) : json(nullptr);
}

void DodajPierscienie(json& obiekt, const TabelaPrzetargow& tabela, const WynikPierscieni& w, bool z_parami) {
    obiekt["rings"] = {{"null", "market"},
                       {"level_q", w.PoziomQ},
                       {"close_margin", w.MalyMargines},
                       {"close_share_market", Wartosc(w.UdzialBliskichRynku)},
                       {"groups_available", w.Grupy},
                       {"screens", w.Ekrany},
                       {"pairs_met", w.Pary.size()},
                       {"warnings", w.Ostrzezenia}};
    if (!w.Grupy) {
        obiekt["groups"] = nullptr;
    } else {
        json grupy = json::array();
        for (const GrupaPierscienia& g : w.GrupyFirm) {
            json czlonkowie = json::array(), id = json::array(), nazwy = json::array();
            for (const auto f : g.Czlonkowie) {
                czlonkowie.push_back(tabela.Oferenci[f]);
                id.push_back(tabela.Identyfikatory[f]);
            }
            for (const auto t : g.Przetargi)
                nazwy.push_back(tabela.Przetargi[t].Nazwa);
            grupy.push_back({{"id", g.Id},
                             {"members", czlonkowie},
                             {"member_ids", id},
                             {"tenders", g.Przetargi.size()},
                             {"tender_names", nazwy},
                             {"wins", g.Wygrane},
                             {"member_wins", g.WygraneCzlonkow},
                             {"p_rotation", Wartosc(g.Rotacja.PRotacji)},
                             {"p_evenness", Wartosc(g.Rotacja.PRownomiernosci)},
                             {"p_regularity", Wartosc(g.Rotacja.PRegularnosci)},
                             {"repeats", g.Rotacja.Powtorzenia},
                             {"draws", g.Rotacja.Losowania},
                             {"cover_margin", JsonOslony(g.Oslona, g.OslonaInnych)}});
        }
        obiekt["groups"] = std::move(grupy);
    }
    std::vector<std::uint32_t> kolejnosc(w.Firmy.size());
    std::iota(kolejnosc.begin(), kolejnosc.end(), 0u);
    std::stable_sort(kolejnosc.begin(), kolejnosc.end(),
                     [&](std::uint32_t x, std::uint32_t y) { return w.Firmy[x].Wynik > w.Firmy[y].Wynik; });
    json firmy = json::array();
    for (const auto f : kolejnosc) {
        const FirmaPierscienia& fi = w.Firmy[f];
        firmy.push_back({{"bidder", tabela.Oferenci[f]},
                         {"bidder_id", tabela.Identyfikatory[f]},
                         {"tenders", fi.Przetargi},
                         {"wins", fi.Wygrane},
                         {"market", fi.Rynek},
                         {"win_rate", fi.CzestoscWygranych},
                         {"group", fi.Grupa ? json(*fi.Grupa) : json(nullptr)},
                         {"losing_bids", fi.Przegrane},
                         {"close_bids", fi.Bliskie},
                         {"close_share", Wartosc(fi.UdzialBliskich)},
                         {"close_share_expected", Wartosc(fi.OczekiwanyUdzialBliskich)},
                         {"p_pairs", Wartosc(fi.PPary)},
                         {"pairs_tested", fi.PartnerzyTestowalni},
                         {"p_cover", Wartosc(fi.POslony)},
                         {"p_rotation", Wartosc(fi.PRotacji)},
                         {"p_screens", Wartosc(fi.PEkranow)},
                         {"parts", fi.Czesci},
                         {"score", fi.Wynik},
                         {"reasons", fi.Powody}});
    }
    obiekt["firms"] = std::move(firmy);
    if (!z_parami)
        return;
    json pary = json::array();
    for (std::size_t r = 0; r < w.Pary.size(); ++r) {
        const ParaPierscienia& p = w.Pary[r];
        std::uint32_t ka = 0, kb = 0;
        ka = w.Firmy[p.a].Przetargi;
        kb = w.Firmy[p.b].Przetargi;
        json para = {
            {"a", tabela.Oferenci[p.a]}, {"b", tabela.Oferenci[p.b]},
            {"shared", p.Wspolne},       {"expected", static_cast<double>(OczekiwaneWspolne(ka, kb, w.A))},
            {"p_high", p.PGorny},        {"q_high", p.QGorny},
            {"market", p.Rynek},         {"p_high_market", p.PRynku},
            {"q_high_market", p.QRynku}};
        // The lower tail too, unadjusted: its adjustment runs over every pair, those that never met
        // included, as the analysis of who bid where gives it (analyze's q_low).
        para["p_low"] = static_cast<double>(OgonHipergeometryczny(w.A, ka, kb, p.Wspolne));
        if (w.Staly) {
            para["p_high_fixed"] = Wartosc(p.PGornyStaly);
            para["q_high_fixed"] = Wartosc(p.QGornyStaly);
        }
        DodajParePierscieni(para, w, p.a, p.b);
        pary.push_back(std::move(para));
    }
    obiekt["pairs"] = std::move(pary);
}

} // namespace zmowy
