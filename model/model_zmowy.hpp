#pragma once
// The exact quantities of the collusion model: elementary events, collision-free events, the largest
// numbers of collisions and of competitive areas.

#include <cstdint>

namespace zmowy {

/// Number of elementary events C(A, k)^F: the power in extended precision, rounded to a double.
/// Raises "Invalid argument" for 0^0 and overflow beyond the double range.
double UstalMocOmegi(std::int64_t A, std::int64_t F, std::int64_t k);

/// Number of ways to give the F bidders pairwise disjoint sets of k areas: the product of C(A - j*k, k),
/// j = F-1 down to 0, each partial product rounded to a double; 0 when F*k > A, 1 when k = 0.
double UstalLiczbeZdarzenNiewytapieniaKolizji(std::int64_t A, std::int64_t F, std::int64_t k);

/// C(F, 2) * k, formed without wrapping and rounded to the nearest double.
double LiczMaksymalnaLiczbeKolizji(std::int64_t F, std::int64_t k);

/// F * k / 2 (a whole number or a half).
double LiczMaksymalnaLiczbeObszarow(std::int64_t F, std::int64_t k);

/// The probability of no collision, ZdarzenNaZero / Omega formed in extended precision and rounded.
double LiczPrawdopodobienstwoBrakuKolizji(double ZdarzenNaZero, double Omega);

} // namespace zmowy
