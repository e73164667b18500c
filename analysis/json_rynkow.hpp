#pragma once
// The markets of a file as JSON: one object per market (the ranked table's row with the market's own
// analysis under it), streamed one per line or gathered into one object.

#include "analysis/rynki.hpp"

#include <iosfwd>
#include <string>

namespace zmowy {

/// One market as one line of JSON, without a line break: `market` (its key's values joined by " / "),
/// `rank`, `bidders`, `tenders`, `bids`, `tested`, `signal` (the strongest test, or null), `p`, `q` (its
/// values, or null), `signals` [{`test`, `p`, `q`}], `reason`, `seed`, `prices`, `rings` and `findings`
/// (the market's price screens and rings of firms, DodajJsonCenRynku), and `analysis`: the object of one
/// market's analysis as `analyze --json` writes it, or null when the market was not tested.
void ZapiszJsonRynku(std::ostream& out, const WynikRynku& rynek, const std::string& plik);

/// The whole ranking: `version`, `file`, `markets_planned`, `stopped`, `markets` (ranked, each as
/// ZapiszJsonRynku writes it) and `warnings`, then a line break.
void ZapiszJsonRynkow(std::ostream& out, const WynikRynkow& wynik, const std::string& plik);

/// The summary line that closes --json-lines: `summary` true, `version`, `markets_planned`, `markets_done`,
/// `stopped`, `ranking` [{`market`, `rank`, `signal`, `q`}] and `warnings`, then a line break.
void ZapiszPodsumowanieRynkow(std::ostream& out, const WynikRynkow& wynik);

} // namespace zmowy
