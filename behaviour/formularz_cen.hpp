#pragma once
// What the price window and zmowy-cli screen do, free of any widget library: read the bids of one or more
// files, compute every tender's price screens and suspicion score, the rings of firms of a single file
// with firms when asked, and where there are labels of past cases learn from them with cross-validation
// (or apply a saved model); then give the tenders as table rows, the distribution of a screen with a
// tender marked, a screen over time, the learning's ROC curve, the Polish summary, the JSON and the report.

#include "analysis/auc.hpp"
#include "analysis/ekrany_cenowe.hpp"
#include "analysis/pierscienie.hpp"
#include "behaviour/raport.hpp"
#include "import/tabela_przetargow.hpp"
#include "import/wczytywanie.hpp"

#include <optional>
#include <string>
#include <vector>

namespace zmowy {

/// The window's text labels.
enum class NapisCen { Plik, Wczytane, Wynik, Uczenie, Uwagi };
inline constexpr int kLiczbaNapisowCen = 5;

/// The table's columns: the tender, its bids and winner, the screens, the score, the learning's
/// out-of-fold probability (when labelled) and the reasons.
inline constexpr int kLiczbaKolumnCen = 4 + kLiczbaEkranow + 3;
/// The header of each column, and what it means (its tooltip).
const char* NaglowekKolumnyCen(int kolumna);
const char* OpisKolumnyCen(int kolumna);

/// One row of the tenders' table: texts as shown, numbers to sort by (NaN: none, sorted last).
struct WierszCen {
    std::vector<std::string> Teksty;
    std::vector<double> Liczby;
    bool Podejrzany = false; ///< among the tenders to look at first
};

/// A histogram of one screen over the tenders that have it, with one tender's value marked.
struct RozkladEkranu {
    double Od = 0, Do = 0;
    std::vector<int> Liczebnosci;
    std::optional<double> Zaznaczona;
};

/// The learning's result: its AUC with the interval, the ROC curve's points, every tender's out-of-fold
/// probability, and what it learned on.
struct UczenieCen {
    int Foldy = 0;
    std::uint64_t Ziarno = 0;
    WynikAuc Auc;
    std::vector<std::pair<double, double>> Roc; ///< (false-positive rate, true-positive rate), from (0, 0)
    std::vector<std::optional<double>> PPozaFoldem; ///< per tender, in table order
    std::string Kolumna;                            ///< the label column, as the user named it
    std::size_t Przetargi = 0, Dodatnie = 0;        ///< tenders learned on, of them labelled rigged
    std::size_t Cechy = 0;                          ///< features a tender
};

/// What the screens are asked for beyond the files. The window takes the defaults; zmowy-cli screen sets
/// them from its options.
struct UstawieniaCen {
    /// The header of the label column (--label): read beside the other columns and learned on; learning
    /// that cannot be done is then an error. Empty: without it the labels of a `label` column the reader's
    /// columns name are learned on when `UczZPliku`, and a failure is a note.
    std::string Etykieta;
    bool UczZPliku = true;
    int Foldy = 5;
    std::uint64_t Ziarno = 1;
    std::string ZapiszModel; ///< with Etykieta: the model learned on every labelled tender, saved there
    std::string Model;       ///< a saved model applied to every tender with screens (p_model)
    /// The rings of firms of a single file that names its bidders, the screens' score as their hook.
    bool Pierscienie = false;
};

/// A file as the bids table's reader reads it with `opcje` (--format, --columns, …); with `etykieta` (the
/// header of the label column) that column is read as the labels, beside the columns `opcje.Kolumny` names
/// or, without them, those the headers give.
TabelaPrzetargow WczytajDoEkranow(const std::string& sciezka, const OpcjeWczytywania& opcje,
                                  const std::string& etykieta);

/// The learning's result in one Polish sentence: the column, the tenders, the AUC with its interval, the
/// folds and the seed. The window, the summary and the report say it alike.
std::string TekstUczeniaCen(const UczenieCen& u);

/// The control operations the price window's behaviour uses.
class WidokCen {
public:
    virtual ~WidokCen() = default;
    virtual void UstawNapis(NapisCen napis, const std::string& tekst) = 0;
    /// The rows of the tenders' table changed (read them from the behaviour).
    virtual void WierszeZmienione() = 0;
    virtual void PokazKomunikat(const std::string& tekst) = 0;
};

struct StanCen;

class FormularzCen {
public:
    explicit FormularzCen(WidokCen& widok) : widok_(widok) {}

