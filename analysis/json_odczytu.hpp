#pragma once
// What was read from a file, before anything is computed: the counts of bids, tenders, bidders and
// winners, the columns used and why, the decimal separator, the dates and the currencies. Kept apart from
// the bids themselves, so that a window or a command holds it beside who bid where without the table.

#include "import/tabela_przetargow.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace zmowy {

struct OpisOdczytu {
    PodsumowanieOdczytu Liczby;
    std::string Format;
    std::vector<KolumnaUzyta> Kolumny;
    char SeparatorDziesietny = 0;
    std::vector<std::string> Waluty;
    bool MaOferentow = false, MaKwoty = false, MaZwyciezcow = false;
};

/// Counts what the table holds (PodsumujOdczyt) and keeps what the reader decided.
OpisOdczytu OpiszOdczyt(const TabelaPrzetargow& tabela);

/// The `read` object of every --json that reads a file: `bids`, `tenders`, `bidders`,
/// `tenders_one_bid`, `bids_without_amount`, `winners` (winning bids), `tenders_without_winner`,
/// `tenders_several_winners` (among tenders whose file says who won), `has_bidders`, `has_amounts`,
/// `has_winners`, `columns` [{`key`, `header`, `number` (1-based), `why`}], `decimal_separator` ("," or
/// "." or null), `date_from`, `date_to` (ISO 8601 or null), `currencies`, `bids_folded` (a bidder's further
/// bids in a tender, counted once in who bid where).
nlohmann::json JsonOdczytu(const OpisOdczytu& odczyt);

} // namespace zmowy
