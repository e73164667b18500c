#pragma once
// The rings of firms as JSON: the pairs' wins and cover margins, the groups and the firms, added to the
// object of any command that read the bids with their prices (the analysis, the price screens).

#include "analysis/pierscienie.hpp"
#include "import/tabela_przetargow.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace zmowy {

/// {`n`, `median`, `q1`, `q3`, `others_n`, `others_median`, `others_q1`, `others_q3`}: the pair's (or the
/// group's) margins (b - b_win) / b_win beside the other bidders' of the same tenders; null members where
/// there is no value.
nlohmann::json JsonOslony(const Margines& wlasne, const Margines& innych);

/// Adds to one pair's object (a, b: bidders in table order) `wins_a`, `wins_b` (the shared tenders each
/// won) and `cover_margin` (JsonOslony, null when neither won a shared tender with both amounts known).
void DodajParePierscieni(nlohmann::json& para, const WynikPierscieni& w, std::uint32_t a, std::uint32_t b);

/// Adds to `obiekt`: `rings` {`null` ("market": the upper tail within the pair's market joins the groups),
/// `level_q`, `close_margin`, `close_share_market`, `groups_available`, `screens`, `pairs_met`,
/// `warnings`}; `groups` [{`id`, `members`, `member_ids`, `tenders` (with two or more members),
/// `tender_names`, `wins` (per member), `member_wins` (tenders won by a member), `p_rotation`,
/// `p_evenness`, `p_regularity`, `repeats`, `draws`, `cover_margin`}] (null without igraph in the build);
/// `firms` [{`bidder`, `bidder_id`, `tenders`, `wins`, `market`, `win_rate`, `group` (id or null),
/// `losing_bids`, `close_bids`, `close_share`, `p_pairs`, `p_cover`, `p_rotation`, `p_screens` (null without
/// screens), `score`, `reasons`}] by score, highest first. With `z_parami` also `pairs` [{`a`, `b`, `shared`,
/// `expected`, `p_high`, `q_high`, `market`, `p_high_market`, `q_high_market`, `p_high_fixed`, `q_high_fixed`
/// (when given), `wins_a`, `wins_b`, `cover_margin`}]: the pairs that bid together, by upper tail (a command
/// that writes the analysis's pairs adds the wins and margins to them with DodajParePierscieni instead), and
/// `p_low`, the lower tail of the same count, unadjusted (its adjustment needs the pairs that never met).
void DodajPierscienie(nlohmann::json& obiekt, const TabelaPrzetargow& tabela, const WynikPierscieni& w,
                      bool z_parami);

} // namespace zmowy
