#pragma once
// Rings of firms, from the bids with their prices and winners: the pairs that bid together more often
// than chance, who wins when they do and how far the loser's bid lies above the winner's (cover bidding);
// the groups such pairs join, whether the group's wins go round among its members (rotation); and per
// firm a suspicion score that combines them, with its reasons in Polish.

#include "analysis/ekrany_cenowe.hpp"
#include "analysis/pary.hpp"
#include "import/tabela_przetargow.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zmowy {

/// Whether this build finds groups (igraph's community detection is in it).
bool GrupyWBudowie();
/// The note given in place of the groups by a build without them.
inline constexpr const char* kBrakGrup =
    "Grup firm nie wyznaczono: ta wersja programu jest zbudowana bez biblioteki igraph (np. wersja dla "
    "Windows). Pary, wygrane i marginesy ofert osłonowych są policzone; grupy i test rotacji wyznaczy "
    "wersja dla Linuksa.";

struct OpcjePierscieni {
    /// Tenders in the market for the independent null; 0: the table's tenders (as the analysis of who bid
    /// where by tender takes them).
    std::int64_t A = 0;
    /// Pairs whose upper tail within their market, adjusted over all pairs, is below this join the graph
    /// of groups.
    double PoziomQ = 0.05;
    /// A losing bid at most this share above the winning one is close to it: (b - b_win) / b_win in
    /// [0, MalyMargines].
    double MalyMargines = 0.05;
    /// Draws of the rotation test per group (1 .. 10^6) and the seed of its generator and of the
    /// community detection.
    std::int64_t Permutacje = 999;
    std::uint32_t Ziarno = 5489;
    /// The analysis's pairs of the same table (bidders in table order) with their fixed-margins tails, to be
    /// shown beside the others. Optional.
    const std::vector<Para>* ParyStale = nullptr;
    /// Per tender a screen's p-like rank in [0, 1] (the share of tenders at least as suspicious; small is
    /// suspicious), NaN where there is none; empty: no screens. Optional.
    std::span<const double> EkranyPrzetargow;
};

/// The screens' hook from a suspicion score per tender (higher is more suspicious, NaN none, as the price
/// screens give it): each tender's share of the scored tenders that score at least as high, NaN kept.
std::vector<double> RangiPodejrzen(std::span<const double> wyniki);
/// The same of the price screens' scores of `ekrany`, a tender without a score NaN.
std::vector<double> RangiPodejrzen(const std::vector<EkranyPrzetargu>& ekrany);

/// A margin's median and spread (its quartiles) over N values; NaN when N = 0.
struct Margines {
    std::uint32_t N = 0;
    double Mediana = std::numeric_limits<double>::quiet_NaN();
    double Q1 = std::numeric_limits<double>::quiet_NaN();
    double Q3 = std::numeric_limits<double>::quiet_NaN();
};
/// The median and quartiles (linear interpolation between order statistics) of the values; reorders them.
Margines LiczMargines(std::vector<double>& wartosci);

/// A pair of bidders that bid together at least once, a < b in table order.
struct ParaPierscienia {
    std::uint32_t a = 0, b = 0;
    std::uint32_t Wspolne = 0;                ///< tenders both bid in
    std::uint32_t WygraneA = 0, WygraneB = 0; ///< of those, won by a, by b
    double PGorny = 1, QGorny = 1;            ///< the exact upper tail under independent bidding, adjusted
    /// The fixed-margins upper tail and its adjustment, NaN when not given.
    double PGornyStaly = std::numeric_limits<double>::quiet_NaN();
    double QGornyStaly = std::numeric_limits<double>::quiet_NaN();
    /// The pair's market: the smaller of its two firms' markets (FirmaPierscienia::Rynek), which holds
    /// both firms' tenders; the upper tail of the same hypergeometric law over it, and its adjustment over
    /// all pairs. This is the tail that joins groups and scores firms.
    std::uint32_t Rynek = 0;
    double PRynku = 1, QRynku = 1;
};

/// The cover margin of a pair: in the tenders both bid in and one of them won, the other's margin above
/// the winning bid, beside the margins of the other losing bidders of the same tenders.
struct OslonaPary {
    Margines Pary, Innych;
};

/// The rotation test of one group's tenders.
struct TestRotacji {
    std::uint32_t Przetargi = 0; ///< tenders with at least two members bidding and a member winning
    /// The evenness statistic (sum over members of (w - e)^2 / e, e the wins expected with the winner drawn
    /// among the tender's member bidders) and the repeats (consecutive such tenders in time won by the
    /// same member), observed.
    double Rownomiernosc = 0;
    std::uint32_t Powtorzenia = 0;
    /// Permutation p-values: wins more even than chance, fewer repeats than chance, and the two combined
    /// by their smaller p calibrated over the same draws; NaN for a group with fewer than 2 such tenders.
    double PRownomiernosci = std::numeric_limits<double>::quiet_NaN();
    double PRegularnosci = std::numeric_limits<double>::quiet_NaN();
    double PRotacji = std::numeric_limits<double>::quiet_NaN();
    std::int64_t Losowania = 0;
};

/// The rotation test on its own. `bidders[t]`: the members (0 .. czlonkowie - 1) bidding in tender t,
/// tenders in order of time; `zwyciezcy[t]`: the member who won it. Each draw gives every tender a winner
/// drawn uniformly among its member bidders, keeping the tenders, their bidders and their order; the
/// p-values are (b + 1) / (N + 1) with b the draws at most as even, with at most as many repeats, and
/// with a smaller combined p. Tenders with fewer than two member bidders are left out.
TestRotacji TestujRotacje(const std::vector<std::vector<std::uint32_t>>& oferenci,
                          const std::vector<std::uint32_t>& zwyciezcy, std::uint32_t czlonkowie,
                          std::int64_t N, std::uint64_t ziarno);

