#pragma once
// The first collision programme, kept as the reference the model's programme is compared with.

#include "model/rozklad.hpp"
#include "model/rynek.hpp"

#include <cstdint>
#include <vector>

namespace zmowy::wzorzec {

/// P(collisions = i) for i = 0 .. min(maks, R): a hash table of whole occupancy histograms, every split
/// of a bidder's offers over the levels enumerated for every state. BladDanych beyond `limit`.
std::vector<long double> RozkladKolizjiMapa(const Rynek& r, std::int64_t maks,
                                            const LimitRozkladu& limit = {});

} // namespace zmowy::wzorzec
