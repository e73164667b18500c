#include "analysis/rynki_ceny.hpp"

#include "analysis/json_ekranow.hpp"
#include "analysis/json_pierscieni.hpp"
#include "analysis/przetargi_cenowe.hpp"
#include "analysis/rynki.hpp"
#include "numbers/czytelne.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zmowy {

namespace {

using nlohmann::json;

/// A number of the readable rule with a decimal comma whatever the locale, as the markets' reasons have it.
std::string ZPrzecinkiem(std::string s) {
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

std::string Licznik(std::size_t n) {
    return TekstLicznika(static_cast<std::int64_t>(n));
}

} // namespace

CenyRynku LiczCenyRynku(const TabelaPrzetargow& tabela, std::uint32_t ziarno, bool pierscienie,
                        std::int64_t permutacje) {
    CenyRynku c;
    if (tabela.MaKwoty())
        c.Ekrany = LiczEkranyPrzetargow(PrzetargiCenowe(tabela), {}, 1);
    if (pierscienie && tabela.MaOferentow() && (tabela.MaKwoty() || tabela.MaZwyciezcow())) {
        // The screens' score as the rings' hook, as screen gives it for one file.
        const auto rangi = RangiPodejrzen(c.Ekrany);
        OpcjePierscieni op;
        op.EkranyPrzetargow = rangi;
        op.Ziarno = ziarno;
        op.Permutacje = std::clamp<std::int64_t>(permutacje, 1, 1'000'000);
        c.Pierscienie = AnalizujPierscienie(tabela, op);
    }
    return c;
}

std::optional<double> PRotacjiRynku(const WynikPierscieni& w) {
    std::vector<double> p;
    for (const auto& g : w.GrupyFirm)
        if (std::isfinite(g.Rotacja.PRotacji))
            p.push_back(g.Rotacja.PRotacji);
    if (p.empty())
        return std::nullopt;
    std::sort(p.begin(), p.end());
    double s = 1;
    for (std::size_t i = 0; i < p.size(); ++i)
        s = std::min(s, static_cast<double>(p.size()) * p[i] / static_cast<double>(i + 1));
    return s;
}

void DodajCenyRynku(WynikRynku& wynik, const RynekPrzetargow& rynek, const OpcjeRynkow& opcje) {
    wynik.TabelaRynku = &rynek.Tabela;
    if (!opcje.CenyIPierscienie)
        return;
    // The rings only where the allocation tests ran: a market too small for them is too small for pairs
    // and groups too. The screens are per tender and go with any market whose bids have amounts.
    auto c = LiczCenyRynku(rynek.Tabela, wynik.Ziarno, wynik.Analiza.has_value(),
                           std::min(opcje.Analiza.Proby, kMaksPermutacjiRynku));
    if (c.Ekrany.empty() && !c.Pierscienie)
        return;
    // The rotation test is a permutation test with a p-value: it joins the markets' other tests in the one
    // adjustment. The pairs' upper tails within their market are not added: like meeting too often under
    // independent bidding they flag every pair of a market whose tenders differ in pull; the fixed-margins
    // upper tail (pairs_high_fixed) is the one that keeps each tender's number of bidders. The screens give
    // a score, not a p-value, and stay out of the ranking.
    if (c.Pierscienie)
        if (const auto p = PRotacjiRynku(*c.Pierscienie))
            wynik.Sygnaly.push_back({"rotation", *p, 1});
    wynik.Ceny = std::move(c);
}

void DodajJsonCenRynku(json& obiekt, const TabelaPrzetargow* tabela, const CenyRynku* ceny) {
    if (ceny && !ceny->Ekrany.empty()) {
        json przetargi = json::array();
        for (const auto& e : ceny->Ekrany)
            przetargi.push_back(JsonEkranowPrzetargu(e));
        obiekt["prices"] = {{"tenders", std::move(przetargi)}};
    } else {
        obiekt["prices"] = nullptr;
    }
    if (ceny && ceny->Pierscienie && tabela) {
        json r = json::object();
        DodajPierscienie(r, *tabela, *ceny->Pierscienie, true);
        obiekt["rings"] = std::move(r);
    } else {
        obiekt["rings"] = nullptr;
    }
    obiekt["findings"] = ceny ? TekstCenRynku(tabela, *ceny) : std::vector<std::string>();
}

std::vector<std::string> TekstCenRynku(const TabelaPrzetargow* tabela, const CenyRynku& ceny) {
    std::vector<std::string> t;
    if (!ceny.Ekrany.empty()) {
        std::size_t z_ekranami = 0, z_powodami = 0;
        const EkranyPrzetargu* najwyzszy = nullptr;
        for (const auto& e : ceny.Ekrany) {
            if (!e.Wynik)
                continue;
            ++z_ekranami;
            z_powodami += !e.Powody.empty();
            if (!najwyzszy || *e.Wynik > *najwyzszy->Wynik)
                najwyzszy = &e;
        }
        std::string s = "Ekrany cenowe: przetargi z ekranami: " + Licznik(z_ekranami) + " z " +
                        Licznik(ceny.Ekrany.size()) +
                        "; z powodami, by się przyjrzeć: " + Licznik(z_powodami) + ".";
        if (najwyzszy && !najwyzszy->Powody.empty())
            s += " Najwyższy wynik: przetarg „" + najwyzszy->Przetarg + "” (" +
                 ZPrzecinkiem(TekstCzytelnejStatystyki(*najwyzszy->Wynik)) +
                 "): " + najwyzszy->Powody.front() + ".";
        s += " Wynik ekranów nie jest p-wartością i nie wchodzi do rankingu rynków.";
        t.push_back(std::move(s));
    }
    if (ceny.Pierscienie) {
        const auto& w = *ceny.Pierscienie;
        std::size_t czeste = 0;
        for (const auto& p : w.Pary)
            czeste += p.QRynku < w.PoziomQ;
        std::string s = "Pierścienie firm: par spotykających się za często w swoim rynku (q < " +
                        ZPrzecinkiem(TekstCzytelnejStatystyki(w.PoziomQ)) + "): " + Licznik(czeste) + ".";
        if (!w.Grupy) {
            s += " Grup nie wyznaczono: ta wersja programu jest zbudowana bez biblioteki igraph.";
        } else {
            s += " Grupy: " + Licznik(w.GrupyFirm.size()) + ".";
            const GrupaPierscienia* g = nullptr;
            for (const auto& x : w.GrupyFirm)
                if (std::isfinite(x.Rotacja.PRotacji) && (!g || x.Rotacja.PRotacji < g->Rotacja.PRotacji))
                    g = &x;
            if (g) {
                std::string czlonkowie;
                for (std::size_t i = 0; i < g->Czlonkowie.size() && i < 5; ++i)
                    czlonkowie += (i ? ", " : "") + (tabela ? tabela->Oferenci[g->Czlonkowie[i]]
                                                            : std::to_string(g->Czlonkowie[i]));
                if (g->Czlonkowie.size() > 5)
                    czlonkowie += " i " + Licznik(g->Czlonkowie.size() - 5) + " innych";
                s += " Najsilniejsza rotacja: grupa " + std::to_string(g->Id) + " (" + czlonkowie +
                     "), przetargi: " + Licznik(g->Przetargi.size()) +
                     ", wygrane członków: " + Licznik(g->WygraneCzlonkow) +
                     ", test rotacji p = " + ZPrzecinkiem(TekstCzytelnyP(g->Rotacja.PRotacji)) +
                     " (ten test wchodzi do poprawki na wszystkie testy wszystkich rynków).";
            }
        }
        t.push_back(std::move(s));
    }
    return t;
}

} // namespace zmowy
