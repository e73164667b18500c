#pragma once
// The fixed-margins null model: every bidder x area presence table with the observed offers per bidder
// (row sums) and bidders per area (column sums) equally likely, sampled by a chain of curveball trades.
// It keeps each area's pull, so that areas drawing many bidders and areas drawing few are, by themselves,
// no evidence of anything. The collisions and the competitive areas depend on the column sums only and so
// do not vary under it; what does vary is how the pairs share areas.

#include "analysis/monte_carlo.hpp"
#include "analysis/pary.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <vector>

namespace zmowy {

/// An exact uniform draw from 0 .. zakres - 1 (zakres >= 1): the high half of a 64 x 64-bit product,
/// with the few outputs that would favour some values rejected (Lemire 2019).
std::uint64_t LosujPonizej(std::mt19937_64& g, std::uint64_t zakres);

/// How the chain keeps its pair statistics. Both ways give the same numbers for the same seed (the trades
/// draw the same random numbers either way); which is cheaper depends on the table (TanszeSledzenie).
enum class SledzeniePar {
    Brak,        ///< not at all: trades only
    Przyrostowe, ///< trade by trade: a sample costs O(1), a trade n_a more for each area changing hands
    Przeliczane, ///< counted afresh at each sample: O(F + collisions + offers) a sample, bare trades
};

/// The curveball chain over a presence table, with the pair statistics.
///
/// One step (one trade): two distinct bidders i, j are drawn at random among those whose areas can change
/// at all (bidders with no offers, or with an offer in every area somebody bid in, keep their row in
/// every table with these margins); the areas where exactly one of them bids are pooled and dealt out
/// again, a uniformly random subset of the pool's size |S_i \ S_j| to i and the rest to j. Both row sums
/// and every column sum are kept at every step. The chain is symmetric and irreducible over the tables
/// with these margins, so its stationary law is the uniform one. Areas nobody bid in stay empty.
///
/// A step costs in proportion to k_i + k_j (the rows are kept in no order and split by marks per area).
/// Kept trade by trade, each area that changes hands costs n_a more (its bidders' shared-area counts with
/// i and j change by one); the shared-area counts s_ij, the pairs sharing none and the C-score sum follow
/// each change, so that recording a sample costs O(1), and the per-pair count of samples with s_ij at
/// most its observed value is kept lazily (added when s_ij changes, and at the end). Counted afresh, a
/// sample rebuilds the column lists and visits only the pairs sharing an area (those sharing none add
/// nothing to the per-pair counts of samples above the observed value, and Z and the C-score sum follow
/// from them): collisions + offers + F steps, not F^2.
class LancuchWymian {
public:
    /// `obszary[i]`: bidder i's areas, distinct, below 2^31, in any order. The chain starts at this table,
    /// which is also the observed one the samples are compared with. The pair statistics take 20 bytes
    /// a pair trade by trade, 12 counted afresh.
    LancuchWymian(const std::vector<std::vector<std::uint32_t>>& obszary, std::uint64_t ziarno,
                  SledzeniePar sledzenie = SledzeniePar::Przyrostowe);

    /// One trade.
    void Krok();
    /// `ile` trades.
    void Kroki(std::int64_t ile) {
        for (std::int64_t i = 0; i < ile; ++i)
            Krok();
    }

    std::size_t LiczbaOferentow() const { return k_.size(); }
    /// Bidder i's areas in the current table, in no order.
    std::span<const std::uint32_t> Obszary(std::size_t i) const {
        return {wiersze_.data() + poczatek_[i], static_cast<std::size_t>(k_[i])};
    }
    /// Bidders that take part in trades.
    std::size_t Aktywni() const { return aktywni_.size(); }

    // The pair statistics (not with SledzeniePar::Brak): of the current table when kept trade by trade,
    // of the last sample (or the start) when counted afresh.

    /// s_ij of the current table, i != j; kept trade by trade only.
    std::uint32_t Wspolne(std::size_t i, std::size_t j) const { return pary_s_[Miejsce(i, j)].s; }
    /// Pairs sharing no area in the current table.
    std::int64_t Rozlaczne() const { return z_; }
    /// The sum over pairs of (k_i - s_ij)(k_j - s_ij); the C-score is this over the number of pairs.
    __int128 SumaCScore() const { return c_; }

    /// Records the current table as one sample: counts it for Z >= observed, C-score >= observed, and
    /// (lazily) for every pair with s_ij <= observed and with s_ij >= observed.
    void Probka();
    std::int64_t Probki() const { return probki_; }
    /// Samples so far with Z >= its observed value, and with the C-score sum >= its observed value.
    std::int64_t NieMniejRozlacznych() const { return b_z_; }
    std::int64_t NieMniejCScore() const { return b_c_; }
    /// Per pair (row-major place i F - i (i + 1) / 2 + (j - i - 1), i < j), the samples so far with
    /// s_ij <= its observed value.
    std::vector<std::uint32_t> NieWiecejWspolnych() const;
    /// Likewise the samples so far with s_ij at least its observed value (the upper tail).
    std::vector<std::uint32_t> NieMniejWspolnych() const;

