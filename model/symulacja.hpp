#pragma once
// Random trials of the model and their tallies.

#include "model/generator.hpp"
#include "model/model_zmowy.hpp"

#include <algorithm>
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
    std::vector<std::uint32_t> znacznik_;  // bidder stamp of the last bidder that chose the area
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
/// must have been cleared and the parameters checked. The draws, and so the tallies and the generator's
/// position afterwards, are those of drawing trial by trial with Proba; only faster. Memory is
/// proportional to A.
class Partia {
public:
    explicit Partia(ModelZmowy& m);
    /// Runs `ile` more trials (none when ile <= 0), drawing from `g` where the last call left off.
    void Wykonaj(Generator& g, std::int64_t ile);

    /// Bidders are numbered on from `numer` + 1 (never backwards): lets a test reach the point where
    /// the 32-bit bidder numbers start again from 1. The tallies do not depend on the numbering.
    void NumerujFirmyOd(std::uint32_t numer) { firma_ = std::max(firma_, numer); }

private:
    /// Per area: the number of the last bidder that chose it and how many bidders chose it in that
    /// bidder's trial. One record, so that a draw touches one place in memory.
    struct Obszar {
        std::uint32_t firma;
        std::uint32_t liczba;
    };

    /// Reports the `zuzyte` draws used from the buffer to the generator when they came from its block,
    /// then fills the buffer anew; returns how many draws it holds.
    std::size_t Dobierz(Generator& g, std::size_t zuzyte, bool& z_bloku);

    ModelZmowy& m_;
    std::uint32_t F_ = 0;
    std::uint32_t k_ = 0;
    bool losuje_;
    Reduktor reduktor_;
    std::vector<Obszar> obszary_;
    std::uint32_t firma_ = 0;         // number of the last bidder drawn; bidders are numbered from 1
    std::vector<std::uint32_t> losy_; // draws of one generator block
};

} // namespace zmowy
