#pragma once
// A market's own price screens and rings of firms, beside its allocation tests: what zmowy-cli screen gives
// for one file, computed on the market's bids alone, and the rings' rotation test as one more signal
// ranked with the others.

#include "analysis/ekrany_cenowe.hpp"
#include "analysis/pierscienie.hpp"
#include "import/tabela_przetargow.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zmowy {

struct OpcjeRynkow;

/// The most permutations of a market's rotation test per group.
inline constexpr std::int64_t kMaksPermutacjiRynku = 9'999;
struct RynekPrzetargow;
struct WynikRynku;

/// The price screens and the rings of one market.
struct CenyRynku {
    /// Per tender of the market, in its table's order; empty when no bid of the market has an amount.
    std::vector<EkranyPrzetargu> Ekrany;
    /// The rings of the market's firms, the screens' ranks as their hook; only for a market that was tested
    /// (CzyTestowany) whose bids have amounts or winners.
    std::optional<WynikPierscieni> Pierscienie;
};

/// The screens (where the table has amounts, on one thread: the pool of markets keeps the cores busy) and,
/// with `pierscienie` and bids with bidders and amounts or winners, the rings seeded with `ziarno` (the
/// market's own seed, so that the result does not depend on the order of work), their rotation test with
/// `permutacje` draws a group (1 .. 10^6).
CenyRynku LiczCenyRynku(const TabelaPrzetargow& tabela, std::uint32_t ziarno, bool pierscienie,
                        std::int64_t permutacje = 999);

/// Simes' p-value of "some group's wins go round as in a rotation" over the groups with a rotation test:
/// min over i of G p_(i) / i. None without such a group.
std::optional<double> PRotacjiRynku(const WynikPierscieni& w);

/// Adds the market's prices and rings to its result (OpcjeRynkow::CenyIPierscienie), and with a rotation
/// test the signal "rotation" to its signals (before they are adjusted across markets). The rotation test
/// draws as many permutations as the market's trials, at most kMaksPermutacjiRynku, so that its smallest
/// p-value 1 / (N + 1) can stand out among thousands of markets' tests while a market of many groups stays
/// within a second. Keeps a pointer to the market's bids in WynikRynku::TabelaRynku.
void DodajCenyRynku(WynikRynku& wynik, const RynekPrzetargow& rynek, const OpcjeRynkow& opcje);

/// `prices` ({`tenders`: as screen --json writes them} or null without amounts) and `rings` ({`rings`,
/// `groups`, `firms`, `pairs`} as screen --json adds them, or null) into one market's object;
/// `findings`: TekstCenRynku. `tabela`: the market's bids (the rings name firms and tenders from it); without
/// it the rings are null.
void DodajJsonCenRynku(nlohmann::json& obiekt, const TabelaPrzetargow* tabela, const CenyRynku* ceny);

/// A market's price and rings findings in a few Polish sentences (for the window, the report and the
/// JSON's `findings`): the tenders with screens and with reasons to look, the most suspicious tender; the
/// pairs meeting too often within their market, the groups and the strongest rotation. Empty without
/// either.
std::vector<std::string> TekstCenRynku(const TabelaPrzetargow* tabela, const CenyRynku& ceny);

} // namespace zmowy
