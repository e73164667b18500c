#pragma once
// The "Firmy i grupy" view's behaviour, free of Qt: the groups drawn as a graph (firms as nodes placed
// group by group, strong pairs as edges, one colour per group), the tables of groups and firms, and the
// tenders of a chosen group with who won and the bids, all as texts for the controls.

#include "analysis/ekrany_cenowe.hpp"
#include "analysis/pierscienie.hpp"
#include "import/tabela_przetargow.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace zmowy {

/// A node of the graph: a firm, at (x, y) in [0, 1]^2, its group's index (from 0) for the colour.
struct WezelFirmy {
    std::uint32_t Oferent = 0;
    double X = 0, Y = 0;
    std::uint32_t Grupa = 0;
    std::string Nazwa; ///< shown on hover
    std::string Opis;  ///< the tooltip: name, group, tenders, wins, score
};
struct KrawedzFirm {
    std::uint32_t A = 0, B = 0; ///< indices into the nodes
    std::uint32_t Wspolne = 0;
};

/// The rings of one file as `zmowy-cli screen` gives them: with amounts, the price screens' suspicion
/// score of each tender (its rank, RangiPodejrzen) as the firms' screens part.
WynikPierscieni PierscienieZEkranami(const TabelaPrzetargow& tabela);
/// The same from the file's screens already computed (LiczEkranyPrzetargow of its priced tenders).
WynikPierscieni PierscienieZEkranami(const TabelaPrzetargow& tabela,
                                     const std::vector<EkranyPrzetargu>& ekrany);

/// Pairs listed in the view's pairs table at most.
inline constexpr std::size_t kParWWidoku = 500;

class ZachowanieWidokuFirm {
public:
    /// The rings of `tabela`; both must outlive this object.
    ZachowanieWidokuFirm(const TabelaPrzetargow& tabela, const WynikPierscieni& wynik);

    /// The groups' members as nodes: each group on its own circle, the groups' circles in a grid; the
    /// strong pairs (q within the market below the level) among them as edges.
    const std::vector<WezelFirmy>& Wezly() const { return wezly_; }
    const std::vector<KrawedzFirm>& Krawedzie() const { return krawedzie_; }

    /// The column headers and the rows (texts) of the groups' table, one row a group.
    static std::vector<std::string> NaglowkiGrup();
    std::vector<std::vector<std::string>> WierszeGrup() const;
    /// The firms' table, highest score first, one row a firm with at least one tender.
    static std::vector<std::string> NaglowkiFirm();
    std::vector<std::vector<std::string>> WierszeFirm() const;
    /// The pairs' table: the kParWWidoku pairs that met with the smallest tail within their market, each with
    /// both tails of its shared tenders over all tenders (too few: allocation; too many: a ring), the tail
    /// within its market and its adjustment, the fixed-margins tail when it ran, the wins and the cover
    /// margin.
    std::vector<std::string> NaglowkiPar() const;
    std::vector<std::vector<std::string>> WierszePar() const;
    /// The tenders of group `grupa` (its index in the groups' rows): tender, date order, winner, the bids
    /// ("firma: kwota", the members marked with *).
    static std::vector<std::string> NaglowkiPrzetargow();
    std::vector<std::vector<std::string>> WierszePrzetargow(std::size_t grupa) const;
    /// The note above the graph: what it shows, or why there are no groups.
    std::string Opis() const;

private:
    const TabelaPrzetargow& tabela_;
    const WynikPierscieni& wynik_;
    std::vector<WezelFirmy> wezly_;
    std::vector<KrawedzFirm> krawedzie_;
};

} // namespace zmowy
