#pragma once
// The features the learning reads for each tender: its price screens and their summaries over the
// subsets of 3 and 4 bids, the same screens as a position among the tenders of its own file, what else the
// file holds (the number of bids, the winner over the estimate, whether the lowest bid won, the suspicion
// score) and, where the file names the bidders, the firms' histories in that file.

#include "analysis/ekrany_cenowe.hpp"
#include "analysis/uczenie.hpp"

#include <string>
#include <vector>

namespace zmowy {

/// The features' names, always all of them and in this order (a missing value is NaN), so that a model
/// learned on one file applies to any other:
/// - `bids`; the screens `CV` ... `KS`; `winner_over_estimate`; `lowest_won` (1 or 0); `score`;
/// - `<screen>_<3|4>_<mean|median|min|max>`: the screen's summary over the subsets of that size;
/// - `<screen>_in_file`, `bids_in_file`: the tender's position among the tenders of its file where that
///   value is defined, (midrank - 1/2) / count, in (0, 1): a screen's level differs between markets
///   (products, currencies, years), its position within a market less so;
/// - firm histories, from the bidders' names within the same file (NaN without names):
///   `bidders_tenders_mean`, the mean over the tender's bidders of the other tenders each bid in;
///   `winner_win_share`, the winner's wins over its bids in the other tenders of the file (NaN when it
///   bid in no other); `pair_meetings_mean`, the mean over pairs of its bidders of the other tenders both
///   bid in (cartels of a few firms meet again and again).
std::vector<std::string> NazwyCechPrzetargow();

/// The features of every tender, one row each in the order given (`ekrany[i]` the screens of
/// `przetargi[i]`, as LiczEkranyPrzetargow returns them), with Grupy = the tender's file and no labels.
/// The positions within the file and the firm histories are taken among the tenders given.
CechyPrzetargow LiczCechyPrzetargow(const std::vector<PrzetargCenowy>& przetargi,
                                    const std::vector<EkranyPrzetargu>& ekrany);

} // namespace zmowy
