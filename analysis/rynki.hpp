#pragma once
// Every market of a file at once: the bids split into markets by the keys the user names (region, the
// first digits of the CPV code, the buyer, the year or quarter, any column), each market analysed on its
// own on a pool of threads, every test's p-values adjusted across markets (Benjamini-Hochberg), and the
// markets ranked by their strongest adjusted signal.

#include "analysis/analiza.hpp"
#include "analysis/rynki_ceny.hpp"
#include "import/tabela_przetargow.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zmowy {

/// One key of the market split.
struct KluczRynku {
    enum class Rodzaj { Region, Cpv, Zamawiajacy, Rok, Kwartal, Kolumna };
    Rodzaj Co = Rodzaj::Region;
    int CyfryCpv = 0;    ///< Rodzaj::Cpv: the first N digits (1..8), 0 the whole code
    std::string Kolumna; ///< Rodzaj::Kolumna: the column's header
};

/// `--market` as the user writes it: keys joined by commas, each `region`, `buyer`, `year`, `quarter`,
/// `cpv` (the whole code), `cpvN` or `cpv:N` (its first N digits, 1..8), or any column's header (a header
/// spelled like one of the words is reached as `column:NAME`). An empty list or key is a BladWczytywania
/// naming what is allowed.
std::vector<KluczRynku> CzytajKluczeRynku(std::string_view tekst);

/// The bids of one market: a table of its own (the tenders whose key it is, with all their bids) and the
/// key's values joined by " / ".
struct RynekPrzetargow {
    std::string Nazwa;
    TabelaPrzetargow Tabela;
};

/// Splits the table by the keys: a tender belongs to the market of its first bid's values (a tender
/// whose bids disagree is counted in a note); tenders without a value of some key go to the market named
/// with "(brak)" in its place. Markets come in order of first appearance; bidders keep their identifiers
/// and names. The table's notes stay with the table, not with each market.
std::vector<RynekPrzetargow> PodzielNaRynki(const TabelaPrzetargow& tabela,
                                            const std::vector<KluczRynku>& klucze,
                                            std::vector<std::string>& uwagi);

/// The smallest market that is tested: fewer bidders or tenders (areas) than these is listed, not tested.
inline constexpr std::int64_t kMinOferentowRynku = 3;
inline constexpr std::int64_t kMinPrzetargowRynku = 3;

/// One test of one market: its p-value and its q-value, adjusted (Benjamini-Hochberg) over every test of
/// every market analysed.
struct SygnalRynku {
    /// "collisions", "competitive", "Z_fixed", "C_score_fixed", and over the pairs (Simes' p-value, the
    /// smallest adjusted pair value) "pairs_low", "pairs_low_fixed", "pairs_high_fixed"; with the rings of
    /// firms "rotation" (Simes' p-value over the groups' rotation tests, PRotacjiRynku)
    std::string Test;
    double p = 1;
    double q = 1;
};

struct WynikRynku {
    std::string Nazwa;
    std::int64_t Oferenci = 0, Przetargi = 0, Oferty = 0;
    /// Too small to be tested (Powod says why); then Analiza is empty.
    bool ZaMaly = false;
    /// The allocation analysis of the market's who-bid-where (areas = its tenders); empty when too small,
    /// without bidders, or stopped before it ran.
    std::optional<WynikAnalizy> Analiza;
    std::optional<TabelaOfert> KtoGdzie;
    std::vector<SygnalRynku> Sygnaly;
    /// The strongest adjusted signal (index into Sygnaly), empty without signals.
    std::optional<std::size_t> Najsilniejszy;
    std::int64_t Pozycja = 0; ///< rank, from 1; the untested come last
    std::string Powod;        ///< the reading in Polish words
    std::uint32_t Ziarno = 0; ///< the market's own seed
    /// The market's price screens and rings (rynki_ceny.hpp); empty when its bids have neither amounts nor
    /// winners, or OpcjeRynkow::CenyIPierscienie is off.
    std::optional<CenyRynku> Ceny;
    /// The market's bids, in the markets given to AnalizujRynki: valid while they live (the rings name
    /// firms and tenders from them). None when they are gone.
    const TabelaPrzetargow* TabelaRynku = nullptr;
};

/// The exact engine's budget of steps for one market's tails: a country's thousands of markets each get
/// about half a second of one core at most; beyond it the market's tails come from its trials (and the
/// weighted estimate), as they do beyond the whole budget of a single analysis.
inline constexpr std::uint64_t kMaksKrokowRynku = 200'000'000;

struct OpcjeRynkow {
    OpcjeRynkow() { Analiza.Limit.MaksKrokow = kMaksKrokowRynku; }
    OpcjeAnalizy Analiza;  ///< as for one market; its seed is the run's, each market's is derived from it
    unsigned Watki = 0;    ///< 0: every core
    double PoziomQ = 0.05; ///< a q below it calls for a closer look
    /// Each market's price screens and rings of firms beside its allocation tests (rynki_ceny.hpp).
    bool CenyIPierscienie = true;
};

/// Markets done and under way, for progress.
struct PostepRynkow {
    std::int64_t Gotowe = 0, Wszystkie = 0;
    std::vector<std::string> Biezace;
};

/// The market's seed: from the run's seed and the market's name alone (not the order of work), so that
/// results are the same whatever the number of threads.
std::uint32_t ZiarnoRynku(std::uint32_t ziarno, std::string_view rynek);

/// Analyses every market on a pool of threads, the largest first. `gotowy` is called (under a lock, one at a
/// time) with each market as it finishes, in the order they finish; `postep` after each. `stop` returning
/// true stops the run after the markets under way: those not started are left out of the result, which keeps
/// the finished ones in the order of `rynki`. Then the signals are adjusted across the markets analysed and
/// the markets ranked.
struct WynikRynkow {
    std::vector<WynikRynku> Rynki; ///< ranked: Pozycja 1 first
    bool Przerwane = false;
    std::int64_t Zaplanowane = 0; ///< markets there were
    std::vector<std::string> Ostrzezenia;
};
WynikRynkow AnalizujRynki(const std::vector<RynekPrzetargow>& rynki, const OpcjeRynkow& opcje,
                          const std::function<void(const WynikRynku&)>& gotowy = {},
                          const std::function<void(const PostepRynkow&)>& postep = {},
                          const std::function<bool()>& stop = {});

/// The Polish name of a test for the reasons: "za mało kolizji (niezależni oferenci)"…
std::string OpisTestu(std::string_view test);

} // namespace zmowy
