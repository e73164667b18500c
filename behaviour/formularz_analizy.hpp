#pragma once
// What the analysis window does, free of any widget library: open a data file, show what was read, run
// the analysis with progress and stop, show the results, and give the result JSON and the pairs CSV to
// save. The Qt window and the command line's analyze both drive it.

#include "analysis/analiza.hpp"
#include "analysis/json_odczytu.hpp"
#include "behaviour/raport.hpp"
#include "import/tabela_ofert.hpp"
#include "import/wczytywanie.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zmowy {

/// The window's edit boxes.
enum class PoleAnalizy { Obszary, Proby, Ziarno, Rozgrzewka, Przerzedzenie };
inline constexpr int kLiczbaPolAnalizy = 5;
/// The window's text labels.
enum class NapisAnalizy { Plik, Wczytane, Obserwacja, TestKolizji, TestObszarow, TestStalego, Pary, Uwagi };
inline constexpr int kLiczbaNapisowAnalizy = 8;
/// The null models to test against, as the window's choice lists them.
enum class ModeleZerowe { Oba, Niezalezni, Staly };

/// One row of the bidder list.
struct WierszOferenta {
    std::string Nazwa;
    std::string Oferty; ///< k_i as a number text
};

/// The control operations the analysis window's behaviour uses.
class WidokAnalizy {
public:
    virtual ~WidokAnalizy() = default;
    virtual std::string Tekst(PoleAnalizy pole) const = 0;
    virtual void UstawTekst(PoleAnalizy pole, const std::string& tekst) = 0;
    /// The null models chosen.
    virtual ModeleZerowe Modele() const = 0;
    virtual void UstawModele(ModeleZerowe modele) = 0;
    virtual void UstawNapis(NapisAnalizy napis, const std::string& tekst) = 0;
    virtual void UstawOferentow(const std::vector<WierszOferenta>& wiersze) = 0;
    /// The pairs of the result changed (read them from the behaviour; none when there is no result).
    virtual void ParyZmienione() = 0;
    /// Whether there is a result to save.
    virtual void UstawWynikDostepny(bool dostepny) = 0;
    /// A modal message with one OK button.
    virtual void PokazKomunikat(const std::string& tekst) = 0;
};

/// The analysis window's behaviour: the table read, the last result, and the handlers.
class FormularzAnalizy {
public:
    explicit FormularzAnalizy(WidokAnalizy& widok) : widok_(widok) {}

    /// Reads a data file; on success shows what was read, puts the areas seen into the A box and drops the
    /// last result. A file that cannot be read leaves everything as it was and shows why. Returns whether
    /// it was read.
    bool Otworz(const std::string& sciezka, const OpcjeWczytywania& opcje = {});
    /// Takes a table read elsewhere (tests; the same steps as a file read), with what the file held when
    /// known (shown after what was read, and in the JSON's `read`).
    void UstawDane(TabelaOfert tabela, const std::string& nazwa, std::optional<OpisOdczytu> odczyt = {});

    /// Runs the analysis with the A, N, seed, burn-in and thinning boxes and the null models chosen: an
    /// empty A means the areas seen, an empty seed the millisecond tick count (written back into the box),
    /// an empty burn-in or thinning the chain's defaults. A refused value or a failure is shown as a
    /// message and leaves the last result. `postep` is told of the trials between pieces and may stop
    /// them; `dokladne` is told of the exact tails' share done (0 .. 1) as they run, and a false from it
    /// stops the run there: "Obliczenie dokładne przerwano." is shown and the last result stays. Returns
    /// whether a result is shown.
    bool Uruchom(const PostepAnalizy& postep = {}, const std::function<bool(double)>& dokladne = {});

    /// Uruchom in three steps, for a front end that computes on another thread: the boxes read and
    /// checked (a refusal shown, nothing returned; the seed written back), then Analizuj on the table
    /// with them anywhere, then its result (or its failure) shown here.
    std::optional<OpcjeAnalizy> CzytajOpcje();
    void PokazWynik(WynikAnalizy wynik);
    void PokazBlad(const std::exception& blad);

    bool MaDane() const { return tabela_.has_value(); }
    const TabelaOfert* Tabela() const { return tabela_ ? &*tabela_ : nullptr; }
    const WynikAnalizy* Wynik() const { return wynik_ ? &*wynik_ : nullptr; }
    /// What the file held; none for a table made in memory.
    const OpisOdczytu* Odczyt() const { return odczyt_ ? &*odczyt_ : nullptr; }
    const std::string& NazwaPliku() const { return plik_; }

    /// The result as one JSON object (what zmowy-cli analyze --json prints); "" without a result.
    std::string Json() const;
    /// The pairs as CSV for a Polish spreadsheet; "" without a result.
    std::string Csv() const;
    /// The readable summary zmowy-cli analyze prints; "" without a result.
    std::string Podsumowanie() const;
    /// The case report's content for the last result, dated `data`; nothing without a result.
    std::optional<TrescRaportu> Raport(const std::string& data) const;

private:
    WidokAnalizy& widok_;
    std::optional<TabelaOfert> tabela_;
    std::optional<OpisOdczytu> odczyt_;
    std::string plik_;
    std::optional<WynikAnalizy> wynik_;
};

/// A window without widgets: plain values for the controls, and the messages shown.
class WidokAnalizyPamieci : public WidokAnalizy {
public:
    std::string Tekst(PoleAnalizy pole) const override { return pola_[static_cast<std::size_t>(pole)]; }
    void UstawTekst(PoleAnalizy pole, const std::string& tekst) override {
        pola_[static_cast<std::size_t>(pole)] = tekst;
    }
    ModeleZerowe Modele() const override { return modele_; }
    void UstawModele(ModeleZerowe modele) override { modele_ = modele; }
    void UstawNapis(NapisAnalizy napis, const std::string& tekst) override {
        napisy_[static_cast<std::size_t>(napis)] = tekst;
    }
    void UstawOferentow(const std::vector<WierszOferenta>& wiersze) override { oferenci_ = wiersze; }
    void ParyZmienione() override { ++zmiany_par_; }
    void UstawWynikDostepny(bool dostepny) override { wynik_dostepny_ = dostepny; }
    void PokazKomunikat(const std::string& tekst) override { komunikaty_.push_back(tekst); }

    const std::string& Napis(NapisAnalizy napis) const { return napisy_[static_cast<std::size_t>(napis)]; }
    const std::vector<WierszOferenta>& Oferenci() const { return oferenci_; }
    int ZmianyPar() const { return zmiany_par_; }
    bool WynikDostepny() const { return wynik_dostepny_; }
    const std::vector<std::string>& Komunikaty() const { return komunikaty_; }

private:
    std::string pola_[kLiczbaPolAnalizy];
    ModeleZerowe modele_ = ModeleZerowe::Oba;
    std::string napisy_[kLiczbaNapisowAnalizy];
    std::vector<WierszOferenta> oferenci_;
    int zmiany_par_ = 0;
    bool wynik_dostepny_ = false;
    std::vector<std::string> komunikaty_;
};

} // namespace zmowy
