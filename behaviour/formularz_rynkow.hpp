#pragma once
// What the markets window does, free of any widget library: take the bids of a file, split them into
// markets by the keys typed, analyse every market on a pool of threads with progress and stop, and show
// the markets ranked by where to look first. The Qt window and zmowy-cli analyze --market both drive it.

#include "analysis/rynki.hpp"
#include "behaviour/formularz_analizy.hpp"
#include "behaviour/raport.hpp"
#include "import/tabela_przetargow.hpp"
#include "import/wczytywanie.hpp"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zmowy {

/// The window's edit boxes.
enum class PoleRynkow { Klucze, Proby, Ziarno, Watki };
inline constexpr int kLiczbaPolRynkow = 4;
/// The window's text labels.
enum class NapisRynkow { Plik, Wczytane, Wynik, Uwagi };
inline constexpr int kLiczbaNapisowRynkow = 4;

/// One row of the ranked table, as text, with what sorting and marking need beside it.
struct WierszRynku {
    std::string Pozycja, Rynek, Oferenci, Przetargi, Oferty, Sygnal, Q, Powod;
    std::int64_t PozycjaLiczba = 0, OferentowLiczba = 0, PrzetargowLiczba = 0, OfertLiczba = 0;
    double QLiczba = 1; ///< 1 for a market not tested
    bool DoSprawdzenia = false;
};

/// The control operations the markets window's behaviour uses.
class WidokRynkow {
public:
    virtual ~WidokRynkow() = default;
    virtual std::string Tekst(PoleRynkow pole) const = 0;
    virtual void UstawTekst(PoleRynkow pole, const std::string& tekst) = 0;
    virtual ModeleZerowe Modele() const = 0;
    virtual void UstawModele(ModeleZerowe modele) = 0;
    virtual void UstawNapis(NapisRynkow napis, const std::string& tekst) = 0;
    /// The ranked table; empty without a result.
    virtual void UstawRynki(const std::vector<WierszRynku>& wiersze) = 0;
    /// Whether there is a result to save, and whether it still matches the boxes.
    virtual void UstawWynikDostepny(bool dostepny) = 0;
    virtual void PokazKomunikat(const std::string& tekst) = 0;
};

/// What a run needs, read from the boxes: the markets split by the keys and the options.
struct ZadanieRynkow {
    std::vector<RynekPrzetargow> Rynki;
    OpcjeRynkow Opcje;
    std::vector<std::string> Uwagi; ///< the split's notes
};

class FormularzRynkow {
public:
    explicit FormularzRynkow(WidokRynkow& widok) : widok_(widok) {}

    /// Reads a data file into the bids table; on success shows what was read and drops the last result.
    /// A file that cannot be read leaves everything as it was and shows why. Returns whether it was read.
    bool Otworz(const std::string& sciezka, const OpcjeWczytywania& opcje = {});
    /// Takes a table read elsewhere (the same steps as a file read).
    void UstawDane(TabelaPrzetargow tabela, const std::string& nazwa);

    /// The boxes read and checked and the bids split; a refusal is shown and nothing returned. An empty
    /// seed is the millisecond tick count (written back), empty threads every core.
    std::optional<ZadanieRynkow> CzytajZadanie();
    /// Shows a run's result (from AnalizujRynki on the task, on any thread).
    void PokazWynik(WynikRynkow wynik, std::vector<std::string> uwagi);
    void PokazBlad(const std::exception& blad);
    /// CzytajZadanie, AnalizujRynki and PokazWynik in one; false when refused or failed.
    bool Uruchom(const std::function<void(const WynikRynku&)>& gotowy = {},
                 const std::function<void(const PostepRynkow&)>& postep = {},
                 const std::function<bool()>& stop = {});
    /// A box or the null models changed: a result shown no longer matches them, and says so.
    void OpcjeZmienione();

    bool MaDane() const { return tabela_.has_value(); }
    const TabelaPrzetargow* Tabela() const { return tabela_ ? &*tabela_ : nullptr; }
    const WynikRynkow* Wynik() const { return wynik_ ? &*wynik_ : nullptr; }
    /// The result matches the boxes (no change since it was computed).
    bool WynikAktualny() const { return wynik_.has_value() && aktualny_; }
    const std::string& NazwaPliku() const { return plik_; }

    /// The ranking as one JSON object; "" without a result.
    std::string Json() const;
    /// The ranking as the readable summary zmowy-cli prints; "" without a result.
    std::string Podsumowanie() const;
    /// The report of the last ranking, dated `data`; nothing without a result.
    std::optional<TrescRaportu> Raport(const std::string& data) const;
    /// The ranked market in row `wiersz` (0 the first), or nothing.
    const WynikRynku* Rynek(std::size_t wiersz) const;

private:
    WidokRynkow& widok_;
    std::optional<TabelaPrzetargow> tabela_;
    std::string plik_;
    std::optional<WynikRynkow> wynik_;
    bool aktualny_ = false;
};

/// The rows of the ranked table.
std::vector<WierszRynku> WierszeRynkow(const WynikRynkow& wynik, double poziom);
/// "Rynki: 120 (przetestowane: 80; za małe: 40); do sprawdzenia (q < 0,05): 3." and the first markets.
std::string TekstWynikuRynkow(const WynikRynkow& wynik, double poziom);
/// What was read, for the markets window: bids, tenders, bidders.
std::string TekstWczytanychPrzetargow(const TabelaPrzetargow& tabela);

/// A window without widgets: plain values for the controls, and the messages shown.
class WidokRynkowPamieci : public WidokRynkow {
public:
    std::string Tekst(PoleRynkow pole) const override { return pola_[static_cast<std::size_t>(pole)]; }
    void UstawTekst(PoleRynkow pole, const std::string& tekst) override {
        pola_[static_cast<std::size_t>(pole)] = tekst;
    }
    ModeleZerowe Modele() const override { return modele_; }
    void UstawModele(ModeleZerowe modele) override { modele_ = modele; }
    void UstawNapis(NapisRynkow napis, const std::string& tekst) override {
        napisy_[static_cast<std::size_t>(napis)] = tekst;
    }
    void UstawRynki(const std::vector<WierszRynku>& wiersze) override { rynki_ = wiersze; }
    void UstawWynikDostepny(bool dostepny) override { wynik_dostepny_ = dostepny; }
    void PokazKomunikat(const std::string& tekst) override { komunikaty_.push_back(tekst); }

    const std::string& Napis(NapisRynkow napis) const { return napisy_[static_cast<std::size_t>(napis)]; }
    const std::vector<WierszRynku>& Rynki() const { return rynki_; }
    bool WynikDostepny() const { return wynik_dostepny_; }
    const std::vector<std::string>& Komunikaty() const { return komunikaty_; }

private:
    std::string pola_[kLiczbaPolRynkow] = {"region", "100000", "", ""};
    ModeleZerowe modele_ = ModeleZerowe::Oba;
    std::string napisy_[kLiczbaNapisowRynkow];
    std::vector<WierszRynku> rynki_;
    bool wynik_dostepny_ = false;
    std::vector<std::string> komunikaty_;
};

} // namespace zmowy
