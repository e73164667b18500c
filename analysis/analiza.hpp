#pragma once
// The analysis of observed bids: who bid where, tested against independent bidding (each bidder's k_i
// areas a uniform k_i-subset of A, bidders independent) for too few collisions and competitive areas, and
// pair by pair for too few shared areas; and against the fixed-margins null (every table with the
// observed offers per bidder and bidders per area equally likely) for too many pairs sharing no area, too
// large a C-score, and pair by pair for too few shared areas.

#include "analysis/mapa_par.hpp"
#include "analysis/model_staly.hpp"
#include "analysis/monte_carlo.hpp"
#include "analysis/pary.hpp"
#include "import/tabela_ofert.hpp"
#include "model/losowanie_wazone.hpp"
#include "model/rozklad.hpp"
#include "model/rynek.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zmowy {

/// What the user chooses.
struct OpcjeAnalizy {
    std::int64_t A = 0;           ///< areas in the market, at least the areas seen; 0: the areas seen
    std::int64_t Proby = 100'000; ///< N, Monte Carlo trials, 1 .. 2^31 - 1
    std::uint32_t Ziarno = 5489;  ///< the generator's seed
    /// The exact engine's budget. Its Postep is told how far each exact tail has come; false stops the
    /// whole run there with ObliczeniePrzerwane (no trial starts after it).
    LimitRozkladu Limit;
    bool Niezalezni = true; ///< test against independent bidding (exact tails and trials)
    bool Staly = true;      ///< test against the fixed-margins null (N samples of the chain)
    /// The chain's burn-in in trades, 0 .. 2^31 - 1, and the trades between samples, 1 .. 2^31 - 1;
    /// empty: the defaults.
    std::optional<std::int64_t> Rozgrzewka, Przerzedzenie;
    /// N is the most: the trials and the chain's samples each stop at the sequential rule's first look
    /// (NastepnyPrzeglad) where the tests they carry are decided (the analysis's defaults). The trials
    /// carry the tails with no exact value; the chain Z, the C-score and the pairs' marks
    /// (LosujModelStaly). The weighted draws keep N.
    bool Sekwencyjnie = false;
};

/// The counts of the data themselves.
struct Obserwacja {
    std::int64_t A = 0;
    std::int64_t F = 0;
    std::vector<std::int64_t> k; ///< k_i, in the table's bidder order
    std::int64_t Kolizje = 0;    ///< sum over areas of C(n_a, 2)
    std::int64_t Obszary = 0;    ///< areas with n_a >= 2
    /// Z, the pairs sharing no area, and the C-score, the mean over pairs of (k_i - s_ij)(k_j - s_ij);
    /// empty when the pair table is skipped (the C-score also when there is no pair).
    std::optional<std::int64_t> Rozlaczne;
    std::optional<double> CScore;
};

/// The elementary steps of one tail's weighted draws in the analysis (pilot and main draws,
/// OpcjeLosowaniaWazonego::MaksKrokow), under a second here (4-8 ns a step). A weighted draw costs about
/// the sum over bidders of the areas it may take at each occupancy level: 4 * 10^4 steps on a 40 x 300
/// table, 4 * 10^5 on a market of 1 665 bidders in 1 080 tenders, where N = 10^5 draws would take
/// minutes and, on such markets, leave the relative error near 100 % all the same; markets of tens of
/// bidders with a few offers each take their N draws well within it.
inline constexpr std::uint64_t kMaksKrokowWazonychAnalizy = std::uint64_t{1} << 27;

/// Collision counts a Monte Carlo tally is kept for at most (one 32-bit entry each).
inline constexpr std::int64_t kMaksKolizjiMonteCarlo = 10'000'000;

