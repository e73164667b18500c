#pragma once
// OCDS 1.1 JSON: a release package, a record package, a single release, an array of releases, or one
// release (or package) per line. Parsed with a callback that hands over each release (or record) as soon
// as it is complete and then drops it, so memory holds one release at a time, not the whole file.

#include "import/budowa_tabeli.hpp"
#include "import/wczytywanie.hpp"

#include <string>
#include <string_view>

namespace zmowy {

/// Who bid where in the releases of `tekst` (UTF-8). Bidders from bids.details[].tenderers where any
/// detail names some, else tender.tenderers, told apart by party id; areas by opcje.Klucz.
void CzytajOcds(std::string_view tekst, const std::string& nazwa, const OpcjeWczytywania& opcje,
                BudowaTabeli& budowa);

} // namespace zmowy
