#pragma once
// The price section of a report: the most suspicious tenders with their screens and reasons, the plots of
// the screens (their distributions with those tenders marked, the screens over time, the learning's ROC
// curve), the learning's AUC when there is one, and the caveats; built once for the command line and the
// window.

#include "analysis/ekrany_cenowe.hpp"
#include "behaviour/formularz_cen.hpp"
#include "behaviour/raport.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zmowy {

/// Tenders listed in the price section's table at most.
inline constexpr std::size_t kPrzetargowWRaporcie = 20;
/// The most suspicious tenders marked on the plots of the screens.
inline constexpr std::size_t kZaznaczonychNaWykresach = 5;
/// Bins of the screens' distributions.
inline constexpr int kPrzedzialowWRaporcie = 30;

/// The screens whose plots the report shows: the spread of the bids and the winner's distance from them.
inline constexpr Ekran kEkranyWRaporcie[] = {Ekran::CV, Ekran::RD};

/// The plot of screen `e` over time: every tender with a date and the screen as a point (the `zaznaczone`
/// in the mark's colour), and the running median of the tenders nearest in time, so that a change of level
/// (a cartel's end) shows; values beyond the 1st and 99th percentiles drawn at the chart's edge. None
/// when fewer than 3 tenders have both.
std::optional<WykresXYRaportu> WykresEkranuWCzasie(const std::vector<EkranyPrzetargu>& ekrany,
                                                   const std::vector<std::optional<double>>& daty, Ekran e,
                                                   const std::vector<std::size_t>& zaznaczone);

/// The section: a heading, what was screened, the table of the most suspicious tenders (score, bids,
/// CV, RD, reasons), the distributions of CV and RD with the most suspicious tenders marked, the same over
/// time where the tenders have dates (`daty`, one a tender, in seconds), the learning's AUC and ROC curve
/// when given, and the caveats.
std::vector<BlokRaportu> BlokiEkranow(const std::vector<EkranyPrzetargu>& ekrany,
                                      const std::vector<std::optional<double>>& daty,
                                      const std::optional<UczenieCen>& uczenie,
                                      std::size_t ile = kPrzetargowWRaporcie);

/// A whole report of the price screens of the files named in `m.Plik`.
TrescRaportu ZbudujRaportEkranow(const std::vector<EkranyPrzetargu>& ekrany,
                                 const std::vector<std::optional<double>>& daty,
                                 const std::optional<UczenieCen>& uczenie, const MetryczkaRaportu& m);

} // namespace zmowy
