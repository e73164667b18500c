#pragma once
// Means, variances and intervals of a batch, from its tallies.

#include "model/model_zmowy.hpp"

namespace zmowy {

/// (sum over i = 1..R of i * Kolizje[i]) / N; each product formed without wrapping, the running sum kept
/// as a double, the quotient in extended precision. N = 0 raises the invalid-operation error.
long double LiczWartoscOczekiwanaKolizji(const ModelZmowy& m);
/// (sum over i = 1..A of i * ObszaryKonkurencyjne[i]) / N.
long double LiczWartoscOczekiwanaObszarow(const ModelZmowy& m);
/// (sum over i = 1..R of i * i * Kolizje[i]) / N.
long double LiczDrugiMomentKolizji(const ModelZmowy& m);
/// (sum over i = 1..A of i * i * ObszaryKonkurencyjne[i]) / N.
long double LiczDrugiMomentObszarow(const ModelZmowy& m);

/// Stores SredniaKolizji, SredniaObszarow, WariancjaKolizji and WariancjaObszarow, in this order; each
/// field is stored as soon as it is computed.
void LiczSrednieIWariancje(ModelZmowy& m);

/// Stores LKonKol, PKonKol, LKonObs, PKonObs: mean -+ 1.645 * sqrt(variance / N).
void LiczPrzedzialy(ModelZmowy& m);

} // namespace zmowy
