#pragma once
// Price screens: the statistics of one tender's bids that competition authorities read for the marks of
// bid rigging (cover bids clustered just above the designated winner, a winner standing apart), the same
// screens over every subset of 3 and of 4 bids for cartels that leave honest bidders in, and a suspicion
// score without labels with its reasons in Polish.
//
// Definitions (b_(1) <= ... <= b_(n) the tender's amounts, m their mean, s their sample standard deviation,
// m_r = sum (b_i - m)^r / n):
//   CV    = s / m                                            (n >= 2)
//   SPD   = (b_(n) - b_(1)) / b_(1)                          (n >= 2)
//   DIFFP = (b_(2) - b_(1)) / b_(1)                          (n >= 2)
//   RD    = (b_(2) - b_(1)) / s_L, s_L the sample standard deviation of b_(2) .. b_(n)
//                                                            (n >= 3, s_L > 0)
//   RDNOR = (b_(2) - b_(1)) / [sum_{i=1}^{n-1} (b_(i+1) - b_(i)) / (n - 1)]
//         = (n - 1)(b_(2) - b_(1)) / (b_(n) - b_(1)): the first gap over the mean of all adjacent gaps
//                                                            (n >= 3, b_(n) > b_(1))
//   RDALT = (b_(2) - b_(1)) / [sum_{i=2}^{n-1} (b_(i+1) - b_(i)) / (n - 2)]
//         = (n - 2)(b_(2) - b_(1)) / (b_(n) - b_(2)): the first gap over the mean gap between the losing bids
//                                                            (n >= 3, b_(n) > b_(2))
//   SKEW  = g1 sqrt(n (n - 1)) / (n - 2), g1 = m_3 / m_2^{3/2} (n >= 3, not all bids equal)
//   KURT  = ((n + 1) g2 + 6)(n - 1) / ((n - 2)(n - 3)), g2 = m_4 / m_2^2 - 3
//                                                            (n >= 4, not all bids equal)
//   KS    = max_i max(i/n - F(b_(i)), F(b_(i)) - (i - 1)/n), F(x) = (x - b_(1)) / (b_(n) - b_(1))
//                                                            (n >= 2, b_(n) > b_(1))
// RDNOR and RDALT are the normalised and the alternative relative distance of Huber & Imhof (2019, Int. J.
// Ind. Organ. 65): the first gap measured against the mean adjacent gap of all bids, and of the losing
// bids only. Below its minimum number of bids, or where its denominator is 0, a screen is absent, never 0.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zmowy {

/// One tender as the screens read it.
struct PrzetargCenowy {
    /// The tender's id as the file writes it.
    std::string Przetarg;
    /// The file it came from (index among the files read together): the score compares a tender with the
    /// tenders of its own file only.
    std::uint32_t Plik = 0;
    /// The amount of each bid; absent when the bid has none.
    std::vector<std::optional<double>> Kwoty;
    /// The currency of each bid (empty when the file gives none); one size with Kwoty or empty.
    std::vector<std::string> Waluty;
    /// Per bid: 1 the winning bid, 0 not, -1 not known; one size with Kwoty or empty.
    std::vector<std::int8_t> Zwyciezcy;
    /// The bidder of each bid, shown as the winner; one size with Kwoty or empty.
    std::vector<std::string> Oferenci;
    /// The buyer's estimate of the price, where the file has one.
    std::optional<double> Szacunek;
    /// A number that orders the tenders in time (any unit: a year, days, seconds), where the file has one.
    std::optional<double> Data;
};

/// One screen over the subsets of a size: its mean, median, minimum and maximum over the subsets where it
/// is defined; absent when it is defined in none.
struct PodsumowaniePodzbiorow {
    std::optional<double> Srednia, Mediana, Minimum, Maksimum;
};

/// The screens that the subsets are summarised over, in this order.
enum class Ekran : int { CV, SPD, DIFFP, RD, RDNOR, RDALT, SKEW, KURT, KS };
inline constexpr int kLiczbaEkranow = 9;
/// "CV", "SPD", ... as the JSON names them.
const char* NazwaEkranu(Ekran e);

/// Subsets of a size above this many are not all taken: a tender with more draws this many subsets with a
/// fixed seed (the same tender gives the same sample in every run).
inline constexpr std::uint64_t kMaksPodzbiorow = 2000;

/// The screens of every subset of one size.
struct EkranyPodzbiorow {
    /// 3 or 4.
    int Rozmiar = 0;
    /// Subsets taken (all of them, or kMaksPodzbiorow drawn); 0 when the tender has fewer bids.
    std::uint64_t Liczba = 0;
    /// All C(n, Rozmiar) subsets there are.
    double Wszystkie = 0;
    /// True when Liczba is a sample drawn from Wszystkie.
    bool Probka = false;
    PodsumowaniePodzbiorow Ekrany[kLiczbaEkranow];
};

/// The screens of one tender, its score and its reasons.
struct EkranyPrzetargu {
    std::string Przetarg;
    std::uint32_t Plik = 0;
    /// Bids of the tender (all of them, with or without an amount).
    std::size_t Oferty = 0;
    /// The winning bidder, where exactly one bid is marked as the winner and it names its bidder.
    std::optional<std::string> Zwyciezca;
    /// Why the tender has no screens (one bid, a bid without an amount, two currencies, an amount not
    /// above 0); empty when it has them.
    std::string BrakEkranow;
    std::optional<double> Wartosci[kLiczbaEkranow];
    /// The winning bid over the estimate; where there is one winner and an estimate above 0.
    std::optional<double> ZwyciezcaDoSzacunku;
    /// Whether the winning bid is the lowest one (a tie with the lowest counts); where there is one winner.
    std::optional<bool> NajnizszaWygrala;
    EkranyPodzbiorow Podzbiory3, Podzbiory4;
    /// The suspicion score, 0 or more (higher: look first); absent without screens.
    std::optional<double> Wynik;
    /// Its reasons in Polish, the largest part first.
    std::vector<std::string> Powody;

    const std::optional<double>& Wartosc(Ekran e) const { return Wartosci[static_cast<int>(e)]; }
};

/// The screens of one set of amounts, sorted ascending, all above 0; n >= 2 (each screen absent below its
/// own minimum).
void LiczEkrany(const double* posortowane, std::size_t n, std::optional<double> (&wynik)[kLiczbaEkranow]);

/// The reference values the score measures against (see the README, "Price screens").
struct ProgiEkranow {
    /// Cover bids clustered: a CV below this is suspicious in itself (the Swiss screens flag tenders with a
    /// CV of a few percent; competitive road-building tenders there have about 8-10 %).
    double ProgCV = 0.05;
    /// The winner apart: an RD above this says the gap between the two lowest bids is wider than the
    /// spread of the losing bids (the threshold of 1 the Swiss screens use).
    double ProgRD = 1.0;
    /// Tenders compared with: those of the same file nearest in time, this many (the whole file when it has
    /// fewer, or no dates).
    std::size_t Sasiedzi = 101;
};

/// The screens, the subsets and the score of every tender, in the order given. `watki`: the threads to
/// share the tenders among; 0 takes one for under 20 000 bids and otherwise the machine's cores (at most
/// 8). The result does not depend on it.
std::vector<EkranyPrzetargu> LiczEkranyPrzetargow(const std::vector<PrzetargCenowy>& przetargi,
                                                  const ProgiEkranow& progi = {}, unsigned watki = 0);

} // namespace zmowy