    /// Reads a data file, computes the screens (and, with labels, the learning with `foldy` folds and
    /// `ziarno`), and shows them; a file that cannot be read leaves everything as it was and says why.
    bool Otworz(const std::string& sciezka, const OpcjeWczytywania& opcje = {}, int foldy = 5,
                std::uint64_t ziarno = 1);
    /// The same for several files read together, each tender compared with those of its own file, as
    /// `ustawienia` ask. Anything that fails (a file, the learning asked for, a model) leaves everything as
    /// it was and says why.
    bool Otworz(const std::vector<std::string>& sciezki, const OpcjeWczytywania& opcje,
                const UstawieniaCen& ustawienia);
    /// The same for a table read elsewhere.
    void UstawDane(TabelaPrzetargow tabela, const std::string& nazwa, int foldy = 5,
                   std::uint64_t ziarno = 1);

    bool MaDane() const { return !tabele_.empty(); }
    const std::vector<EkranyPrzetargu>& Ekrany() const { return ekrany_; }
    const std::vector<WierszCen>& Wiersze() const { return wiersze_; }
    const std::optional<UczenieCen>& Uczenie() const { return uczenie_; }
    /// Each tender's time (seconds), where its bids give one.
    const std::vector<std::optional<double>>& Daty() const { return daty_; }
    /// The files' names, as the report and the JSON give them.
    const std::vector<std::string>& Pliki() const { return pliki_; }

    /// The distribution of screen `e` over the tenders, in `przedzialy` bins, tender `zaznaczony`'s value
    /// marked (none: nothing marked).
    RozkladEkranu Rozklad(Ekran e, int przedzialy, std::optional<std::size_t> zaznaczony) const;
    /// (time, value) of screen `e` for every tender that has both, in time order.
    std::vector<std::pair<double, double>> WCzasie(Ekran e) const;

    /// The tenders as the window saves them: {`file`, `tenders`, `learn`, `warnings`}; "" without data.
    std::string Json() const;
    /// The object of zmowy-cli screen --json: `read` (one entry a file), `tenders` (with `label` and `p_cv`
    /// when a label column was named, `p_model` with a model), `learn`, the rings when computed, and
    /// `warnings`; "" without data.
    std::string JsonEkranow() const;
    /// The Polish summary of zmowy-cli screen: the screens with the most suspicious tenders first, the
    /// rings when computed, the learning, the model applied and saved.
    std::string Podsumowanie() const;
    /// The price report, dated `data`; none without data.
    std::optional<TrescRaportu> Raport(const std::string& data) const;

private:
    /// Takes in what was computed (StanCen, in the .cpp) with the settings it was computed under, and shows
    /// it.
    void Przyjmij(StanCen& s, const UstawieniaCen& u);
    void Pokaz(const std::vector<std::string>& uwagi, bool sa_etykiety);

    WidokCen& widok_;
    UstawieniaCen ustawienia_;
    std::vector<TabelaPrzetargow> tabele_;
    std::vector<std::string> pliki_;
    std::vector<EkranyPrzetargu> ekrany_;
    std::vector<std::int8_t> etykiety_;
    std::vector<WierszCen> wiersze_;
    std::vector<std::optional<double>> daty_;
    std::optional<UczenieCen> uczenie_;
    std::vector<std::optional<double>> p_model_;
    std::optional<WynikPierscieni> pierscienie_;
};

/// The ROC curve of scores against labels (1 positive): the points where the threshold passes each
/// distinct score, from (0, 0) to (1, 1); empty without both classes.
std::vector<std::pair<double, double>> KrzywaRoc(const std::vector<double>& wyniki,
                                                 const std::vector<std::uint8_t>& etykiety);

/// The distribution of screen `e` over `ekrany` in `przedzialy` bins from their 1st to their 99th
/// percentile (the values beyond in the end bins), tender `zaznaczony`'s value marked.
RozkladEkranu LiczRozkladEkranu(const std::vector<EkranyPrzetargu>& ekrany, Ekran e, int przedzialy,
                                std::optional<std::size_t> zaznaczony);
/// (time, value) of screen `e` for every tender that has both, in time order.
std::vector<std::pair<double, double>> EkranWCzasie(const std::vector<EkranyPrzetargu>& ekrany,
                                                    const std::vector<std::optional<double>>& daty, Ekran e);

} // namespace zmowy
