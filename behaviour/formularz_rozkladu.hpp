#pragma once
// What the distribution window does, free of any widget library: its market, the exact moments, the whole
// distributions when they are within the budget, the last batch's frequencies beside them and the
// lower-tail test, written through a small view interface that the Qt window (and the command line)
// implement.

#include "model/losowanie_wazone.hpp"
#include "model/rozklad.hpp"
#include "model/rynek.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zmowy {

/// The window's value labels, named as its controls are.
enum class NapisRozkladu {
    Parametry,
    SredniaKolizji,
    WariancjaKolizji,
    SredniaObszarow,
    WariancjaObszarow,
    OpisPartii,
    POgonaKolizji,
    POgonaObszarow,
    TekstTestu,
    /// Empty while the window's market is the main window's confirmed data; otherwise says that it is not.
    Nieaktualne
};
/// The window's two edit boxes: the observed t and c.
enum class PoleRozkladu { PoleKolizji, PoleObszarow };

/// The control operations the distribution window's handlers use.
class WidokRozkladu {
public:
    virtual ~WidokRozkladu() = default;
    /// An edit box's text exactly as typed.
    virtual std::string Tekst(PoleRozkladu pole) const = 0;
    virtual void UstawNapis(NapisRozkladu napis, const std::string& tekst) = 0;
    /// The distributions, the frequencies or the refusal changed: the charts are to be drawn again from
    /// FormularzRozkladu::Wykres and FormularzRozkladu::Odmowa.
    virtual void WykresyZmienione() = 0;
};

/// The last batch as the distribution window reads it: its market, its trial count and its tallies
/// (entry i: trials with i collisions, or with i competitive areas). The tallies are only read while the
/// window takes them in.
struct PartiaRozkladu {
    Rynek rynek;
    std::int64_t N = 0;
    const std::vector<std::int32_t>* Kolizje = nullptr;
    const std::vector<std::int32_t>* ObszaryKonkurencyjne = nullptr;
};

/// What one chart draws: the exact probabilities of counts od .. doo (inclusive) and, when a batch of
/// this market ran, its relative frequencies of the same counts (otherwise empty).
struct WykresRozkladu {
    const std::vector<long double>* Dokladny = nullptr;
    const std::vector<double>* Czestosci = nullptr;
    std::size_t od = 0;
    std::size_t doo = 0;
    /// Counts outside od .. doo were left out.
    bool przyciety = false;
    /// The observed count of the last test (t or c), to be marked on the chart; empty without a test.
    /// od .. doo hold it when the distribution can take it.
    std::optional<std::int64_t> obserwacja;
};

/// How the test estimates a tail the exact programme cannot reach within the budget: N weighted draws
/// from a fixed seed, so that the window and the command line give the same estimate for the same input
/// (and a second "Oblicz" the same as the first).
struct UstawieniaSzacunku {
    std::int64_t Losowania = 100'000; ///< N, 1 .. 2^31 - 1
    std::uint32_t Ziarno = 5489;      ///< the generator's seed, the analysis's default as well
};

/// The test as last computed: the observations read and the two tail probabilities, each exact or,
/// beyond the budget, estimated.
struct ObliczonyTest {
    std::int64_t t = 0;
    std::int64_t c = 0;
    /// The exact tails; empty where the exact programme is beyond the budget.
    std::optional<long double> PKolizji;
    std::optional<long double> PObszarow;
    /// The weighted estimate of each tail that has no exact value, and only of those.
    std::optional<SzacunekWazony> SzacunekKolizji;
    std::optional<SzacunekWazony> SzacunekObszarow;
    /// The budget's refusal of each tail that has no exact value, one a line; empty when both are exact.
    std::string Odmowa;
    /// The draws asked for and the seed, as the estimates (if any) used them.
    UstawieniaSzacunku Szacunek;
    bool Dokladny() const { return PKolizji && PObszarow; }
};

