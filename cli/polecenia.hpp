#pragma once
// The command line's commands: each runs the window's core as a fresh window would and prints what the
// window would show.

#include "analysis/pierscienie.hpp"
#include "import/wczytywanie.hpp"

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace zmowy {
class FormularzAnalizy;
class FormularzRynkow;
struct OpcjeWczytywania;
} // namespace zmowy

namespace zmowy::cli {

struct Wyjscie {
    std::ostream& out;
    std::ostream& err;
    bool json = false;
    /// Set (to the signal's number) when the user asks to stop: a batch looks at it between its pieces,
    /// stops, and the command prints what was done, marked as stopped. None: nothing can stop it.
    const std::atomic<int>* stop = nullptr;
};

/// A fresh window whose data A, F, k are confirmed.
void PolecenieExact(const Wyjscie& w, const std::string& A, const std::string& F, const std::string& k);

/// A fresh window in which A, F, k were confirmed and then OK pressed with N. A batch stopped part way
/// prints the trials that ran, with a first line (JSON: "stopped" and "trials_requested") saying so.
/// The seed as typed (read as the analysis window reads its seed box); none: the millisecond tick count.
void PolecenieSimulate(const Wyjscie& w, const std::string& A, const std::string& F, const std::string& k,
                       const std::string& N, const std::optional<std::string>& ziarno, bool postep);

/// A fresh window with A, F, k stored, then its distribution window: both exact distributions of one
/// trial, their means and variances; the refusal when they are beyond the budget.
void PolecenieDistribution(const Wyjscie& w, const std::string& A, const std::string& F,
                           const std::string& k);

/// The distribution window's test for the stored A, F, k with t and c typed: P(collisions <= t) and
/// P(competitive areas <= c) under independent bidding, whether or not the whole distributions fit the
/// budget; a tail beyond the exact budget is estimated from weighted draws, `losowania` and `ziarno` as
/// typed (none: the window's 100000 draws and seed 5489). JSON: `exact`, `p_collisions` and
/// `p_competitive` (null when estimated), `is` (null when both are exact), `refusal` and `text`. With
/// `postep`, the share of the weighted draws done is shown on stderr while they run.
void PolecenieTest(const Wyjscie& w, const std::string& A, const std::string& F, const std::string& k,
                   const std::string& t, const std::string& c, const std::optional<std::string>& losowania,
                   const std::optional<std::string>& ziarno, bool postep);

/// The analysis of a data file, as the analysis window runs it: the reader's options (CzytajOpcjeCzytnika),
/// A, N, the seed, the burn-in and the thinning as
/// typed into the window's boxes (none: the areas seen, the tick count and the chain's defaults; a value
/// given must be a number, "" included, where the window takes an empty box for the default), `modele` as
/// --null spells it ("independent", "fixed" or "both"). Prints the window's summary, or with `json` the
/// object the window saves; with `raport` also the window's case report as PDF to that path. A file that
/// cannot be read, a refused value or a report that cannot be written is an exception with the window's
/// message; with `json` a file that cannot be read also prints an object on stdout: `error` (the message),
/// `read` (what was read, null when nothing could be) and `warnings` (the reader's notes).
struct OpcjeAnalyze {
    std::string plik;
    OpcjeWczytywania wczytywanie;
    std::optional<std::string> A, ziarno, rozgrzewka, przerzedzenie;
    std::string N = "100000", modele = "both";
    std::string raport;
    /// N not given: the window's empty box, the sequential rule up to N = 100000 (analyze only).
    bool domyslne_proby = false;
};
void PolecenieAnalyze(const Wyjscie& w, const OpcjeAnalyze& o, bool postep);

/// analyze --market: the file's bids split into markets by `klucze` (as --market spells them), every market
/// analysed on `watki` threads (none: every core) with the trials, seed and null models of `o`, ranked.
/// Prints the markets window's summary, or with `json` one object, or with `linie` one JSON line per
/// market as it finishes and then a summary line. A signal stops it after the markets under way.
struct OpcjeRynkowCli {
    std::string klucze;
    std::optional<std::string> watki;
    bool linie = false;
};
void PolecenieRynki(const Wyjscie& w, const OpcjeAnalyze& o, const OpcjeWczytywania& wczytywanie,
                    const OpcjeRynkowCli& r, bool postep);

struct OpcjeScreen;
/// screen --market: the same run on the one file of `e` with its reader's options, `a`'s trials and null
/// models, and screen's --seed as the run's seed (none: 1, screen's default); every market with its price
/// screens and rings. More than one file is refused: markets are a split of one file's bids.
void PolecenieScreenRynkow(const Wyjscie& w, const OpcjeScreen& e, const OpcjeAnalyze& a,
                           const OpcjeRynkowCli& r, bool postep);

/// Whether this build writes PDF reports (it has Qt).
bool RaportDostepny();
/// The refusal of --report by a build without Qt.
inline constexpr const char* kBrakRaportu =
    "Ta wersja zmowy-cli nie zapisuje raportów PDF: zbudowano ją bez Qt (np. wersja dla Windows bez okna). "
    "Raport zapisze wersja z oknem programu, z menu Analiza danych przetargowych albo poleceniem "
    "zmowy-cli analyze … --report.";
/// Writes the case report of the analysis window's last result (cli/raport.cpp, only where Qt is), with
/// the rings of firms' section at its end when they are given; a failure is an exception with the
/// window's message.
void ZapiszRaportAnalizy(const FormularzAnalizy& formularz, const std::string& sciezka,
                         const TabelaPrzetargow* tabela = nullptr,
                         const WynikPierscieni* pierscienie = nullptr);
/// The same for the markets window's last ranking (analyze --market --report).
void ZapiszRaportRynkow(const FormularzRynkow& formularz, const std::string& sciezka);

} // namespace zmowy::cli
