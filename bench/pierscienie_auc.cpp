// Not a benchmark: the firm score's ROC AUC for cartel membership on the shared files with firm ids
// (../shared/dane: Brazil, USA), beside two simple scores of the same run: each firm's smallest upper
// pair tail under independent bidding over all tenders, and the highest rank by low CV among its tenders;
// and the AUC of each part of the score alone. A firm is a member when any of its bids is marked
// Collusive_competitor_original = 1. Prints Markdown tables for the README.

#include "analysis/auc.hpp"
#include "analysis/pierscienie.hpp"
#include "import/csv.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zmowy;

struct Dane {
    TabelaPrzetargow Tabela;
    std::vector<std::uint8_t> Czlonek; ///< per bidder
};

double Liczba(std::string_view s) {
    return std::strtod(std::string(s).c_str(), nullptr);
}

/// A plain reading of the known columns (not the program's reader): Tender, Competitors, Bid_value,
/// Winner, Date, Collusive_competitor_original.
Dane Czytaj(const std::filesystem::path& sciezka) {
    std::ifstream f(sciezka, std::ios::binary);
    std::stringstream bufor;
    bufor << f.rdbuf();
    const std::string tekst = bufor.str(), nazwa = sciezka.filename().string();
    CzytnikCsv csv(tekst, ',', nazwa);
    csv.Nastepny();
    std::map<std::string, std::size_t> k;
    for (std::size_t i = 0; i < csv.Pola().size(); ++i)
        k[std::string(csv.Pola()[i])] = i;
    BudowaPrzetargow b(nazwa);
    std::vector<std::uint8_t> czlonek;
    while (csv.Nastepny()) {
        if (csv.Pusty())
            continue;
        const auto& p = csv.Pola();
        Oferta o;
        o.Przetarg = b.Przetarg(p[k.at("Tender")], csv.Wiersz());
        o.Oferent = b.Oferent(p[k.at("Competitors")], p[k.at("Competitors")], csv.Wiersz());
        o.Kwota = Liczba(p[k.at("Bid_value")]);
        o.Zwyciezca = Liczba(p[k.at("Winner")]) == 1 ? 1 : 0;
        o.Data = static_cast<std::int64_t>(Liczba(p[k.at("Date")]));
        o.Wiersz = static_cast<std::uint32_t>(csv.Wiersz());
        b.Dodaj(o);
        czlonek.resize(std::max<std::size_t>(czlonek.size(), o.Oferent + 1), 0);
        if (Liczba(p[k.at("Collusive_competitor_original")]) == 1)
            czlonek[o.Oferent] = 1;
    }
    Dane d{b.Zakoncz(), std::move(czlonek)};
    d.Czlonek.resize(d.Tabela.Oferenci.size(), 0);
    return d;
}

/// Per tender the share of tenders (with at least 3 amounts) whose CV is at most its own: small is
/// suspicious; NaN for a tender with fewer amounts.
std::vector<double> RangiCv(const TabelaPrzetargow& t) {
    std::vector<std::vector<double>> kwoty(t.Przetargi.size());
    for (const Oferta& o : t.Oferty)
        if (std::isfinite(o.Kwota) && !o.Wspolnik)
            kwoty[o.Przetarg].push_back(o.Kwota);
    std::vector<double> cv(kwoty.size(), NAN), znane;
    for (std::size_t i = 0; i < kwoty.size(); ++i) {
        const auto& k = kwoty[i];
        if (k.size() < 3)
            continue;
        double m = 0, s = 0;
        for (const double v : k)
            m += v;
        m /= static_cast<double>(k.size());
        for (const double v : k)
            s += (v - m) * (v - m);
        cv[i] = std::sqrt(s / static_cast<double>(k.size() - 1)) / m;
        znane.push_back(cv[i]);
    }
    std::sort(znane.begin(), znane.end());
    std::vector<double> r(cv.size(), NAN);
    for (std::size_t i = 0; i < cv.size(); ++i)
        if (std::isfinite(cv[i]))
            r[i] = static_cast<double>(std::upper_bound(znane.begin(), znane.end(), cv[i]) - znane.begin()) /
                   static_cast<double>(znane.size());
    return r;
}

