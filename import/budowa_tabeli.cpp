#include "import/budowa_tabeli.hpp"

#include "import/kodowanie.hpp"
#include "import/wczytywanie.hpp"

#include <algorithm>

namespace zmowy {

std::uint32_t BudowaTabeli::Oferent(std::string_view id, std::string_view nazwa, std::size_t wiersz) {
    if (auto it = oferenci_.find(id); it != oferenci_.end())
        return it->second;
    if (t_.Oferenci.size() >= kMaksOferentow + zapas_)
        throw BladWczytywania(Miejsce(nazwa_, wiersz) + "więcej niż " + TekstLiczby(kMaksOferentow) +
                              " różnych oferentów; tyle wynosi limit.");
    const auto i = static_cast<std::uint32_t>(t_.Oferenci.size());
    oferenci_.emplace(std::string(id), i);
    t_.Oferenci.emplace_back(nazwa);
    t_.Identyfikatory.emplace_back(id);
    t_.ObszaryOferenta.emplace_back();
    return i;
}

std::uint32_t BudowaTabeli::Obszar(std::string_view nazwa, std::size_t wiersz) {
    if (auto it = obszary_.find(nazwa); it != obszary_.end())
        return it->second;
    if (t_.Obszary.size() >= kMaksObszarow + zapas_)
        throw BladWczytywania(Miejsce(nazwa_, wiersz) + "więcej niż " + TekstLiczby(kMaksObszarow) +
                              " różnych obszarów; tyle wynosi limit.");
    const auto i = static_cast<std::uint32_t>(t_.Obszary.size());
    obszary_.emplace(std::string(nazwa), i);
    t_.Obszary.emplace_back(nazwa);
    return i;
}

void BudowaTabeli::DodajOferentow(const std::vector<std::string>& nazwy,
                                  const std::vector<std::string>& identyfikatory) {
    if (nazwy.size() > kMaksOferentow)
        throw BladWczytywania(Miejsce(nazwa_, 0) + "więcej niż " + TekstLiczby(kMaksOferentow) +
                              " różnych oferentów; tyle wynosi limit.");
    t_.Oferenci.insert(t_.Oferenci.end(), nazwy.begin(), nazwy.end());
    t_.Identyfikatory.insert(t_.Identyfikatory.end(), identyfikatory.begin(), identyfikatory.end());
    t_.ObszaryOferenta.resize(t_.Oferenci.size());
}

void BudowaTabeli::DodajObszary(const std::vector<std::string>& nazwy) {
    if (nazwy.size() > kMaksObszarow)
        throw BladWczytywania(Miejsce(nazwa_, 0) + "więcej niż " + TekstLiczby(kMaksObszarow) +
                              " różnych obszarów; tyle wynosi limit.");
    t_.Obszary.insert(t_.Obszary.end(), nazwy.begin(), nazwy.end());
}

void BudowaTabeli::Oferta(std::uint32_t oferent, std::uint32_t obszar, std::size_t wiersz) {
    if (t_.Oferty >= kMaksOfert + zapas_)
        throw BladWczytywania(Miejsce(nazwa_, wiersz) + "więcej niż " + TekstLiczby(kMaksOfert) +
                              " ofert; tyle wynosi limit.");
    ++t_.Oferty;
    t_.ObszaryOferenta[oferent].push_back(obszar);
}

void BudowaTabeli::DopuscJedenWiecej(bool tak) {
    zapas_ = tak ? 1 : 0;
    if (tak)
        return;
    const char* co = t_.Oferenci.size() > kMaksOferentow ? "różnych oferentów"
                     : t_.Obszary.size() > kMaksObszarow ? "różnych obszarów"
                     : t_.Oferty > kMaksOfert            ? "ofert"
                                                         : nullptr;
    if (co) {
        const auto limit = t_.Oferenci.size() > kMaksOferentow ? kMaksOferentow
                           : t_.Obszary.size() > kMaksObszarow ? kMaksObszarow
                                                               : kMaksOfert;
        throw BladWczytywania(Miejsce(nazwa_, 0) + "więcej niż " + TekstLiczby(limit) + " " + co +
                              "; tyle wynosi limit.");
    }
}

void BudowaTabeli::UsunPierwszyWiersz() {
    t_.Oferenci.erase(t_.Oferenci.begin());
    t_.Identyfikatory.erase(t_.Identyfikatory.begin());
    t_.ObszaryOferenta.erase(t_.ObszaryOferenta.begin());
    t_.Obszary.erase(t_.Obszary.begin());
    --t_.Oferty;
    for (auto& obszary : t_.ObszaryOferenta)
        for (auto& a : obszary)
            --a; // area 0 was the first row's alone, so every other index is at least 1
    for (auto* indeks : {&oferenci_, &obszary_}) {
        Indeks nowy;
        for (auto& [nazwa, i] : *indeks)
            if (i)
                nowy.emplace(nazwa, i - 1);
        *indeks = std::move(nowy);
    }
}

TabelaOfert BudowaTabeli::Zakoncz() {
    for (auto& obszary : t_.ObszaryOferenta) {
        std::sort(obszary.begin(), obszary.end());
        const auto koniec = std::unique(obszary.begin(), obszary.end());
        t_.Duplikaty += static_cast<std::uint64_t>(obszary.end() - koniec);
        obszary.erase(koniec, obszary.end());
        obszary.shrink_to_fit();
    }
    oferenci_.clear();
    obszary_.clear();
    return std::move(t_);
}

} // namespace zmowy
