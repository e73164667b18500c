#pragma once
// The features the learning reads for each tender: its price screens and their summaries over the
// subsets of 3 and 4 bids, what else the file holds (the number of bids, the winner over the estimate,
// whether the lowest bid won, the suspicion score) and, where the file names the bidders, the firms'
// histories in that file.
//
// A model is meant to be applied to files of other markets and countries, where the screens' levels
// differ (products, currencies, years, how many firms there are): a CV of 4 % is low for road building
// and high for milk. So every feature whose level belongs to the market enters as the tender's position
// among the tenders of its own file; the number of bids, the two features of the winner and the score
// (already measured against the tender's own file) enter as they are. For trees a position within one
// file says what the value says (it is a monotone map of it); across files it says what a value cannot.

#include "analysis/ekrany_cenowe.hpp"
#include "analysis/uczenie.hpp"

#include <string>
#include <vector>

namespace zmowy {

/// The features' names, always all of them and in this order (a missing value is NaN), so that a model
/// learned on one file applies to any other:
/// - `bids`, `winner_over_estimate`, `lowest_won` (1 or 0), `score`: as they are;
/// - positions within the file, (midrank - 1/2) / count over the file's tenders where the value is defined,
///   in (0, 1): `bids_in_file`; the screens `CV_in_file` ... `KS_in_file`; their summaries over the subsets
///   `<screen>_<3|4>_<mean|median|min|max>_in_file`; and the firm histories (NaN without bidders' names):
///   `bidders_tenders_in_file`, from the mean over the tender's bidders of the other tenders each bid in;
///   `winner_win_share_in_file`, from the winner's wins over its bids in the other tenders of the file (NaN
///   when it bid in no other); `pair_meetings_in_file`, from the mean over pairs of its bidders of the other
///   tenders both bid in (cartels of a few firms meet again and again).
std::vector<std::string> NazwyCechPrzetargow();

/// The features of every tender, one row each in the order given (`ekrany[i]` the screens of
/// `przetargi[i]`, as LiczEkranyPrzetargow returns them), with Grupy = the tender's file and no labels.
/// The positions and the firm histories are taken among the tenders given of the same file.
CechyPrzetargow LiczCechyPrzetargow(const std::vector<PrzetargCenowy>& przetargi,
                                    const std::vector<EkranyPrzetargu>& ekrany);

} // namespace zmowy