/// Told of the weighted draws done out of all the test needs (both tails' draws when both are
/// estimated); returning false stops them. Called only when a tail is estimated, first with 0 done.
using PostepSzacunku = std::function<bool(std::int64_t wykonane, std::int64_t wszystkie)>;

/// The test for a market the window took in: each tail exactly within `limit` (its progress and stop
/// through limit.Postep), and a tail the budget refuses estimated from weighted draws (UstawieniaSzacunku)
/// instead. A stop, of either part, is ObliczeniePrzerwane and leaves no result. It reads nothing of a
/// window, so a window may run it on another thread.
ObliczonyTest LiczTestPodzialu(const Rynek& rynek, std::int64_t t, std::int64_t c, const LimitRozkladu& limit,
                               const UstawieniaSzacunku& szacunek, const PostepSzacunku& postep = {});

/// One of the two distributions of a trial.
enum class KtoryRozklad { Kolizje, ObszaryKonkurencyjne };

/// The whole distributions of one market within a budget, each on its own: one beyond the budget leaves
/// the other (its vector in `rozklad` stays empty, its refusal is kept).
struct RozkladyRynku {
    Rynek rynek;
    RozkladDokladny rozklad;
    /// The first refusal, the competitive areas' before the collisions', or empty when both are there.
    std::string odmowa;
    /// The model's Polish refusal of each distribution, or empty.
    std::string odmowa_kolizji;
    std::string odmowa_obszarow;
};

/// Computes RozkladyRynku. It reads nothing of a window, so a window may run it on another thread while
/// it stays responsive (the budget's refusal itself can take seconds to reach).
RozkladyRynku LiczRozkladyRynku(const Rynek& rynek, const LimitRozkladu& limit);

/// The window's behaviour: the handlers and what they keep.
class FormularzRozkladu {
public:
    /// `limit` bounds both the whole distributions and the exact test; `szacunek` sets the estimate of a
    /// tail beyond it.
    explicit FormularzRozkladu(WidokRozkladu& widok, LimitRozkladu limit = {},
                               UstawieniaSzacunku szacunek = {});

    /// Takes in the main window's stored A, F and k, the market of F bidders with k offers each: refuses
    /// (BladDanych) what no exact computation can take, A < 1, F < 0 or k outside 0 .. A (also when F = 0,
    /// as the window's data still hold a k), leaving everything as it was; otherwise shows the market and
    /// its exact moments, drops the whole distributions and the batch's frequencies and clears the test's
    /// results (the typed observations stay).
    void UstawRynek(std::int64_t A, std::int64_t F, std::int64_t k);
    /// The whole distributions of the market within the budget; beyond it the refusal is kept and shown
    /// in their place, and the test still answers.
    void LiczRozklady();
    /// The distributions are being computed elsewhere (LiczRozkladyRynku): a note stands in their place
    /// until UstawRozklady; the test answers meanwhile.
    void RozpocznijLiczenie();
    /// Takes in distributions computed elsewhere, unless they are of another market than the current one
    /// (data changed meanwhile); returns whether it took them. The batch's frequencies are dropped: give
    /// them again with UstawPartie.
    bool UstawRozklady(RozkladyRynku wynik);
    /// True between RozpocznijLiczenie and the distributions of the current market.
    bool Liczone() const { return liczone_; }
    const LimitRozkladu& Limit() const { return limit_; }
    const UstawieniaSzacunku& Szacunek() const { return szacunek_; }
    /// The relative frequencies of the last batch beside the exact values, when the batch ran with this
    /// market and at least one trial and the distributions are there; otherwise the window says there is
    /// no batch.
    void UstawPartie(const std::optional<PartiaRozkladu>& partia);
    /// "Oblicz": reads t and c and shows P(collisions <= t), P(competitive areas <= c) and what they mean,
    /// from the test's own pruned programme; a tail beyond the budget is shown as the weighted estimate,
    /// marked "≈", with the budget's refusal in the test's text. A refused text (or an estimate the
    /// model refuses) clears the results and raises. `postep` is told of the weighted draws, if any.
    void Oblicz(const PostepSzacunku& postep = {});
    /// "Oblicz" in three parts, for a window that computes the test on another thread: reads t and c
    /// (a refused text clears the results and raises), then LiczTestPodzialu(Rynek_(), t, c, Limit(),
    /// Szacunek()) runs elsewhere, and its result is shown (PokazTest) or its refusal or stop clears the
    /// results (OdrzucTest).
    std::pair<std::int64_t, std::int64_t> CzytajObserwacje();
    void PokazTest(const ObliczonyTest& wynik);
    void OdrzucTest();

