#pragma once
// The fixed-margins null model: every bidder x area presence table with the observed offers per bidder
// (row sums) and bidders per area (column sums) equally likely, sampled by a chain of curveball trades.
// It keeps each area's pull, so that areas drawing many bidders and areas drawing few are, by themselves,
// no evidence of anything. The collisions and the competitive areas depend on the column sums only and so
// do not vary under it; what does vary is how the pairs share areas.

#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace zmowy {

/// An exact uniform draw from 0 .. zakres - 1 (zakres >= 1): the high half of a 64 x 64-bit product,
/// with the few outputs that would favour some values rejected (Lemire 2019).
std::uint64_t LosujPonizej(std::mt19937_64& g, std::uint64_t zakres);

/// The curveball chain over a presence table, with the pair statistics kept up to date trade by trade.
///
/// One step (one trade): two distinct bidders i, j are drawn at random among those whose areas can change
/// at all (bidders with no offers, or with an offer in every area somebody bid in, keep their row in
/// every table with these margins); the areas where exactly one of them bids are pooled and dealt out
/// again, a uniformly random subset of the pool's size |S_i \ S_j| to i and the rest to j. Both row sums
/// and every column sum are kept at every step. The chain is symmetric and irreducible over the tables
/// with these margins, so its stationary law is the uniform one. Areas nobody bid in stay empty.
///
/// A step costs in proportion to k_i + k_j, plus n_a for each area that changes hands (its bidders'
/// shared-area counts with i and j change by one). The shared-area counts s_ij, the pairs sharing none
/// and the C-score sum follow each change, so that recording a sample costs O(1); the per-pair count of
/// samples with s_ij at most its observed value is kept lazily (added when s_ij changes, and at the end).
class LancuchWymian {
public:
    /// `obszary[i]`: bidder i's areas, ascending and distinct. The chain starts at this table, which is
    /// also the observed one the samples are compared with. `pary`: keep the pair statistics (memory: 16
    /// bytes a pair).
    LancuchWymian(const std::vector<std::vector<std::uint32_t>>& obszary, std::uint64_t ziarno,
                  bool pary = true);

    /// One trade.
    void Krok();
    /// `ile` trades.
    void Kroki(std::int64_t ile) {
        for (std::int64_t i = 0; i < ile; ++i)
            Krok();
    }

    std::size_t LiczbaOferentow() const { return k_.size(); }
    /// Bidder i's areas in the current table, ascending.
    std::span<const std::uint32_t> Obszary(std::size_t i) const {
        return {wiersze_.data() + poczatek_[i], static_cast<std::size_t>(k_[i])};
    }
    /// Bidders that take part in trades.
    std::size_t Aktywni() const { return aktywni_.size(); }

    // The pair statistics (only when kept).

    /// s_ij of the current table, i != j.
    std::uint32_t Wspolne(std::size_t i, std::size_t j) const { return s_[Miejsce(i, j)]; }
    /// Pairs sharing no area in the current table.
    std::int64_t Rozlaczne() const { return z_; }
    /// The sum over pairs of (k_i - s_ij)(k_j - s_ij); the C-score is this over the number of pairs.
    __int128 SumaCScore() const { return c_; }

    /// Records the current table as one sample: counts it for Z >= observed, C-score >= observed, and
    /// (lazily) for every pair with s_ij <= observed.
    void Probka();
    std::int64_t Probki() const { return probki_; }
    /// Samples so far with Z >= its observed value, and with the C-score sum >= its observed value.
    std::int64_t NieMniejRozlacznych() const { return b_z_; }
    std::int64_t NieMniejCScore() const { return b_c_; }
    /// Per pair (row-major place i F - i (i + 1) / 2 + (j - i - 1), i < j), the samples so far with
    /// s_ij <= its observed value.
    std::vector<std::uint32_t> NieWiecejWspolnych() const;

    /// The place of pair (i, j), i != j, in the row-major triangle.
    std::size_t Miejsce(std::size_t i, std::size_t j) const {
        if (i > j)
            std::swap(i, j);
        const std::size_t F = k_.size();
        return i * F - i * (i + 1) / 2 + (j - i - 1);
    }

private:
    void Zmien(std::size_t i, std::size_t l, int o);
    void Przenies(std::uint32_t a, std::size_t z, std::size_t do_);

    std::mt19937_64 g_;
    bool pary_;
    std::vector<std::int64_t> k_;
    std::vector<std::size_t> poczatek_; ///< row i at wiersze_[poczatek_[i] ...], k_i entries, ascending
    std::vector<std::uint32_t> wiersze_;
    std::vector<std::uint32_t> aktywni_;
    // Column lists (bidders of each area, in no order) at fixed places: column sums never change.
    std::vector<std::size_t> kolumna_;
    std::vector<std::uint32_t> w_kolumnie_;
    // Scratch of one trade, sized once for the largest pair of rows.
    std::vector<std::uint32_t> wspolne_, pula_;
    std::vector<std::uint8_t> z_i_, wybrane_;
    // Pair statistics: current and observed s, the lazy counts and the sample each current value holds from.
    std::vector<std::uint32_t> s_, s_obs_, b_, od_;
    std::int64_t z_ = 0, z_obs_ = 0;
    __int128 c_ = 0, c_obs_ = 0;
    std::int64_t probki_ = 0, b_z_ = 0, b_c_ = 0;
};

/// The C-score sum and the pairs sharing no area of a table, counted directly (O(F^2 + collisions)).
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
