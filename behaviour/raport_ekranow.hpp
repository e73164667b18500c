#pragma once
// The price section of a report: the most suspicious tenders with their screens and reasons, the
// learning's AUC when there is one, and the caveats; built once for the command line and the window.

#include "analysis/ekrany_cenowe.hpp"
#include "behaviour/raport.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zmowy {

/// The learning's figure as the report shows it.
struct UczenieWRaporcie {
    int Foldy = 0;
    std::uint64_t Ziarno = 0;
    double Auc = 0, Dolna = 0, Gorna = 0;
    std::size_t Przetargi = 0, Dodatnie = 0;
};

/// Tenders listed in the price section's table at most.
inline constexpr std::size_t kPrzetargowWRaporcie = 20;

/// The section: a heading, what was screened, the table of the most suspicious tenders (score, bids,
/// CV, RD, reasons), the learning's AUC when given, and the caveats.
std::vector<BlokRaportu> BlokiEkranow(const std::vector<EkranyPrzetargu>& ekrany,
                                      const std::optional<UczenieWRaporcie>& uczenie,
                                      std::size_t ile = kPrzetargowWRaporcie);

/// A whole report of the price screens of the files named in `m.Plik`.
TrescRaportu ZbudujRaportEkranow(const std::vector<EkranyPrzetargu>& ekrany,
                                 const std::optional<UczenieWRaporcie>& uczenie, const MetryczkaRaportu& m);

} // namespace zmowy
