#pragma once
// The price screens as JSON and as a Polish summary: the same numbers for zmowy-cli, the window and the
// report.

#include "analysis/ekrany_cenowe.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace zmowy {

/// One tender: `tender`, `bids`, `winner`, the screens by name (`CV` .. `KS`), `winner_over_estimate`,
/// `lowest_won`, `score`, `reasons`, `no_screens` (why it has none, or null), `file` and `subsets` ({"3":
/// {"count", "all", "sampled", "CV": {"mean", "median", "min", "max"}, ...}, "4": ...}). An undefined value
/// is null.
nlohmann::json JsonEkranowPrzetargu(const EkranyPrzetargu& e);

/// The indices of the tenders with a score, the highest first (ties in the order given).
std::vector<std::size_t> KolejnoscPodejrzen(const std::vector<EkranyPrzetargu>& ekrany);

/// The Polish summary: how many tenders have screens, why the others have none, and the `ile` most
/// suspicious with their screens and reasons.
std::string TekstEkranow(const std::vector<EkranyPrzetargu>& ekrany, std::size_t ile = 20);

} // namespace zmowy
