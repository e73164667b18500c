#pragma once
// A table of bids built in memory for the analysis tests, as a reader would hand it over.

#include "import/tabela_ofert.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace zmowy::testy {

/// A table from each bidder's area indices: bidders named f0, f1, ..., areas o0 .. o(widziane - 1), all of
/// them seen, one bid per area of a bidder.
inline TabelaOfert TabelaTestowa(const std::vector<std::vector<std::uint32_t>>& obszary,
                                 std::uint32_t widziane) {
    TabelaOfert t;
    for (std::uint32_t a = 0; a < widziane; ++a)
        t.Obszary.push_back(std::string("o").append(std::to_string(a)));
    for (std::size_t i = 0; i < obszary.size(); ++i) {
        t.Oferenci.push_back(std::string("f").append(std::to_string(i)));
        t.Identyfikatory.push_back(t.Oferenci.back());
        t.ObszaryOferenta.push_back(obszary[i]);
        t.Oferty += obszary[i].size();
    }
    t.Format = "long";
    t.Kodowanie = "UTF-8";
    t.Separator = ';';
    return t;
}

} // namespace zmowy::testy
