// Not a benchmark: the firm score's ROC AUC for cartel membership on the shared files with firm ids
// (../shared/dane: Brazil, USA), beside two simple scores of the same run: each firm's smallest upper
// pair tail under independent bidding over all tenders, and the highest rank by low CV among its tenders;
// and the AUC of each part of the score alone. With --generated the same on generated markets with planted
// rings (no shared file read), on which the score was designed. A firm is a member when any of its bids is
// marked Collusive_competitor_original = 1. Prints Markdown tables for the README.

#include "analysis/auc.hpp"
#include "analysis/pierscienie.hpp"
#include "import/csv.hpp"
#include "tests/rynek_pierscieni.hpp"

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

/// A part as a score: -log10 of its p, a part left out at the neutral 0.5.
double Czesc(double p) {
    return -std::log10(std::clamp(std::isfinite(p) ? p : 0.5, 1e-300, 1.0));
}

/// The scores compared, per firm, of one table.
struct Oceny {
    std::vector<double> Fisher, FisherJedynki, NajmniejszaCzesc;
    std::vector<double> Wynik, ZEkranami, Para, Cv, Pary, Oslona, Rotacja, Ekrany, Wygrane, Aktywnosc;
    std::size_t Grup = 0, WGrupach = 0, CzlonkowWGrupach = 0;
};

Oceny Ocen(const TabelaPrzetargow& t, const std::vector<std::uint8_t>& czlonek) {
    const auto rangi = RangiCv(t);
    const auto w = AnalizujPierscienie(t);
    OpcjePierscieni z_ekranami;
    z_ekranami.EkranyPrzetargow = rangi;
    const auto we = AnalizujPierscienie(t, z_ekranami);
    const std::size_t F = t.Oferenci.size();
    Oceny o;
    for (auto* v :
         {&o.Wynik, &o.ZEkranami, &o.Pary, &o.Oslona, &o.Rotacja, &o.Ekrany, &o.Wygrane, &o.Aktywnosc})
        v->assign(F, 0.0);
    o.Para.assign(F, 1.0);
    o.Cv.assign(F, 0.0);
    for (const auto& p : w.Pary)
        for (const auto f : {p.a, p.b})
            o.Para[f] = std::min(o.Para[f], p.PGorny);
    for (const Oferta& of : t.Oferty)
        if (std::isfinite(rangi[of.Przetarg]))
            o.Cv[of.Oferent] = std::max(o.Cv[of.Oferent], 1 - rangi[of.Przetarg]);
    for (std::size_t f = 0; f < F; ++f) {
        {
            // The same parts (with the screens) combined otherwise, for the design's comparison: Fisher's
            // product of the parts present, Fisher's with every missing part as 1, the smallest part.
            const auto& fi = we.Firmy[f];
            double x = 0, x1 = 0, m = 1;
            std::size_t n = 0;
            for (const double p : {fi.PPary, fi.POslony, fi.PRotacji, fi.PEkranow}) {
                x1 -= std::log(std::clamp(std::isfinite(p) ? p : 1.0, 1e-300, 1.0));
                if (!std::isfinite(p))
                    continue;
                x -= std::log(std::clamp(p, 1e-300, 1.0));
                m = std::min(m, p);
                ++n;
            }
            // -2 sum ln p against chi^2 with 2n degrees of freedom, by the series of its upper tail.
            const auto Ogon = [](double s, std::size_t k) {
                double wyraz = 1, suma = 1;
                for (std::size_t i = 1; i < k; ++i) {
                    wyraz *= s / static_cast<double>(i);
                    suma += wyraz;
                }
                return s - std::log(suma);
            };
            o.Fisher.push_back(n ? Ogon(x, n) : std::log(2.0));
            o.FisherJedynki.push_back(Ogon(x1, 4));
            o.NajmniejszaCzesc.push_back(n ? -std::log(std::min(1.0, m * static_cast<double>(n)))
                                           : std::log(2.0));
        }
        o.Wynik[f] = w.Firmy[f].Wynik;
        o.ZEkranami[f] = we.Firmy[f].Wynik;
        o.Para[f] = -std::log10(std::max(o.Para[f], 1e-300));
        o.Pary[f] = Czesc(w.Firmy[f].PPary);
        o.Oslona[f] = Czesc(w.Firmy[f].POslony);
        o.Rotacja[f] = Czesc(w.Firmy[f].PRotacji);
        o.Ekrany[f] = Czesc(we.Firmy[f].PEkranow);
        o.Wygrane[f] = w.Firmy[f].CzestoscWygranych;
        o.Aktywnosc[f] = w.Firmy[f].Przetargi;
        if (w.Firmy[f].Grupa) {
            ++o.WGrupach;
            o.CzlonkowWGrupach += czlonek[f];
        }
    }
    o.Grup = w.GrupyFirm.size();
    return o;
}

