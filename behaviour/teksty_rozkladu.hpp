#pragma once
// Texts of the exact-distribution test and of a stopped batch, shared by the window and the command line.

#include <cstdint>
#include <string>

namespace zmowy {

/// The meaning of the market-allocation test in one Polish sentence: how probable so few collisions
/// (at most t) and so few competitive areas (at most c) are under independent bidding. The numbers are
/// number texts (FloatToStr), so they carry the user's decimal separator.
std::string TekstTestuPodzialu(std::int64_t t, std::int64_t c, long double pKolizji, long double pObszarow);

/// The progress of a running batch: "Wykonano 8192 z 100000 prób."
std::string TekstPostepuPartii(std::int64_t wykonane, std::int64_t wszystkie);

/// The note after a batch stopped by the user: how many trials ran of how many asked, and that the grid
/// and the results describe exactly the trials that ran (at least two; a batch stops between pieces).
std::string TekstPrzerwanejPartii(std::int64_t wykonane, std::int64_t wszystkie);

} // namespace zmowy
