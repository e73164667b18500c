#pragma once
// Building a TabelaOfert row by row: names interned in order of first appearance, the limits checked as
// the table grows (so a file past them is refused before it fills memory), bids folded at the end.

#include "import/tabela_ofert.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zmowy {

class BudowaTabeli {
public:
    /// `nazwa`: the file name for messages.
    explicit BudowaTabeli(std::string nazwa) : nazwa_(std::move(nazwa)) {}

    /// The index of the bidder with identifier `id`, added with the display name `nazwa` when new.
    /// `wiersz` is the line a refusal names.
    std::uint32_t Oferent(std::string_view id, std::string_view nazwa, std::size_t wiersz);
    /// The index of the area named `nazwa`, added when new.
    std::uint32_t Obszar(std::string_view nazwa, std::size_t wiersz);
    /// Bidders (names and identifiers) or areas known to be distinct, appended in order without being
    /// indexed by name: for a view of a table that told them apart already. Only before any Oferent or
    /// Obszar call; the limits are checked as for them.
    void DodajOferentow(const std::vector<std::string>& nazwy,
                        const std::vector<std::string>& identyfikatory);
    void DodajObszary(const std::vector<std::string>& nazwy);
    /// One bid row; duplicates stay until Zakoncz.
    void Oferta(std::uint32_t oferent, std::uint32_t obszar, std::size_t wiersz);

    /// Lets the next rows pass each limit by one, for a first row that may still turn out a header; taking
    /// the allowance back refuses a table that used it.
    void DopuscJedenWiecej(bool tak);
    /// Takes back bidder 0, area 0 and the one bid joining them: a first row found to be a header only
    /// after the rest was read. Both must occur in that row alone.
    void UsunPierwszyWiersz();

    std::size_t LiczbaOferentow() const { return t_.Oferenci.size(); }
    std::size_t LiczbaObszarow() const { return t_.Obszary.size(); }
    /// Bids given to one bidder so far, duplicates included.
    std::size_t OfertyOferenta(std::uint32_t oferent) const { return t_.ObszaryOferenta[oferent].size(); }
    std::uint64_t Oferty() const { return t_.Oferty; }
    /// The table being built, for the readers' notes and format fields.
    TabelaOfert& Tabela() { return t_; }

    /// Sorts each bidder's areas, folds repeated ones into Duplikaty, and hands the table over.
    TabelaOfert Zakoncz();

private:
    struct Skrot {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Indeks = std::unordered_map<std::string, std::uint32_t, Skrot, std::equal_to<>>;

    std::string nazwa_;
    TabelaOfert t_;
    Indeks oferenci_, obszary_;
    std::size_t zapas_ = 0;
};

} // namespace zmowy