/// A group of firms: a community of the graph of pairs meeting too often.
struct GrupaPierscienia {
    std::uint32_t Id = 0;                  ///< from 1, larger groups first
    std::vector<std::uint32_t> Czlonkowie; ///< bidders, ascending
    /// Tenders with at least two members bidding, in order of time (then of the table).
    std::vector<std::uint32_t> Przetargi;
    std::vector<std::uint32_t> Wygrane; ///< per member (as in Czlonkowie), its wins in those tenders
    std::uint32_t WygraneCzlonkow = 0;  ///< those tenders won by a member
    TestRotacji Rotacja;
    /// The margins of the members' losing bids above a member's winning one, beside those of the other
    /// losing bidders of the same tenders.
    Margines Oslona, OslonaInnych;
};

/// One firm (bidder).
struct FirmaPierscienia {
    std::uint32_t Przetargi = 0; ///< tenders it bid in
    std::uint32_t Wygrane = 0;   ///< tenders it won
    /// Its market: the tenders it or any firm it met bid in. Independent bidding over the whole table
    /// takes firms of one region, trade or buyer for a ring; within the market they are not.
    std::uint32_t Rynek = 0;
    double CzestoscWygranych = 0;
    std::optional<std::uint32_t> Grupa; ///< its group's id
    /// Its losing bids with a margin (the tender has one winner and both amounts), and those within
    /// MalyMargines above the winner.
    std::uint32_t Przegrane = 0, Bliskie = 0;
    double UdzialBliskich = std::numeric_limits<double>::quiet_NaN();
    /// Close losing bids expected of this firm: the mean, over its losing bids, of the share of close
    /// losing bids in the market's tenders with as many priced bids; NaN without a losing bid.
    double OczekiwanyUdzialBliskich = std::numeric_limits<double>::quiet_NaN();
    /// The score's parts, each a tail probability of the firm's own evidence under its own null, NaN where
    /// the part is left out (it could not reach 0.05 for this firm, whatever the firm did): the smallest
    /// upper pair tail within the pair's market times the partners that could have reached so small a
    /// tail (at most 1); the Poisson-binomial tail of its close losing bids, each at the share of close
    /// losing bids in tenders with as many priced bids; its group's rotation; with screens, Fisher's
    /// combination of its tenders' screen ranks.
    double PPary = std::numeric_limits<double>::quiet_NaN();
    double POslony = std::numeric_limits<double>::quiet_NaN();
    double PRotacji = std::numeric_limits<double>::quiet_NaN();
    double PEkranow = std::numeric_limits<double>::quiet_NaN();
    std::uint32_t PartnerzyTestowalni = 0; ///< the partners the pair part is corrected for
    std::uint32_t Czesci = 0;              ///< the parts combined
    /// -log10 of Stouffer's combination of the parts' mid-p values (treated as independent: a ranking, not
    /// a test); -log10 0.5 for a firm with no part.
    double Wynik = 0;
    std::vector<std::string> Powody; ///< the parts below 0.05, in Polish words
};

struct WynikPierscieni {
    std::int64_t A = 0;
    std::uint64_t WszystkiePary = 0; ///< F (F - 1) / 2, the pairs the adjustment runs over
    /// Pairs that bid together at least once, by upper tail within their market, then a, b.
    std::vector<ParaPierscienia> Pary;
    bool Staly = false; ///< the fixed-margins tails were given
    bool Grupy = false; ///< groups were looked for (the build has them)
    double PoziomQ = 0.05, MalyMargines = 0.05;
    std::vector<GrupaPierscienia> GrupyFirm;
    std::vector<FirmaPierscienia> Firmy; ///< per bidder, in table order
    /// The market's share of losing bids within MalyMargines above the winner; NaN without any margin.
    double UdzialBliskichRynku = std::numeric_limits<double>::quiet_NaN();
    bool Ekrany = false;
    std::vector<std::string> Ostrzezenia;

    /// The pair (a, b) in Pary, either order; none when they never bid together.
    const ParaPierscienia* Znajdz(std::uint32_t a, std::uint32_t b) const;
    /// The cover margin of a pair of Pary (by its place), computed from the bids.
    OslonaPary Oslona(std::size_t para) const;

    // The bids as the margins need them: per tender its bidders' lowest amounts and the winner.
    struct Udzial {
        std::uint32_t Oferent;
        double Kwota;
    };
    std::vector<std::uint32_t> PoczatekUdzialow; ///< per tender, offsets into Udzialy (one more)
    std::vector<Udzial> Udzialy;                 ///< per tender its distinct bidders, ascending
    std::vector<std::uint32_t> Zwyciezca;        ///< per tender the winning bidder, kBrak none or several
    std::vector<std::uint32_t> PoczatekWspolnych, Wspolne; ///< per pair of Pary its shared tenders
    std::vector<std::uint32_t> PoKluczu; ///< the places in Pary of the pairs in (a, b) order
};

/// The rings in Polish for the command line: the groups (members, tenders, rotation, cover margin) and the
/// `ile` firms with the highest scores with their reasons; the note when the build has no groups.
std::string TekstPierscieni(const TabelaPrzetargow& tabela, const WynikPierscieni& w, std::size_t ile = 10);

/// Pairs, groups and firms of a bids table. Bids of a consortium's further members count where bidders
/// bid, not in prices or wins; a bidder's several bids in one tender count once, at the lowest amount.
/// A tender's winner is the bidder of its only winning bid.
WynikPierscieni AnalizujPierscienie(const TabelaPrzetargow& tabela, const OpcjePierscieni& opcje = {});

} // namespace zmowy