    /// The place of pair (i, j), i != j, in the row-major triangle.
    std::size_t Miejsce(std::size_t i, std::size_t j) const {
        return wiersz_par_[std::min(i, j)] + std::max(i, j);
    }

private:
    void Zmien(std::size_t i, std::size_t l, int o);
    void Przenies(std::uint32_t a, std::size_t z, std::size_t do_);
    void Przelicz();

    std::mt19937_64 g_;
    SledzeniePar sledzenie_;
    std::vector<std::int64_t> k_;
    std::vector<std::size_t> poczatek_; ///< row i at wiersze_[poczatek_[i] ...], k_i entries, in no order
    std::vector<std::uint32_t> wiersze_;
    std::vector<std::uint32_t> aktywni_;
    // Column lists (bidders of each area, in no order) at fixed places: column sums never change.
    std::vector<std::size_t> kolumna_, pozycja_;
    std::vector<std::uint32_t> w_kolumnie_;
    // Scratch of one trade, sized once for the largest pair of rows; pool entries from i carry kZI.
    static constexpr std::uint32_t kZI = 0x8000'0000u;
    std::vector<std::uint32_t> wspolne_, pula_;
    // Per area the mark of the last trade that looked at it (stamps rise by two a trade).
    std::vector<std::uint32_t> znak_;
    std::uint32_t stempel_ = 1;
    // Pair statistics, one cache-friendly record a pair: current and observed s, the lazy count and the
    // sample the current value holds from.
    struct Para_ {
        std::uint32_t s = 0, obs = 0, b = 0, od = 1;
        std::uint32_t g = 0; ///< the lazy count of samples with s >= obs
    };
    std::vector<Para_> pary_s_;
    // Counted afresh: per pair only the observed s, the samples with s above it and those with s at least
    // it (12 bytes, pary_s_ is then empty; a pair sharing no area adds to neither, and one observed at 0
    // is at least it in every sample), each offer's place in its column (as wiersze_), one row's s and the
    // bidders it met, and the sum over pairs of k_i k_j.
    struct PorownanaPara {
        std::uint32_t obs = 0, ponad = 0, nie_mniej = 0;
    };
    std::vector<PorownanaPara> pary_ob_;
    std::vector<std::size_t> miejsca_;
    std::vector<std::uint32_t> wiersz_, spotkani_;
    __int128 suma_kk_ = 0;
    std::vector<std::size_t> wiersz_par_; ///< i F - i (i + 1) / 2 - i - 1: pair (i, j > i) at this + j
    std::int64_t z_ = 0, z_obs_ = 0;
    __int128 c_ = 0, c_obs_ = 0;
    std::int64_t probki_ = 0, b_z_ = 0, b_c_ = 0;
};

/// The default burn-in and thinning, in trades per bidder taking part in trades. Measured along the
/// chain (bench/mieszanie.cpp): the integrated autocorrelation time of the C-score and of the pairs
/// sharing no area is below 3 trades per such bidder on the sample files and on generated markets of 12
/// to 300 bidders, and a chain started at a planted split reaches the long-run mean C-score within 2.4.
/// Five per bidder leave neighbouring samples correlated by a few per cent at most; fifty for the burn-in
/// are some twenty autocorrelation times past the start.
inline constexpr std::int64_t kRozgrzewkaNaOferenta = 50;
inline constexpr std::int64_t kPrzerzedzenieNaOferenta = 5;
/// The defaults for a table with `aktywni` bidders taking part in trades (at least one trade apart).
inline std::int64_t DomyslnaRozgrzewka(std::int64_t aktywni) {
    return kRozgrzewkaNaOferenta * aktywni;
}
inline std::int64_t DomyslnePrzerzedzenie(std::int64_t aktywni) {
    return std::max<std::int64_t>(1, kPrzerzedzenieNaOferenta * aktywni);
}

/// What the fixed-margins null gave. The observed Z and C-score are the analysis's own (Obserwacja).
struct WynikModeluStalego {
    std::int64_t ZamowioneProby = 0; ///< N asked for; the p-values say how many samples were taken
    std::int64_t Rozgrzewka = 0;     ///< trades before the first sample
    std::int64_t Przerzedzenie = 0;  ///< trades from one sample to the next
    std::uint32_t Ziarno = 0;        ///< seeds the chain's std::mt19937_64
    std::int64_t Aktywni = 0;        ///< bidders taking part in trades
    bool Przerwana = false;          ///< stopped before N samples
    /// Taken by the sequential rule (N the most), and why the samples ended where they did.
    bool Sekwencyjnie = false;
    PowodKonca Powod = PowodKonca::Zamowione;
    PWartoscMonteCarlo Rozlaczne; ///< b: samples with Z >= observed (upper tail)
    PWartoscMonteCarlo CScore;    ///< b: samples with C-score >= observed (upper tail)
};

/// Called between pieces of the chain with the samples taken and asked for; false stops it.
using PostepLancucha = std::function<bool(std::int64_t wykonane, std::int64_t wszystkie)>;

/// The fixed-margins null over the observed table `obszary`: `rozgrzewka` trades from it (empty: the
/// default), then N samples `przerzedzenie` (>= 1) trades apart (empty: the default), the chain seeded with
/// `ziarno`. Gives the upper-tail p-values of Z and of the C-score, and into each of `pary` (every pair of
/// the table, in any order) its lower tail P(s <= observed) and upper tail P(s >= observed) under this
/// null, each with the Benjamini-Hochberg adjustment over all pairs. `postep` is called between pieces of
/// about 2^18 trades (during the burn-in with 0 samples); a stop reports the samples taken, or nothing when
/// none was.
///
/// `sekwencyjnie`: N is the most, and the samples stop at the first look of the sequential rule
/// (NastepnyPrzeglad) where Z and the C-score are decided (Rozstrzygniety at kProgPary) and the pairs'
/// marks are too (RozstrzygnietePary, each tail), the pairs waived once the samples have taken
/// kBudzetLancucha trades. The samples are the first ones of the same chain with N asked for.
/// `przed_parami`, when given, is called after the samples and before `pary` is first read (the sequential
/// rule reads the chain's own counts only), so that `pary` may be filled meanwhile.
std::optional<WynikModeluStalego>
LosujModelStaly(const std::vector<std::vector<std::uint32_t>>& obszary, std::int64_t N,
                std::optional<std::int64_t> rozgrzewka, std::optional<std::int64_t> przerzedzenie,
                std::uint32_t ziarno, std::vector<Para>& pary, const PostepLancucha& postep = {},
                bool sekwencyjnie = false, const std::function<void()>& przed_parami = {});

/// The level below which a pair's Benjamini-Hochberg adjusted tail marks it, and a test's p calls for a
/// closer look, in the sequential rule.
inline constexpr double kProgPary = 0.05;
/// The sampling trades after which the sequential rule no longer waits for the pairs' marks: some 10^3
/// samples of a market of 1 665 trading bidders, 4 * 10^4 of one of 40, the whole 10^5 of one of 12.
inline constexpr std::int64_t kBudzetLancucha = std::int64_t{1} << 23;

/// Whether the Benjamini-Hochberg marks at kProgPary (q < kProgPary) of m pairs, `b[r]` of whose n samples
/// (n >= 1) were in the pair's tail, p = (b + 1) / (n + 1), are settled: the same pairs are marked with each
/// pair's tail at the lower end of its Clopper-Pearson interval at 1 - kPoziomPrzegladu (but not below
/// 1 / (N + 1), the least p that N samples give) as at its upper end.
bool RozstrzygnietePary(const std::vector<std::uint32_t>& b, std::int64_t n, std::int64_t N);

/// The cheaper way to keep the pair statistics of this table at this thinning, by an estimate of the work
/// per sample beyond the trades themselves: trade by trade about 2 t k' n' pair updates (t trades, each
/// dealing about k' areas, the mean offers of a bidder with offers, to the other side, each touching the
/// n' other bidders of the area, n' the mean over offers of the area's other bidders), against
/// F + offers + 3 collisions steps counted afresh (a pair sharing an area is counted, read and cleared). A
/// pair update lands at a random place of the pair table: it costs about kKosztZmiany steps while the table
/// fits a core's cache (1 MiB here) and kKosztZmianyPozaPamiecia beyond, as bench_analiza measured on this
/// machine. A coarse estimate: near the boundary the pick may cost up to about twice the other way.
inline constexpr double kKosztZmiany = 4;
inline constexpr double kKosztZmianyPozaPamiecia = 40;
SledzeniePar TanszeSledzenie(const std::vector<std::vector<std::uint32_t>>& obszary,
                             std::int64_t przerzedzenie);

/// The C-score sum and the pairs sharing no area of a table (rows of distinct areas in any order), counted
/// directly (O(F^2 + collisions)).
struct StatystykiPar {
    std::int64_t Rozlaczne = 0;
    __int128 SumaCScore = 0;
};
StatystykiPar LiczStatystykiPar(const std::vector<std::vector<std::uint32_t>>& obszary);

/// The integrated autocorrelation time of a series, in its own steps: 1 + 2 sum_{t >= 1} rho(t), summed up
/// to the first lag W with W >= 5 (1 + 2 sum_{t <= W} rho(t)) (Sokal's automatic window). 1 for a
/// series without correlation, (1 + r) / (1 - r) for an AR(1) series with coefficient r; 0 for a constant
/// series (it does not vary at all).
double CzasAutokorelacji(const std::vector<double>& x);

} // namespace zmowy
