#pragma once
// The analysis as one JSON object: what the command line prints and the window saves.

#include "analysis/analiza.hpp"
#include "analysis/json_odczytu.hpp"

#include <iosfwd>
#include <string>

namespace zmowy {

/// Writes the object and a line break. Keys: `A`, `F`, `bidders`, `bidder_ids`, `k`, `areas`,
/// `duplicates`, `bids`, `collisions`, `competitive`, `Z` and `C_score` (null when the pairs are skipped),
/// `nulls` (the null models asked for: "independent", "fixed"), `exact` {`p_collisions`, `p_competitive`:
/// a number or null}, `mc` {`trials` (run), `trials_requested`, `stopped`, `seed`, `p_collisions` (null
/// when not tallied), `p_collisions_interval`, `b_collisions`, `p_competitive`, `p_competitive_interval`,
/// `b_competitive`} (both null without the independent null), `fixed` {`trials` (samples taken),
/// `trials_requested`, `stopped`, `burnin`, `thin` (trades), `seed`, `generator`, `trading_bidders`, `Z`,
/// `p_Z`, `p_Z_interval`, `b_Z`, `C_score`, `p_C_score`, `p_C_score_interval`, `b_C_score`} or null,
/// `pairs` [{`a`, `b`, `k_a`, `k_b`, `shared`, `expected`, `p_low`, `q_low`, and with `fixed`
/// `p_low_fixed`, `q_low_fixed`}], `pairs_skipped`, `warnings`, and `file`, `sha256` (of the bytes read;
/// null for a table made in memory), `format`, `encoding`, `separator`, `header`, `version`.
/// With `odczyt`, also `read` (JsonOdczytu): what the file held. Numbers are doubles that read back to
/// themselves. The pairs are streamed one at a time, so millions of
/// them are never held as JSON values.
void ZapiszJsonAnalizy(std::ostream& out, const TabelaOfert& tabela, const WynikAnalizy& wynik,
                       const std::string& plik, const OpisOdczytu* odczyt = nullptr);

} // namespace zmowy
