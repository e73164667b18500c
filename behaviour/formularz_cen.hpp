#pragma once
// What the price window does, free of any widget library: read a file's bids, compute every tender's
// price screens and suspicion score and, where the file has labels of past cases, learn from them with
// cross-validation; then give the tenders as table rows, the distribution of a screen with a tender
// marked, a screen over time, and the learning's ROC curve.

#include "analysis/auc.hpp"
#include "analysis/ekrany_cenowe.hpp"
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

/// The learning's result, for the window: its AUC with the interval, and the ROC curve's points.
struct UczenieCen {
    int Foldy = 0;
    std::uint64_t Ziarno = 0;
    WynikAuc Auc;
    std::vector<std::pair<double, double>> Roc; ///< (false-positive rate, true-positive rate), from (0, 0)
    std::vector<std::optional<double>> PPozaFoldem; ///< per tender, in table order
};

/// The control operations the price window's behaviour uses.
class WidokCen {
public:
    virtual ~WidokCen() = default;
    virtual void UstawNapis(NapisCen napis, const std::string& tekst) = 0;
    /// The rows of the tenders' table changed (read them from the behaviour).
    virtual void WierszeZmienione() = 0;
    virtual void PokazKomunikat(const std::string& tekst) = 0;
};

class FormularzCen {
public:
    explicit FormularzCen(WidokCen& widok) : widok_(widok) {}

    /// Reads a data file, computes the screens (and, with labels, the learning with `foldy` folds and
    /// `ziarno`), and shows them; a file that cannot be read leaves everything as it was and says why.
    bool Otworz(const std::string& sciezka, const OpcjeWczytywania& opcje = {}, int foldy = 5,
                std::uint64_t ziarno = 1);
    /// The same for a table read elsewhere.
    void UstawDane(TabelaPrzetargow tabela, const std::string& nazwa, int foldy = 5,
                   std::uint64_t ziarno = 1);

    bool MaDane() const { return tabela_.has_value(); }
    const std::vector<EkranyPrzetargu>& Ekrany() const { return ekrany_; }
    const std::vector<WierszCen>& Wiersze() const { return wiersze_; }
    const std::optional<UczenieCen>& Uczenie() const { return uczenie_; }
    /// Each tender's time (seconds), where its bids give one.
    const std::vector<std::optional<double>>& Daty() const { return daty_; }

    /// The distribution of screen `e` over the tenders, in `przedzialy` bins, tender `zaznaczony`'s value
    /// marked (none: nothing marked).
    RozkladEkranu Rozklad(Ekran e, int przedzialy, std::optional<std::size_t> zaznaczony) const;
    /// (time, value) of screen `e` for every tender that has both, in time order.
    std::vector<std::pair<double, double>> WCzasie(Ekran e) const;

    /// The tenders as JSON ({`read`…} as screen --json writes `tenders`); "" without data.
    std::string Json() const;

private:
    WidokCen& widok_;
    std::optional<TabelaPrzetargow> tabela_;
    std::string plik_;
    std::vector<EkranyPrzetargu> ekrany_;
    std::vector<WierszCen> wiersze_;
    std::vector<std::optional<double>> daty_;
    std::optional<UczenieCen> uczenie_;
};

/// The ROC curve of scores against labels (1 positive): the points where the threshold passes each
/// distinct score, from (0, 0) to (1, 1); empty without both classes.
std::vector<std::pair<double, double>> KrzywaRoc(const std::vector<double>& wyniki,
                                                 const std::vector<std::uint8_t>& etykiety);

} // namespace zmowy
