#pragma once
// The rings section of a report: the groups of firms (members, tenders, each member's share of the wins,
// the rotation test, the cover margin) and the most suspicious firms with their reasons; built once for
// the command line and the window.

#include "analysis/pierscienie.hpp"
#include "behaviour/raport.hpp"
#include "import/tabela_przetargow.hpp"

#include <cstddef>
#include <vector>

namespace zmowy {

/// Firms listed in the rings section's table at most.
inline constexpr std::size_t kFirmWRaporcie = 15;

/// The section: a heading, what was found, the table of groups (or why there are none), the table of the
/// `ile` firms with the highest scores and their reasons, and the caveats.
std::vector<BlokRaportu> BlokiPierscieni(const TabelaPrzetargow& tabela, const WynikPierscieni& w,
                                         std::size_t ile = kFirmWRaporcie);

} // namespace zmowy
