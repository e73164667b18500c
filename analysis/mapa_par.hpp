#pragma once
// The heat map of the pairs: for every two bidders the areas they share minus the areas they would share
// on average under independent bidding, with the bidders ordered so that groups that keep to themselves
// show as blocks along the diagonal.

#include "analysis/pary.hpp"

#include <cstdint>
#include <vector>

namespace zmowy {

/// Bidders above this many are not mapped: the map and its clustering hold n^2 numbers each.
inline constexpr std::size_t kMaksOferentowMapy = 2000;

/// One merge of two clusters: the nodes of the two, leaves 0 .. n-1 and merges n, n+1, ... in order.
struct Scalenie {
    std::uint32_t Lewy = 0;
    std::uint32_t Prawy = 0;
    float Odleglosc = 0; ///< the average dissimilarity between the two clusters when they merged
};

/// Average-linkage (UPGMA) clustering of n items by the symmetric dissimilarity `d` (n x n, row-major;
/// the diagonal is not read), by the nearest-neighbour chain: O(n^2) time, the matrix overwritten. The
/// n - 1 merges are those of the textbook algorithm that always merges the closest pair of clusters (the
/// same clusters, in an order of non-decreasing dissimilarity once sorted); the left node of a merge holds
/// the smaller leaf.
std::vector<Scalenie> GrupujSrednimWiazaniem(std::vector<float> d, std::size_t n);

/// The leaves of the dendrogram left to right.
std::vector<std::uint32_t> KolejnoscLisci(const std::vector<Scalenie>& scalenia, std::size_t n);

/// The map of n bidders.
struct MapaPar {
    /// Bidder indices (into the table) in the order shown.
    std::vector<std::uint32_t> Kolejnosc;
    /// n x n, row-major in that order: s_ij - k_i k_j / A; 0 on the diagonal.
    std::vector<float> Roznice;
    /// The largest |s_ij - k_i k_j / A| of any pair; 0 when there is none.
    float Skala = 0;

    std::size_t Rozmiar() const { return Kolejnosc.size(); }
    float Roznica(std::size_t wiersz, std::size_t kolumna) const {
        return Roznice[wiersz * Rozmiar() + kolumna];
    }
};

/// The map from every pair of the n = k.size() bidders (`pary`, as LiczPary gives them, in any order) over
/// A areas. The order is average linkage on the dissimilarity -s_ij / (k_i k_j / A): bidders that share
/// more than expected are close, pairs with nothing expected (a bidder with no offers) count as sharing
/// what is expected, and each leaf's subtree is laid out with the one holding the smaller bidder index
/// first.
MapaPar LiczMapePar(const std::vector<Para>& pary, const std::vector<std::int64_t>& k, std::int64_t A);

} // namespace zmowy