std::string Auc(const std::vector<double>& wynik, const std::vector<std::uint8_t>& e) {
    const WynikAuc a = LiczAucZPrzedzialem(wynik, e);
    char b[64];
    std::snprintf(b, sizeof b, "%.3f (%.2f–%.2f)", a.Auc, a.Dolna, a.Gorna);
    return b;
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : ZMOWY_DANE;
    if (!std::filesystem::is_directory(folder)) {
        std::fprintf(stderr, "brak folderu danych %s\n", folder.string().c_str());
        return 1;
    }
    std::printf(
        "| file | firms | members | firm score | with the CV screen | smallest pair p (all tenders) | "
        "highest low-CV rank |\n|---|---|---|---|---|---|---|\n");
    std::string czesci =
        "| file | pairs in the market | cover (close losing bids) | rotation of the group | "
        "win rate | tenders bid (activity) | groups (members / all) |\n|---|---|---|---|---|---|---|\n";
    for (const char* plik : {"DB_Collusion_Brazil_processed.csv", "DB_Collusion_America_processed.csv"}) {
        const Dane d = Czytaj(folder / plik);
        const auto rangi = RangiCv(d.Tabela);
        const auto w = AnalizujPierscienie(d.Tabela);
        OpcjePierscieni z_ekranami;
        z_ekranami.EkranyPrzetargow = rangi;
        const auto we = AnalizujPierscienie(d.Tabela, z_ekranami);
        const std::size_t F = d.Tabela.Oferenci.size();
        std::vector<double> wynik(F), wynik_e(F), para(F, 1.0), cv(F, 0.0), pp(F), po(F), pr(F), wr(F), ak(F);
        for (const auto& p : w.Pary)
            for (const auto f : {p.a, p.b})
                para[f] = std::min(para[f], p.PGorny);
        for (const Oferta& o : d.Tabela.Oferty)
            if (std::isfinite(rangi[o.Przetarg]))
                cv[o.Oferent] = std::max(cv[o.Oferent], 1 - rangi[o.Przetarg]);
        for (std::size_t f = 0; f < F; ++f) {
            wynik[f] = w.Firmy[f].Wynik;
            wynik_e[f] = we.Firmy[f].Wynik;
            para[f] = -std::log10(std::max(para[f], 1e-300));
            pp[f] = -std::log10(std::max(w.Firmy[f].PPary, 1e-300));
            po[f] = -std::log10(std::max(w.Firmy[f].POslony, 1e-300));
            pr[f] = -std::log10(std::max(w.Firmy[f].PRotacji, 1e-300));
            wr[f] = w.Firmy[f].CzestoscWygranych;
            ak[f] = w.Firmy[f].Przetargi;
        }
        const auto czlonkowie = std::count(d.Czlonek.begin(), d.Czlonek.end(), 1);
        std::printf("| %s | %zu | %td | %s | %s | %s | %s |\n", plik, F, czlonkowie,
                    Auc(wynik, d.Czlonek).c_str(), Auc(wynik_e, d.Czlonek).c_str(),
                    Auc(para, d.Czlonek).c_str(), Auc(cv, d.Czlonek).c_str());
        std::size_t w_grupach = 0, czlonkow_w_grupach = 0;
        for (std::size_t f = 0; f < F; ++f)
            if (w.Firmy[f].Grupa) {
                ++w_grupach;
                czlonkow_w_grupach += d.Czlonek[f];
            }
        char b[512];
        std::snprintf(b, sizeof b, "| %s | %s | %s | %s | %s | %s | %zu groups, %zu / %zu firms |\n", plik,
                      Auc(pp, d.Czlonek).c_str(), Auc(po, d.Czlonek).c_str(), Auc(pr, d.Czlonek).c_str(),
                      Auc(wr, d.Czlonek).c_str(), Auc(ak, d.Czlonek).c_str(), w.GrupyFirm.size(),
                      czlonkow_w_grupach, w_grupach);
        czesci += b;
    }
    std::printf("\n%s", czesci.c_str());
    return 0;
}
