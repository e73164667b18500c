#include "analysis/json_analizy.hpp"

#include "analysis/json_pierscieni.hpp"
#include "analysis/json_szacunku.hpp"
#include "generated/wersja.hpp"

#include <nlohmann/json.hpp>

#include <ostream>

namespace zmowy {

namespace {

using nlohmann::json;

void ZapiszJson(std::ostream& out, const TabelaOfert& tabela, const WynikAnalizy& wynik,
                const std::string& plik, const TabelaPrzetargow* przetargi,
                const WynikPierscieni* pierscienie, const OpisOdczytu* odczyt);

json Liczba(const std::optional<long double>& p) {
    return p ? json(static_cast<double>(*p)) : json(nullptr);
}

json Przedzial(const PWartoscMonteCarlo& p) {
    return json::array({p.Dolna, p.Gorna});
}

/// One tail's weighted estimate into `is` under the given suffix: null members when not computed, a null
/// p (with its draws and no hits) when no draw reached the tail.
void Wazony(json& is, const std::string& co, const std::optional<SzacunekWazony>& s) {
    const bool jest = s && s->p;
    is["p_" + co] = jest ? json(static_cast<double>(*s->p)) : json(nullptr);
    is["p_" + co + "_interval"] =
        jest ? json::array({static_cast<double>(s->Dolna), static_cast<double>(s->Gorna)}) : json(nullptr);
    is["se_" + co] = jest ? json(static_cast<double>(s->BladStandardowy)) : json(nullptr);
    is["rel_error_" + co] = jest ? json(static_cast<double>(s->BladWzgledny)) : json(nullptr);
    is["theta_" + co] = s ? json(s->Theta) : json(nullptr);
    is["draws_" + co] = s ? json(s->Losowania) : json(nullptr);
    is["hits_" + co] = s ? json(s->Trafienia) : json(nullptr);
    is["pilot_draws_" + co] = s ? json(s->LosowaniaPilota) : json(nullptr);
}

} // namespace

json JsonSzacunkuWazonego(std::int64_t zamowione, std::uint32_t ziarno,
                          const std::optional<SzacunekWazony>& kolizje,
                          const std::optional<SzacunekWazony>& obszary) {
    // Importance sampling: an estimate with a normal-approximation interval, never an exact value.
    json is;
    is["method"] = "importance sampling";
    is["interval"] = "normal approximation, 95 %";
    is["draws_requested"] = zamowione;
    is["seed"] = ziarno;
    is["generator"] = "mt19937_64";
    Wazony(is, "collisions", kolizje);
    Wazony(is, "competitive", obszary);
    return is;
}

void ZapiszJsonAnalizy(std::ostream& out, const TabelaOfert& tabela, const WynikAnalizy& wynik,
                       const std::string& plik, const OpisOdczytu* odczyt) {
    ZapiszJson(out, tabela, wynik, plik, nullptr, nullptr, odczyt);
}

void ZapiszJsonAnalizy(std::ostream& out, const TabelaOfert& tabela, const WynikAnalizy& wynik,
                       const std::string& plik, const TabelaPrzetargow& przetargi,
                       const WynikPierscieni& pierscienie, const OpisOdczytu* odczyt) {
    ZapiszJson(out, tabela, wynik, plik, &przetargi, &pierscienie, odczyt);
}

namespace {

void ZapiszJson(std::ostream& out, const TabelaOfert& tabela, const WynikAnalizy& wynik,
                const std::string& plik, const TabelaPrzetargow* przetargi,
                const WynikPierscieni* pierscienie, const OpisOdczytu* odczyt) {
    const Obserwacja& o = wynik.Dane;
    json j;
    j["version"] = kWersja;
    j["file"] = plik;
    j["sha256"] = tabela.Sha256.empty() ? json(nullptr) : json(tabela.Sha256);
    j["format"] = tabela.Format;
    j["encoding"] = tabela.Kodowanie;
    j["separator"] = tabela.Separator ? json(std::string(1, tabela.Separator)) : json(nullptr);
    j["header"] = tabela.Naglowek;
    j["A"] = o.A;
    j["F"] = o.F;
    j["bidders"] = tabela.Oferenci;
    j["bidder_ids"] = tabela.Identyfikatory;
    j["k"] = o.k;
    j["areas"] = tabela.Obszary;
    j["duplicates"] = tabela.Duplikaty;
    j["bids"] = tabela.Oferty;
    j["collisions"] = o.Kolizje;
    j["competitive"] = o.Obszary;
    j["Z"] = o.Rozlaczne ? json(*o.Rozlaczne) : json(nullptr);
    j["C_score"] = o.CScore ? json(*o.CScore) : json(nullptr);
    j["nulls"] = json::array();
    if (wynik.Niezalezni)
        j["nulls"].push_back("independent");
    if (wynik.StalyZamowiony)
        j["nulls"].push_back("fixed");
    j["fixed"] = nullptr;
    if (const auto& f = wynik.Staly) {
        j["fixed"] = {{"trials", f->Rozlaczne.N},
                      {"trials_requested", f->ZamowioneProby},
                      {"stopped", f->Przerwana},
                      {"sequential", f->Sekwencyjnie},
                      {"stop_reason", NazwaPowoduKonca(f->Powod)},
                      {"burnin", f->Rozgrzewka},
                      {"thin", f->Przerzedzenie},
                      {"seed", f->Ziarno},
                      {"generator", "mt19937_64"},
                      {"trading_bidders", f->Aktywni},
                      {"Z", o.Rozlaczne ? json(*o.Rozlaczne) : json(nullptr)},
                      {"p_Z", f->Rozlaczne.p},
                      {"p_Z_interval", Przedzial(f->Rozlaczne)},
                      {"b_Z", f->Rozlaczne.b},
                      {"C_score", o.CScore ? json(*o.CScore) : json(nullptr)},
                      {"p_C_score", f->CScore.p},
                      {"p_C_score_interval", Przedzial(f->CScore)},
                      {"b_C_score", f->CScore.b}};
    }
    if (!wynik.Niezalezni) {
        j["exact"] = nullptr;
        j["mc"] = nullptr;
        j["is"] = nullptr;
    } else {
        j["is"] = JsonSzacunkuWazonego(wynik.ZamowioneProby, wynik.Ziarno, wynik.WazoneKolizje,
                                       wynik.WazoneObszary);
        j["exact"] = {{"p_collisions", Liczba(wynik.DokladneKolizje)},
                      {"p_competitive", Liczba(wynik.DokladneObszary)}};
        json mc;
        mc["trials"] = wynik.McObszary.N;
        mc["trials_requested"] = wynik.ZamowioneProby;
        mc["stopped"] = wynik.Przerwana;
        mc["sequential"] = wynik.Sekwencyjnie;
        mc["stop_reason"] = NazwaPowoduKonca(wynik.PowodProb);
        mc["seed"] = wynik.Ziarno;
        if (wynik.McKolizje) {
            mc["p_collisions"] = wynik.McKolizje->p;
            mc["p_collisions_interval"] = Przedzial(*wynik.McKolizje);
            mc["b_collisions"] = wynik.McKolizje->b;
        } else {
            mc["p_collisions"] = nullptr;
            mc["p_collisions_interval"] = nullptr;
            mc["b_collisions"] = nullptr;
        }
        mc["p_competitive"] = wynik.McObszary.p;
        mc["p_competitive_interval"] = Przedzial(wynik.McObszary);
        mc["b_competitive"] = wynik.McObszary.b;
        j["mc"] = std::move(mc);
    }
    j["pairs_skipped"] = wynik.ParyPominiete;
    j["warnings"] = wynik.Ostrzezenia;
    if (odczyt)
        j["read"] = JsonOdczytu(*odczyt);
    if (przetargi && pierscienie)
        DodajPierscienie(j, *przetargi, *pierscienie, false);

    // The object without its closing brace, then the pairs one by one.
    std::string poczatek = j.dump();
    poczatek.pop_back();
    out << poczatek << ",\"pairs\":[";
    bool pierwsza = true;
    for (const Para& p : wynik.Pary) {
        const std::int64_t ka = o.k[p.a], kb = o.k[p.b];
        json para = {{"a", tabela.Oferenci[p.a]},
                     {"b", tabela.Oferenci[p.b]},
                     {"k_a", ka},
                     {"k_b", kb},
                     {"shared", p.Wspolne},
                     {"expected", static_cast<double>(OczekiwaneWspolne(ka, kb, o.A))},
                     {"p_low", p.PDolny},
                     {"q_low", p.QDolny},
                     {"p_high", p.PGorny},
                     {"q_high", p.QGorny}};
        if (wynik.Staly) {
            para["p_low_fixed"] = p.PDolnyStaly;
            para["q_low_fixed"] = p.QDolnyStaly;
            para["p_high_fixed"] = p.PGornyStaly;
            para["q_high_fixed"] = p.QGornyStaly;
        }
        if (pierscienie)
            DodajParePierscieni(para, *pierscienie, p.a, p.b);
        out << (pierwsza ? "" : ",") << para.dump();
        pierwsza = false;
    }
    out << "]}\n";
}

} // namespace

} // namespace zmowy