const char* kNaglowek =
    "| file | firms | members | firm score | with the CV screen | smallest pair p (all tenders) | "
    "highest low-CV rank |\n|---|---|---|---|---|---|---|\n";
const char* kNaglowekCzesci =
    "| file | pairs in the market | cover (close losing bids) | rotation of the group | screens (CV ranks) | "
    "win rate | tenders bid (activity) | groups (members / all) |\n|---|---|---|---|---|---|---|---|\n";

const char* kNaglowekLaczenia = "| file | Stouffer of mid-p, missing left out (the score) | Fisher, missing "
                                "left out | Fisher, missing as 1 | "
                                "smallest part, Bonferroni |\n|---|---|---|---|---|\n";

void Wiersze(const std::string& nazwa, const TabelaPrzetargow& t, const std::vector<std::uint8_t>& czlonek,
             std::string& wyniki, std::string& czesci, std::string& laczenia) {
    const Oceny o = Ocen(t, czlonek);
    const auto czlonkowie = std::count(czlonek.begin(), czlonek.end(), 1);
    char b[1024];
    std::snprintf(b, sizeof b, "| %s | %zu | %td | %s | %s | %s | %s |\n", nazwa.c_str(), t.Oferenci.size(),
                  czlonkowie, Auc(o.Wynik, czlonek).c_str(), Auc(o.ZEkranami, czlonek).c_str(),
                  Auc(o.Para, czlonek).c_str(), Auc(o.Cv, czlonek).c_str());
    wyniki += b;
    std::snprintf(b, sizeof b, "| %s | %s | %s | %s | %s | %s | %s | %zu groups, %zu / %zu firms |\n",
                  nazwa.c_str(), Auc(o.Pary, czlonek).c_str(), Auc(o.Oslona, czlonek).c_str(),
                  Auc(o.Rotacja, czlonek).c_str(), Auc(o.Ekrany, czlonek).c_str(),
                  Auc(o.Wygrane, czlonek).c_str(), Auc(o.Aktywnosc, czlonek).c_str(), o.Grup,
                  o.CzlonkowWGrupach, o.WGrupach);
    czesci += b;
    std::snprintf(b, sizeof b, "| %s | %s | %s | %s | %s |\n", nazwa.c_str(),
                  Auc(o.ZEkranami, czlonek).c_str(), Auc(o.Fisher, czlonek).c_str(),
                  Auc(o.FisherJedynki, czlonek).c_str(), Auc(o.NajmniejszaCzesc, czlonek).c_str());
    laczenia += b;
}

/// Generated markets with planted rings, and what makes real ones hard: firms' activity spread widely
/// (many bid once or twice), honest niches whose few firms meet in most of their tenders, rings bidding
/// together in a small share of their region's tenders.
int Generowane(std::uint32_t ile) {
    std::string wyniki = kNaglowek, czesci = kNaglowekCzesci, laczenia = kNaglowekLaczenia;
    for (std::uint32_t z = 1; z <= ile; ++z) {
        testy::OpcjeRynku o;
        o.Firmy = 300;
        o.Przetargi = 600;
        o.Regiony = 5;
        o.Udzial = 0.02;
        o.RozrzutAktywnosci = 1.5;
        o.Pierscienie = 5;
        o.RozmiarPierscienia = 3 + z % 3;
        o.UdzialPierscienia = 0.03 + 0.01 * (z % 3);
        o.UczestnictwoPierscienia = 0.6;
        o.Nisze = 20;
        o.RozmiarNiszy = 2 + z % 2;
        o.UdzialNiszy = 0.06;
        o.Ziarno = z;
        const auto r = testy::GenerujRynek(o);
        std::vector<std::uint8_t> czlonek(r.Czlonek.begin(), r.Czlonek.end());
        Wiersze("generated " + std::to_string(z), r.Tabela, czlonek, wyniki, czesci, laczenia);
    }
    std::printf("%s\n%s\nThe parts with the screens combined otherwise:\n\n%s", wyniki.c_str(),
                czesci.c_str(), laczenia.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--generated")
        return Generowane(argc > 2 ? static_cast<std::uint32_t>(std::atoi(argv[2])) : 8);
    const std::filesystem::path folder = argc > 1 ? argv[1] : ZMOWY_DANE;
    if (!std::filesystem::is_directory(folder)) {
        std::fprintf(stderr, "brak folderu danych %s\n", folder.string().c_str());
        return 1;
    }
    std::string wyniki = kNaglowek, czesci = kNaglowekCzesci, laczenia = kNaglowekLaczenia;
    for (const char* plik : {"DB_Collusion_Brazil_processed.csv", "DB_Collusion_America_processed.csv"}) {
        const Dane d = Czytaj(folder / plik);
        Wiersze(plik, d.Tabela, d.Czlonek, wyniki, czesci, laczenia);
    }
    std::printf("%s\n%s\nThe parts with the screens combined otherwise:\n\n%s", wyniki.c_str(),
                czesci.c_str(), laczenia.c_str());
    return 0;
}
