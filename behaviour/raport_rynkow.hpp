#pragma once
// The report of a country's markets: an overview page with the ranked table and how to read it, then a
// short reading of each market that calls for a closer look. The painter of the case report lays it out.

#include "analysis/rynki.hpp"
#include "behaviour/raport.hpp"

namespace zmowy {

/// Markets listed in the overview's table at most, and markets read one by one after it at most.
inline constexpr std::size_t kRynkowWRaporcie = 40;
inline constexpr std::size_t kRynkowOpisanych = 10;

/// The report of a ranking of markets.
TrescRaportu ZbudujRaportRynkow(const WynikRynkow& wynik, const MetryczkaRaportu& m, double poziom = 0.05);

} // namespace zmowy
