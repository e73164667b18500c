#pragma once
// The texts of the distribution grid: 5 rows, column 0 holding the row titles, one column per
// collision count after a batch. Columns filled by a batch are kept as that batch's tallies and turned
// into text when a cell is read, so a grid of millions of columns costs memory for the tallies only.

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace zmowy {

/// The tallies a batch wrote into the grid, as the grid shows them.
struct KolumnyPartii {
    std::vector<std::int32_t> Kolizje;              ///< entries 0..R
    std::vector<std::int32_t> ObszaryKonkurencyjne; ///< entries 0..R
    std::int64_t N = 0;                             ///< trials of the batch

    /// The text of row `wiersz` for count i: i; Kolizje[i]; ObszaryKonkurencyjne[i]; Kolizje[i] / N;
    /// ObszaryKonkurencyjne[i] / N (the quotients in extended precision; 0/0 raises).
    std::string Tekst(std::int64_t i, int wiersz) const;
};

class SiatkaRozkladu {
public:
    static constexpr int kWiersze = 5;
    static constexpr std::int64_t kKolumnyNaPoczatku = 5;

    /// 5 columns, the row titles in column 0, every other cell empty.
    SiatkaRozkladu();

    std::int64_t LiczbaKolumn() const { return kolumny_; }

    /// Exactly n columns afterwards: columns beyond n are dropped with their texts, added ones are empty;
    /// column 0 stays. n is at least 1.
    void UstawLiczbeKolumn(std::int64_t n);

    /// Replaces the text of one cell.
    void UstawKomorke(std::int64_t kolumna, int wiersz, std::string tekst);

    /// Columns 1 .. R+1 show the batch (column i+1 for count i); R+1 must be below LiczbaKolumn().
    void WypelnijPartia(std::shared_ptr<const KolumnyPartii> partia);

    /// The text of a cell ("" for an empty one).
    std::string Komorka(std::int64_t kolumna, int wiersz) const;

private:
    using Teksty = std::array<std::string, kWiersze>;

    /// Columns [od, do_) come from a batch (column c is count c - 1) or hold explicit texts.
    struct Odcinek {
        std::int64_t od = 0;
        std::int64_t do_ = 0;
        std::shared_ptr<const KolumnyPartii> partia;
        std::shared_ptr<const Teksty> teksty; // a single explicit column when set
    };

    std::vector<Odcinek>::iterator Rozdziel(std::int64_t kolumna);
    const Odcinek* Znajdz(std::int64_t kolumna) const;

    Teksty tytuly_;
    std::vector<Odcinek> odcinki_; // sorted, disjoint, within [1, kolumny_)
    std::int64_t kolumny_ = kKolumnyNaPoczatku;
};

/// Writes the grid as JSON, five rows of LiczbaKolumn() cell texts, cell by cell, so that a grid of
/// millions of cells is never held as JSON values.
void WypiszSiatkeJson(std::ostream& out, const SiatkaRozkladu& siatka);

} // namespace zmowy
