#pragma once
// Random trials of the model and their tallies.

#include "generator.hpp"
#include "model_zmowy.hpp"

#include <cstdint>
#include <vector>

namespace zmowy {

/// The state of one trial: bidders per area, and which areas the trial has touched so far. Drawing,
/// counting and clearing cost in proportion to F * k, not to A.
class Proba {
public:
    /// Prepares for trials over A areas (A >= 0; no storage is taken when no draw will be made).
    explicit Proba(std::int64_t A);

    /// Draws k distinct areas for one bidder: each draw is for the range A, and an area the bidder has
    /// already taken is drawn again. Adds one to the bidder count of each chosen area.
    void WylosujFirme(Generator& g, std::int64_t k);
    /// Draws one trial: F bidders one after another.
    void WylosujObserwacje(Generator& g, std::int64_t F, std::int64_t k);
    /// Areas chosen by more than one bidder in the current trial.
    std::int64_t ZliczObszaryKonkurencyjne() const;
    /// Sum over the areas of C(n, 2), n the bidders of the area.
    std::int64_t ZliczKolizje() const;
    /// Ends a trial: every area back to zero bidders.
    void CzyscTablice();

    /// Bidders of the current trial in area i.
    std::uint32_t Obszary(std::int64_t i) const { return obszary_[static_cast<std::size_t>(i)]; }

private:
    std::int64_t A_;
    std::vector<std::uint32_t> obszary_;
    std::vector<std::uint32_t> znacznik_; // bidder stamp of the last bidder that chose the area
    std::vector<std::uint32_t> dotkniete_; // areas with a non-zero count, each once
    std::uint32_t firma_ = 0;
};

/// Zeroes the collision tally for counts 0..R.
void CzyscKolizje(ModelZmowy& m, std::int64_t R);
/// Zeroes the competitive-area tally for counts 0..R.
void CzyscObszaryKonkurencyjne(ModelZmowy& m, std::int64_t R);

/// R, the largest collision count a batch reports: LiczbaKolizji rounded to the nearest integer, halves
/// to even. Refuses (BladDanych) an R above kMaksLiczbaKolizjiPartii.
std::int64_t LiczbaKolumnKolizji(const ModelZmowy& m);

/// Refuses (BladDanych) stored parameters a batch cannot draw from: at least one bidder with k >= 1
/// and k > A, or more areas than a batch takes.
void SprawdzParametryLosowania(const ModelZmowy& m);

/// A batch in progress over the stored A, F, k: runs trials and adds them to the tallies. The tallies
/// must have been cleared and the parameters checked.
class Partia {
public:
    explicit Partia(ModelZmowy& m);
    /// Runs `ile` more trials.
    void Wykonaj(Generator& g, std::int64_t ile);

private:
    ModelZmowy& m_;
    Proba proba_;
    bool losuje_;
};

} // namespace zmowy
