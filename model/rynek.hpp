#pragma once
// A market as a value: the number of areas and every bidder's number of offers.

#include <cstdint>
#include <vector>

namespace zmowy {

/// Consecutive bidders with the same number of offers.
struct GrupaFirm {
    std::int64_t OfertNaFirme; ///< k of each bidder of the group
    std::int64_t LiczbaFirm;   ///< bidders in the group, at least 1

    bool operator==(const GrupaFirm&) const = default;
};

/// A areas and F bidders, bidder i bidding in k_i distinct areas, all k_i-subsets equally likely and the
/// bidders independent. The market of the main window is the case k_1 = ... = k_F = k; it is kept as one
/// group, so a market of 2^31 bidders takes no more room than one of two. The values are not checked
/// here: each computation refuses what it cannot take.
class Rynek {
public:
    Rynek() = default;
    /// F bidders with k offers each (F <= 0: no bidder).
    Rynek(std::int64_t A, std::int64_t F, std::int64_t k);
    /// One bidder per entry of `oferty`, in that order.
    Rynek(std::int64_t A, const std::vector<std::int64_t>& oferty);

    /// A, the number of areas.
    std::int64_t LiczbaObszarow() const { return A_; }
    /// F, the number of bidders.
    std::int64_t LiczbaFirm() const { return F_; }
    /// The groups of consecutive bidders with equal offers, in bidder order.
    const std::vector<GrupaFirm>& Grupy() const { return grupy_; }
    /// k_i of every bidder, in order (F entries).
    std::vector<std::int64_t> Oferty() const;
    /// Whether every bidder has the same number of offers (also when there is no bidder).
    bool RowneOferty() const { return grupy_.size() <= 1; }
    /// The common k of a market with equal offers; 0 when there is no bidder.
    std::int64_t OfertNaFirme() const { return grupy_.empty() ? 0 : grupy_.front().OfertNaFirme; }
    /// The largest and the smallest k_i; 0 when there is no bidder.
    std::int64_t NajwiecejOfert() const;
    std::int64_t NajmniejOfert() const;
    /// The bidders that draw, those with at least one offer; the others change no count.
    std::int64_t LiczbaLosujacychFirm() const;
    /// The sum of all k_i, saturating at the largest 64-bit value.
    std::int64_t SumaOfert() const;
    /// The largest number of collisions in one trial, the sum over pairs of min(k_i, k_j) (C(F, 2) * k for
    /// equal offers), bidders with no offers counting nothing; exact, saturating at 2^128 - 1.
    unsigned __int128 NajwiecejKolizji() const;

    bool operator==(const Rynek&) const = default;

private:
    void Dodaj(std::int64_t k, std::int64_t ile);

    std::int64_t A_ = 0;
    std::int64_t F_ = 0;
    std::vector<GrupaFirm> grupy_;
};

} // namespace zmowy