    const Rynek& Rynek_() const { return rynek_; }
    /// k as given, which the market forgets when there is no bidder.
    std::int64_t OfertNaFirme() const { return k_; }
    /// Empty until the distributions are taken in (LiczRozklady, UstawRozklady), and when refused.
    const RozkladDokladny& Rozklad() const { return rozklad_; }
    /// Why the whole distributions are not both there (the first refusal), or empty.
    const std::string& Odmowa() const { return odmowa_; }
    /// Why one distribution is not there, or empty.
    const std::string& Odmowa(KtoryRozklad ktory) const;
    /// What stands in place of the charts when there are no distributions: the refusal, or the note that
    /// they are being computed.
    std::string ZamiastWykresow() const;
    /// What stands in place of one chart when its distribution is not there; empty when it is.
    std::string ZamiastWykresu(KtoryRozklad ktory) const;
    /// The main window's stored A, F and k, after each confirmation: when they are not the window's market
    /// the window says so (NapisRozkladu::Nieaktualne), naming both, until the market is theirs again.
    void PorownajZDanymi(std::int64_t A, std::int64_t F, std::int64_t k);
    /// True while the window's market is not the main window's data last given to PorownajZDanymi.
    bool Nieaktualny() const { return nieaktualny_; }
    /// The exact moments of the market.
    long double SredniaKolizji() const { return srednia_kolizji_; }
    long double WariancjaKolizji() const { return wariancja_kolizji_; }
    long double SredniaObszarow() const { return srednia_obszarow_; }
    long double WariancjaObszarow() const { return wariancja_obszarow_; }
    /// The trials whose frequencies are shown, 0 when none are.
    std::int64_t ProbyPartii() const { return proby_partii_; }
    /// The last test's result, until the market changes or an input is refused.
    const std::optional<ObliczonyTest>& WynikTestu() const { return wynik_; }
    /// What the chart of one distribution draws; nothing (Dokladny null) without the distributions.
    WykresRozkladu Wykres(KtoryRozklad ktory) const;

private:
    void WyczyscWynikTestu();
    void WyczyscRozklady();
    void PokazOpisPartii();

    WidokRozkladu& widok_;
    LimitRozkladu limit_;
    UstawieniaSzacunku szacunek_;
    Rynek rynek_;
    std::int64_t k_ = 0;
    long double srednia_kolizji_ = 0.0L;
    long double wariancja_kolizji_ = 0.0L;
    long double srednia_obszarow_ = 0.0L;
    long double wariancja_obszarow_ = 0.0L;
    RozkladDokladny rozklad_;
    std::string odmowa_;
    std::string odmowa_kolizji_;
    std::string odmowa_obszarow_;
    bool nieaktualny_ = false;
    bool liczone_ = false;
    std::int64_t proby_partii_ = 0;
    /// Relative frequencies of the last batch, as long as the exact distributions, or empty.
    std::vector<double> czestosci_kolizji_;
    std::vector<double> czestosci_obszarow_;
    std::optional<ObliczonyTest> wynik_;
};

/// A count whose exact probability is below this fraction of the largest one is not drawn (unless the batch
/// met it): it would not show, and it keeps a long thin tail from squeezing the chart.
inline constexpr long double kProgWidocznosci = 1e-9L;

} // namespace zmowy
