#include "import/tabela_przetargow.hpp"

#include "import/budowa_tabeli.hpp"
#include "import/kodowanie.hpp"
#include "import/wczytywanie.hpp"

#include <algorithm>
#include <cmath>

namespace zmowy {

bool TabelaPrzetargow::MaOferentow() const {
    return std::any_of(Oferty.begin(), Oferty.end(), [](const Oferta& o) { return o.Oferent != kBrak; });
}

bool TabelaPrzetargow::MaKwoty() const {
    return std::any_of(Oferty.begin(), Oferty.end(), [](const Oferta& o) { return !std::isnan(o.Kwota); });
}

bool TabelaPrzetargow::MaZwyciezcow() const {
    return std::any_of(Oferty.begin(), Oferty.end(), [](const Oferta& o) { return o.Zwyciezca >= 0; });
}

OfertyPrzetargow PogrupujOferty(const TabelaPrzetargow& tabela) {
    OfertyPrzetargow wynik;
    wynik.Poczatek.assign(tabela.Przetargi.size() + 1, 0);
    for (const auto& o : tabela.Oferty)
        ++wynik.Poczatek[o.Przetarg + 1];
    for (std::size_t t = 0; t < tabela.Przetargi.size(); ++t)
        wynik.Poczatek[t + 1] += wynik.Poczatek[t];
    wynik.Indeksy.resize(tabela.Oferty.size());
    auto wolne = wynik.Poczatek;
    for (std::size_t i = 0; i < tabela.Oferty.size(); ++i)
        wynik.Indeksy[wolne[tabela.Oferty[i].Przetarg]++] = static_cast<std::uint32_t>(i);
    return wynik;
}

PodsumowanieOdczytu PodsumujOdczyt(const TabelaPrzetargow& tabela) {
    PodsumowanieOdczytu p;
    p.Oferty = tabela.Oferty.size();
    p.Przetargi = tabela.Przetargi.size();
    p.Oferenci = tabela.Oferenci.size();
    const auto grupy = PogrupujOferty(tabela);
    std::vector<std::uint32_t> oferenci;
    for (std::size_t t = 0; t < tabela.Przetargi.size(); ++t) {
        std::uint64_t oferty = 0, zwyciezcy = 0;
        bool znany = false;
        oferenci.clear();
        for (const auto i : grupy.Przetargu(t)) {
            const auto& o = tabela.Oferty[i];
            if (o.Oferent != kBrak)
                oferenci.push_back(o.Oferent);
            if (o.Wspolnik)
                continue;
            ++oferty;
            p.BezKwoty += std::isnan(o.Kwota);
            znany |= o.Zwyciezca >= 0;
            zwyciezcy += o.Zwyciezca == 1;
            if (o.Data != kBrakDaty) {
                p.DataOd = p.DataOd == kBrakDaty ? o.Data : std::min(p.DataOd, o.Data);
                p.DataDo = p.DataDo == kBrakDaty ? o.Data : std::max(p.DataDo, o.Data);
            }
        }
        std::sort(oferenci.begin(), oferenci.end());
        p.Powtorzone +=
            static_cast<std::uint64_t>(oferenci.end() - std::unique(oferenci.begin(), oferenci.end()));
        p.PrzetargiJednejOferty += oferty == 1;
        p.Zwyciezcy += zwyciezcy;
        if (znany && oferty > 0) {
            p.BezZwyciezcy += zwyciezcy == 0;
            p.WieluZwyciezcow += zwyciezcy > 1;
        }
    }
    return p;
}

namespace {

const char* NazwaKlucza(const KluczObszaruTabeli& klucz) {
    switch (klucz.Rodzaj) {
    case RodzajObszaru::Przetarg:
        return "przetargu";
    case RodzajObszaru::Region:
        return "regionu";
    case RodzajObszaru::Cpv:
        return "kodu CPV";
    case RodzajObszaru::Zamawiajacy:
        return "zamawiającego";
    case RodzajObszaru::Kolumna:
        return "kolumny";
    case RodzajObszaru::Postepowanie:
        return "postępowania";
    }
    return "";
}

std::string SkrocCpv(const std::string& kod, int cyfry, const std::string& nazwa, std::size_t wiersz) {
    if (cyfry <= 0)
        return kod;
    const auto n = static_cast<std::size_t>(cyfry);
    if (kod.size() < n || !std::all_of(kod.begin(), kod.begin() + static_cast<std::ptrdiff_t>(n),
                                       [](char c) { return c >= '0' && c <= '9'; }))
        throw BladWczytywania(Miejsce(nazwa, wiersz) + "kod CPV " + Cytat(kod) + " nie zaczyna się od " +
                              TekstLiczby(n) + " cyfr, a tyle ich wyznacza obszar.");
    return kod.substr(0, n);
}

} // namespace

TabelaOfert WidokObszarow(const TabelaPrzetargow& tabela, const KluczObszaruTabeli& klucz,
                          const std::string& nazwa) {
    BudowaTabeli budowa(nazwa);
    // By a key other than the tender, a reader of procedures (ObszaryPostepowan) gives a bidder its place
    // at its first bid with an area.
    const bool leniwie = tabela.ObszaryPostepowan && klucz.Rodzaj != RodzajObszaru::Przetarg;
    std::vector<std::uint32_t> oferent_widoku(tabela.Oferenci.size(), kBrak);
    // The table told its bidders and tenders apart already: appended without an index by name, which
    // only the bidders placed at their first bid and the areas other than the tenders need.
    if (!leniwie) {
        budowa.DodajOferentow(tabela.Oferenci, tabela.Identyfikatory);
        for (std::size_t b = 0; b < tabela.Oferenci.size(); ++b)
            oferent_widoku[b] = static_cast<std::uint32_t>(b);
    }
    if (klucz.Rodzaj == RodzajObszaru::Przetarg) {
        // A bids table holds more tenders than who bid where holds areas: refused at the line of the first
        // tender past the limit (tenders come in order of first appearance).
        if (tabela.Przetargi.size() > kMaksObszarow) {
            std::size_t wiersz = 0;
            for (const auto& o : tabela.Oferty)
                if (o.Przetarg == kMaksObszarow && (wiersz == 0 || o.Wiersz < wiersz))
                    wiersz = o.Wiersz;
            throw BladWczytywania(Miejsce(nazwa, wiersz) + "więcej niż " + TekstLiczby(kMaksObszarow) +
                                  " różnych obszarów; tyle wynosi limit.");
        }
        std::vector<std::string> nazwy;
        nazwy.reserve(tabela.Przetargi.size());
        for (const auto& p : tabela.Przetargi)
            nazwy.push_back(p.Nazwa);
        budowa.DodajObszary(nazwy);
    }

    const KolumnaDodatkowa* kolumna = nullptr;
    if (klucz.Rodzaj == RodzajObszaru::Kolumna) {
        for (const auto& k : tabela.Dodatkowe)
            if (k.Naglowek == klucz.Kolumna)
                kolumna = &k;
        if (!kolumna)
            throw BladWczytywania(Miejsce(nazwa, 0) + "nie ma kolumny " + Cytat(klucz.Kolumna) +
                                  ", która miała wyznaczać obszary.");
    }

    std::uint64_t bez_klucza = 0;
    std::vector<std::uint32_t> obszary;
    for (std::size_t i = 0; i < tabela.Oferty.size(); ++i) {
        const auto& o = tabela.Oferty[i];
        if (o.Oferent == kBrak || (o.KolejnaCzesc && klucz.Rodzaj != RodzajObszaru::Przetarg))
            continue;
        obszary.clear();
        const auto dodaj = [&](std::uint32_t indeks, const std::vector<std::string>& lista) {
            if (indeks != kBrak)
                obszary.push_back(budowa.Obszar(lista[indeks], o.Wiersz));
        };
        switch (klucz.Rodzaj) {
        case RodzajObszaru::Przetarg:
            obszary.push_back(static_cast<std::uint32_t>(o.Przetarg));
            break;
        case RodzajObszaru::Region:
            dodaj(o.Region, tabela.Regiony);
            break;
        case RodzajObszaru::Zamawiajacy:
            dodaj(o.Zamawiajacy, tabela.Zamawiajacy);
            break;
        case RodzajObszaru::Postepowanie: {
            const auto& p = tabela.Przetargi[o.Przetarg];
            obszary.push_back(budowa.Obszar(p.Postepowanie.empty() ? p.Nazwa : p.Postepowanie, o.Wiersz));
            break;
        }
        case RodzajObszaru::Kolumna:
            dodaj(kolumna->Indeksy[i], kolumna->Wartosci);
            break;
        case RodzajObszaru::Cpv: {
            const auto& kody = tabela.Przetargi[o.Przetarg].KodyCpv;
            const auto kod = [&](std::uint32_t k) {
                obszary.push_back(
                    budowa.Obszar(SkrocCpv(tabela.KodyCpv[k], klucz.CyfryCpv, nazwa, o.Wiersz), o.Wiersz));
            };
            if (!kody.empty())
                for (const auto k : kody)
                    kod(k);
            else if (o.Cpv != kBrak)
                kod(o.Cpv);
            std::sort(obszary.begin(), obszary.end());
            obszary.erase(std::unique(obszary.begin(), obszary.end()), obszary.end());
            break;
        }
        }
        if (obszary.empty())
            ++bez_klucza;
        else if (oferent_widoku[o.Oferent] == kBrak)
            oferent_widoku[o.Oferent] =
                budowa.Oferent(tabela.Identyfikatory[o.Oferent], tabela.Oferenci[o.Oferent], o.Wiersz);
        for (const auto a : obszary)
            budowa.Oferta(oferent_widoku[o.Oferent], a, o.Wiersz);
    }

    auto& t = budowa.Tabela();
    t.Format = tabela.Format;
    t.Sha256 = tabela.Sha256;
    t.Kodowanie = tabela.Kodowanie;
    t.Separator = tabela.Separator;
    t.Naglowek = tabela.Naglowek;
    t.Ostrzezenia = tabela.Ostrzezenia;
    if (bez_klucza && !tabela.ObszaryPostepowan)
        t.Ostrzezenia.push_back(std::string("Oferty bez ") + NazwaKlucza(klucz) +
                                " wyznaczającego obszar (pominięte): " + TekstLiczby(bez_klucza) + ".");
    return budowa.Zakoncz();
}

std::uint32_t BudowaPrzetargow::Przetarg(std::string_view nazwa, std::string_view postepowanie,
                                         std::string_view czesc, std::size_t wiersz) {
    if (auto it = przetargi_.find(nazwa); it != przetargi_.end())
        return it->second;
    if (t_.Przetargi.size() >= kMaksPrzetargow + zapas_)
        throw BladWczytywania(Miejsce(nazwa_, wiersz) + "więcej niż " + TekstLiczby(kMaksPrzetargow) + " " +
                              slowo_przetargow_ + "; tyle wynosi limit.");
    const auto i = static_cast<std::uint32_t>(t_.Przetargi.size());
    przetargi_.emplace(std::string(nazwa), i);
    t_.Przetargi.push_back({std::string(nazwa), std::string(postepowanie), std::string(czesc), {}});
    return i;
}

std::uint32_t BudowaPrzetargow::Oferent(std::string_view id, std::string_view nazwa, std::size_t wiersz) {
    if (auto it = oferenci_.find(id); it != oferenci_.end())
        return it->second;
    if (t_.Oferenci.size() >= kMaksOferentow + zapas_)
        throw BladWczytywania(Miejsce(nazwa_, wiersz) + "więcej niż " + TekstLiczby(kMaksOferentow) +
                              " różnych oferentów; tyle wynosi limit.");
    const auto i = static_cast<std::uint32_t>(t_.Oferenci.size());
    oferenci_.emplace(std::string(id), i);
    t_.Oferenci.emplace_back(nazwa);
    t_.Identyfikatory.emplace_back(id);
    return i;
}

std::uint32_t BudowaPrzetargow::Wpisz(Indeks& indeks, std::vector<std::string>& lista, std::string_view s) {
    if (s.empty())
        return kBrak;
    if (auto it = indeks.find(s); it != indeks.end())
        return it->second;
    const auto i = static_cast<std::uint32_t>(lista.size());
    indeks.emplace(std::string(s), i);
    lista.emplace_back(s);
    return i;
}

void BudowaPrzetargow::Dodaj(const Oferta& oferta) {
    if (t_.Oferty.size() >= kMaksOfert + zapas_)
        throw BladWczytywania(Miejsce(nazwa_, oferta.Wiersz) + "więcej niż " + TekstLiczby(kMaksOfert) +
                              " ofert; tyle wynosi limit.");
    t_.Oferty.push_back(oferta);
}

void BudowaPrzetargow::DopuscJedenWiecej(bool tak) {
    zapas_ = tak ? 1 : 0;
    if (tak)
        return;
    const bool oferenci = t_.Oferenci.size() > kMaksOferentow,
               przetargi = t_.Przetargi.size() > kMaksPrzetargow;
    if (oferenci || przetargi || t_.Oferty.size() > kMaksOfert) {
        const auto limit = oferenci ? kMaksOferentow : przetargi ? kMaksPrzetargow : kMaksOfert;
        const std::string co = oferenci ? "różnych oferentów" : przetargi ? slowo_przetargow_ : "ofert";
        throw BladWczytywania(Miejsce(nazwa_, 0) + "więcej niż " + TekstLiczby(limit) + " " + co +
                              "; tyle wynosi limit.");
    }
}

void BudowaPrzetargow::UsunPierwszyWiersz() {
    t_.Oferenci.erase(t_.Oferenci.begin());
    t_.Identyfikatory.erase(t_.Identyfikatory.begin());
    t_.Przetargi.erase(t_.Przetargi.begin());
    t_.Oferty.erase(t_.Oferty.begin());
    for (auto& k : t_.Dodatkowe)
        k.Indeksy.erase(k.Indeksy.begin());
    // Bidder 0 and tender 0 were the first bid's alone, so every other index is at least 1.
    for (auto& o : t_.Oferty) {
        --o.Przetarg;
        if (o.Oferent != kBrak)
            --o.Oferent;
    }
    for (auto* indeks : {&przetargi_, &oferenci_}) {
        Indeks nowy;
        for (auto& [nazwa, i] : *indeks)
            if (i)
                nowy.emplace(nazwa, i - 1);
        *indeks = std::move(nowy);
    }
}

TabelaPrzetargow BudowaPrzetargow::Zakoncz() {
    przetargi_.clear();
    oferenci_.clear();
    waluty_.clear();
    zamawiajacy_.clear();
    regiony_.clear();
    cpv_.clear();
    return std::move(t_);
}

} // namespace zmowy
