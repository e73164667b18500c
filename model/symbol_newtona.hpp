#pragma once
// Binomial coefficients, built as a fraction kept in lowest terms.

#include <cstdint>

namespace zmowy {

/// Reduces L/M to lowest terms by trial divisors d = 2, 3, ... while d <= L and d <= M; each divisor is
/// tried again after it divided both. Fractions with L < 2 or M < 2 come back unchanged.
void SkrocUlamek(std::int64_t& L, std::int64_t& M);

/// C(N, K) as a signed 64-bit integer: 1 for N = K, 0 for N < K or K < 0, 1 for K = 0 <= N.
/// The fraction is multiplied up one factor at a time and reduced after each step. Where that fraction
/// would leave the 64-bit range (its last numerator is min(K, N-K) * C(N, K)) the coefficient is formed
/// exactly in wider arithmetic instead of wrapping. A coefficient above 2^63 - 1 throws std::overflow_error:
/// callers that can meet one use SymbolNewtonaExt.
std::int64_t SymbolNewtona(std::int64_t N, std::int64_t K);

/// C(N, K) as an extended value: exact while below 2^64, otherwise the nearest extended value (ties to
/// even). Coefficients far beyond the double range (above 2^1100) come back as +infinity.
long double SymbolNewtonaExt(std::int64_t N, std::int64_t K);

} // namespace zmowy
