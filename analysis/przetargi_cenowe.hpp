#pragma once
// The bids table read as the price screens read it: its tenders with their amounts, winners, estimates
// and dates, and their labels.

#include "analysis/ekrany_cenowe.hpp"
#include "import/tabela_przetargow.hpp"

#include <cstdint>
#include <vector>

namespace zmowy {

/// The tenders of a bids table as the screens read them, in the table's order, `plik` their file: a
/// consortium's further members (Oferta::Wspolnik) left out, the bid counting once; the estimate and the
/// date of a tender from its first bid that has one (the date in seconds).
std::vector<PrzetargCenowy> PrzetargiCenowe(const TabelaPrzetargow& tabela, std::uint32_t plik = 0);

/// Per tender of the table, its label from the bids' label column: 1 when a bid says 1, 0 when every bid
/// that says anything says 0, -1 when none does.
std::vector<std::int8_t> EtykietyPrzetargow(const TabelaPrzetargow& tabela);

} // namespace zmowy