struct WynikAnalizy {
    Obserwacja Dane;
    /// Exact P(collisions <= observed) and P(competitive <= observed); empty when beyond the budget.
    std::optional<long double> DokladneKolizje, DokladneObszary;
    std::int64_t ZamowioneProby = 0; ///< N asked for; the p-values say how many ran
    std::uint32_t Ziarno = 0;
    /// Empty when the observed collisions exceed kMaksKolizjiMonteCarlo.
    std::optional<PWartoscMonteCarlo> McKolizje;
    PWartoscMonteCarlo McObszary;
    /// The weighted-draw estimates of a tail whose exact value is beyond the budget and whose Monte Carlo
    /// p is below 10 / N (or no trial reached it): N draws each. Empty when not computed.
    std::optional<SzacunekWazony> WazoneKolizje, WazoneObszary;
    bool Przerwana = false; ///< stopped before N trials (or before N samples of the chain)
    /// Whether the trials followed the sequential rule, and why they ended where they did.
    bool Sekwencyjnie = false;
    PowodKonca PowodProb = PowodKonca::Zamowione;
    /// Whether the independent-bidder tests ran (exact tails and trials); without them the fields above
    /// keep their defaults.
    bool Niezalezni = true;
    /// The fixed-margins null; empty when not asked for, when the pair table is skipped, or when stopped
    /// before its first sample (a warning says which).
    std::optional<WynikModeluStalego> Staly;
    bool StalyZamowiony = false; ///< the fixed-margins null was asked for
    /// Sorted by the lower tail under independent bidding (under the fixed-margins null when only that
    /// ran); empty when skipped.
    /// The trials' tallies: entry i the trials with i collisions (up to a bound past the bulk of the law, at
    /// least the observed count; empty when it is not tallied), and with i competitive areas (every count).
    std::vector<std::int32_t> ProbyKolizji, ProbyObszarow;
    std::vector<Para> Pary;
    bool ParyPominiete = false;
    /// The heat map of the pairs; empty when the pairs were skipped or there are more than
    /// kMaksOferentowMapy bidders.
    std::optional<MapaPar> Mapa;
    std::vector<std::string> Ostrzezenia; ///< the reader's notes, then the analysis's own (Polish)
};

/// Told how far the trials have come; returns false to stop after the trials done so far.
using PostepAnalizy = std::function<bool(std::int64_t wykonane, std::int64_t wszystkie)>;

/// The Monte Carlo part on its own: N trials over a checked market, as a batch draws them, in pieces of
/// about a million draws with `postep` called between them; b counts the trials with at most `kolizje`
/// collisions (tallied only up to kMaksKolizjiMonteCarlo) and at most `obszary` competitive areas. The
/// collision tally reaches the larger of the observed count and the mean plus eight standard deviations
/// (within kMaksKolizjiMonteCarlo), so that it shows the simulated law, not only its lower tail.
///
/// With a rule (`zasada`), N is the most and the trials stop at the first look (NastepnyPrzeglad) where
/// each tail the rule carries is decided (Rozstrzygniety at kProgPary; none carried: the first look);
/// the trials are the first ones of N asked for.
struct PWartosciMonteCarlo {
    std::optional<PWartoscMonteCarlo> Kolizje;
    PWartoscMonteCarlo Obszary;
    bool Przerwana = false;
    PowodKonca Powod = PowodKonca::Zamowione;
    std::vector<std::int32_t> ProbyKolizji, ProbyObszarow; ///< the tallies, as in WynikAnalizy
};
/// Which tails the sequential rule of the trials carries.
struct ZasadaProb {
    bool Kolizje = true, Obszary = true;
};
PWartosciMonteCarlo LosujPWartosci(const Rynek& rynek, std::int64_t kolizje, std::int64_t obszary,
                                   std::int64_t N, std::uint32_t ziarno, const PostepAnalizy& postep = {},
                                   std::optional<ZasadaProb> zasada = {});

/// Refuses (BladDanych, Polish message naming the field and its range) an A below the areas seen (saying
/// how many were seen) or above 2^31 - 1, N outside 1 .. 2^31 - 1, a burn-in outside 0 .. 2^31 - 1 or a
/// thinning outside 1 .. 2^31 - 1, and no null model chosen.
void SprawdzOpcjeAnalizy(const TabelaOfert& tabela, const OpcjeAnalizy& opcje);

/// The observed counts over A areas (A >= the areas seen).
Obserwacja Obserwuj(const TabelaOfert& tabela, std::int64_t A);

/// The whole analysis: observed counts, the exact tails within the budget, N trials drawn as a batch
/// draws them (in pieces, `postep` called after each), the pairs unless there are more than
/// kMaksLiczbaPar with their heat map for up to kMaksOferentowMapy bidders, then N samples of the
/// fixed-margins chain. Progress counts the trials and the samples together (`wszystkie` is 2 N with both
/// null models), and between them N weighted draws for each tail whose exact value is beyond the budget
/// (counted whether or not the trials then call for them). A stopped run reports the trials that ran, and
/// neither the weighted draws nor the chain start after a stop. With both null models, at the defaults
/// (OpcjeAnalizy::Sekwencyjnie) or when an exact tail is beyond the budget, the chain runs from the start
/// beside the trials and the weighted draws on a thread of its own (the same results; `postep` is called
/// on the calling thread only and then counts the chain's samples as they come, and a stop before the
/// chain's part leaves the chain unreported).
WynikAnalizy Analizuj(const TabelaOfert& tabela, const OpcjeAnalizy& opcje, const PostepAnalizy& postep = {});

} // namespace zmowy
