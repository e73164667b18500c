#pragma once
// Random trials of the model and their tallies.

#include "model/generator.hpp"
#include "model/rynek.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zmowy {

/// The largest R (collision counts 0..R, one grid column each) a batch accepts.
inline constexpr std::int64_t kMaksLiczbaKolizjiPartii = 10'000'000;
/// The largest number of areas a batch draws from.
inline constexpr std::int64_t kMaksLiczbaObszarowPartii = 10'000'000;

/// Zeroes the collision tally for counts 0..R.
void CzyscKolizje(std::vector<std::int32_t>& Kolizje, std::int64_t R);
/// Zeroes the competitive-area tally for counts 0..R.
void CzyscObszaryKonkurencyjne(std::vector<std::int32_t>& ObszaryKonkurencyjne, std::int64_t R);

/// R, the largest collision count a batch reports: the stored LiczbaKolizji rounded to the nearest
/// integer, halves to even. Refuses (BladDanych) an R above kMaksLiczbaKolizjiPartii.
std::int64_t LiczbaKolumnKolizji(double LiczbaKolizji);

/// Refuses (BladDanych) a market a batch cannot draw from: a bidder with more offers than there are
/// areas, or more areas than a batch takes, once at least one bidder draws (k_i >= 1).
void SprawdzParametryLosowania(const Rynek& rynek);

/// The expected number of draws of one trial over a market a batch takes: a bidder with k offers of A
/// draws A (H_A - H_(A-k)) times on average, an area it already has being drawn again (harmonic numbers
/// from their asymptotic series beyond the first terms: a few digits, for sizing work, not a result).
double LiczOczekiwaneLosowaniaProby(const Rynek& rynek);

/// The trials a batch runs between two looks at its progress (and at a request to stop): about 2^20
/// expected draws' worth, so that a piece takes a fraction of a second whatever A, F and k are, at least
/// one trial (a trial longer than that runs to its end) and at most 65536. Pieces only divide the work:
/// the trials and the generator's sequence are the same however a batch is cut.
std::int64_t LiczbaProbKawalka(const Rynek& rynek);

/// A batch in progress over a market: runs trials and adds them to two tallies, `kolizje[i]` the trials
/// with i collisions and `obszary[i]` those with i competitive areas. A collision count past the end of
/// `kolizje` is not tallied (the caller sizes it to what it reads); `obszary` is grown to hold every
/// count a trial can give (at least min(A, floor(sum of k_i / 2)) + 1 entries when two bidders draw,
/// at least one entry always). The market must have been checked.
///
/// Each trial draws the bidders in order, bidder i its k_i areas, each draw for the range A, an area
/// the bidder already has drawn again; bidders with no offers draw nothing. The tallies, and the
/// generator's position afterwards, are those of drawing literally trial by trial, only faster. Memory
/// is proportional to A.
class Partia {
public:
    Partia(const Rynek& rynek, std::vector<std::int32_t>& kolizje, std::vector<std::int32_t>& obszary);
    Partia(const Partia&) = delete;
    Partia& operator=(const Partia&) = delete;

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
    /// Consecutive drawing bidders with the same number of offers.
    struct Grupa {
        std::uint32_t k;
        std::uint32_t firmy;
    };

    /// Reports the `zuzyte` draws used from the buffer to the generator when they came from its block,
    /// then fills the buffer anew; returns how many draws it holds.
    std::size_t Dobierz(Generator& g, std::size_t zuzyte, bool& z_bloku);

    std::vector<std::int32_t>& kolizje_;
    std::vector<std::int32_t>& obszary_konkurencyjne_;
    std::vector<Grupa> grupy_;
    std::uint32_t F_ = 0; // drawing bidders of one trial
    bool losuje_;
    Reduktor reduktor_;
    std::vector<Obszar> obszary_;
    std::uint32_t firma_ = 0;         // number of the last bidder drawn; bidders are numbered from 1
    std::vector<std::uint32_t> losy_; // draws of one generator block
};

} // namespace zmowy
