#pragma once
// The weighted estimate of the two lower tails as a JSON object, the same in the analysis's result and in
// the distribution test's.

#include "model/losowanie_wazone.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace zmowy {

/// {`method` ("importance sampling"), `interval` ("normal approximation, 95 %"), `draws_requested`,
/// `seed`, `generator` ("mt19937_64"), and for `collisions` and `competitive` each: `p_…`,
/// `p_…_interval` [lo, hi], `se_…`, `rel_error_…`, `theta_…`, `draws_…`, `hits_…`, `pilot_draws_…`}.
/// Every member of a tail is null when its estimate was not computed; `p_…`, its interval, `se_…` and
/// `rel_error_…` are null when no draw reached the tail.
nlohmann::json JsonSzacunkuWazonego(std::int64_t zamowione, std::uint32_t ziarno,
                                    const std::optional<SzacunekWazony>& kolizje,
                                    const std::optional<SzacunekWazony>& obszary);

} // namespace zmowy
