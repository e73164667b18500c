#pragma once
// Who bid where, as read from an analyst's file: the bidder x area presence table that the analysis
// tests for market allocation, with what the reader decided and folded on the way.

#include <cstdint>
#include <string>
#include <vector>

namespace zmowy {

/// Who bid where: bidder x area presence, as read from a file.
struct TabelaOfert {
    /// Display names of the bidders, in order of first appearance.
    std::vector<std::string> Oferenci;
    /// Their identifiers (OCDS party id; for CSV the same as the name). Bidders are told apart by these.
    std::vector<std::string> Identyfikatory;
    /// Area names seen, in order of first appearance (a matrix column nobody bid in is seen too).
    std::vector<std::string> Obszary;
    /// Per bidder: indices into Obszary, ascending, distinct. May be empty (a matrix row of zeros).
    std::vector<std::vector<std::uint32_t>> ObszaryOferenta;
    /// Bids folded: a bidder listed again in an area it already has.
    std::uint64_t Duplikaty = 0;
    /// Bid rows read, before folding (matrix: cells present; OCDS: bidder-area pairs).
    std::uint64_t Oferty = 0;
    /// "long", "matrix" or "ocds".
    std::string Format;
    /// SHA-256 of the exact bytes read (64 lowercase hexadecimal digits); empty for a table made in memory.
    std::string Sha256;
    /// "UTF-8", "UTF-8 (BOM)" or "Windows-1250".
    std::string Kodowanie;
    /// ';', ',' or '\t' for CSV/TSV; 0 for OCDS.
    char Separator = 0;
    /// A header row was recognised (long form; the matrix always has one).
    bool Naglowek = false;
    /// Polish notes for the user: the header decision, rows skipped as empty, bids left without an area.
    std::vector<std::string> Ostrzezenia;
};

} // namespace zmowy
