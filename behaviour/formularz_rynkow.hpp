#pragma once
// What the markets window does, free of any widget library: take the bids of a file, split them into
// markets by the keys typed, analyse every market on a pool of threads with progress and stop, and show
// the markets ranked by where to look first. The Qt window and zmowy-cli analyze --market both drive it.

#include "analysis/rynki.hpp"
#include "behaviour/formularz_analizy.hpp"
#include "behaviour/raport.hpp"
#include "import/tabela_przetargow.hpp"
#include "import/wczytywanie.hpp"

#include <array>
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
/// Rynek: the selected market's reason and its price and rings findings.
enum class NapisRynkow { Plik, Wczytane, Wynik, Uwagi, Rynek };
inline constexpr int kLiczbaNapisowRynkow = 5;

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
    /// Which views of the selected market can open (none selected: all false).
    virtual void UstawWidokiRynku(bool analiza, bool ceny, bool firmy) = 0;
    /// Opens a market's allocation analysis (its who-bid-where and result), titled `tytul`.
    virtual void PokazAnalizeRynku(const TabelaOfert& kto, const WynikAnalizy& wynik,
                                   const std::string& tytul) = 0;
    /// Opens the price window on a market's bids alone.
    virtual void PokazCenyRynku(const TabelaPrzetargow& oferty, const std::string& tytul) = 0;
    /// Opens the firms and groups view on a market's rings.
    virtual void PokazFirmyRynku(const TabelaPrzetargow& oferty, const WynikPierscieni& pierscienie,
                                 const std::string& tytul) = 0;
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
    /// Shows a run's result (from AnalizujRynki on the task, on any thread). `rynki`: the task's markets,
    /// kept for the markets' price and rings views and for the rings in the JSON (without them a market's
    /// rings are null there and its views other than the allocation cannot open).
    void PokazWynik(WynikRynkow wynik, std::vector<std::string> uwagi,
                    std::vector<RynekPrzetargow> rynki = {});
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

    /// The views a market of the ranking has: its allocation analysis (it was tested), its prices (its bids
    /// have amounts) and its rings of firms (computed for it).
    struct WidokiRynku {
        bool Analiza = false, Ceny = false, Firmy = false;
    };
    WidokiRynku Widoki(std::size_t wiersz) const;
    /// The row selected changed (none: nothing selected): the views it has are offered (none for a result
    /// that no longer matches the boxes), and its reason and findings shown.
    void WybranoRynek(std::optional<std::size_t> wiersz);
    /// Open the market's allocation analysis, its price window or its firms and groups view, on that
    /// market's bids alone; a market without it is a message saying why. Returns whether it opened.
    bool OtworzAnalizeRynku(std::size_t wiersz);
    bool OtworzCenyRynku(std::size_t wiersz);
    bool OtworzFirmyRynku(std::size_t wiersz);

private:
    WidokRynkow& widok_;
    std::optional<TabelaPrzetargow> tabela_;
    std::string plik_;
    std::optional<WynikRynkow> wynik_;
    std::vector<RynekPrzetargow> rynki_; ///< the markets of wynik_, which point into them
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
    void UstawWidokiRynku(bool analiza, bool ceny, bool firmy) override { widoki_ = {analiza, ceny, firmy}; }
    void PokazAnalizeRynku(const TabelaOfert& kto, const WynikAnalizy&, const std::string& tytul) override {
        otwarte_.push_back("analiza: " + tytul + " (oferenci: " + std::to_string(kto.Oferenci.size()) + ")");
    }
    void PokazCenyRynku(const TabelaPrzetargow& oferty, const std::string& tytul) override {
        otwarte_.push_back("ceny: " + tytul + " (oferty: " + std::to_string(oferty.Oferty.size()) + ")");
    }
    void PokazFirmyRynku(const TabelaPrzetargow& oferty, const WynikPierscieni& p,
                         const std::string& tytul) override {
        otwarte_.push_back("firmy: " + tytul + " (oferty: " + std::to_string(oferty.Oferty.size()) +
                           ", firmy: " + std::to_string(p.Firmy.size()) + ")");
    }

    const std::string& Napis(NapisRynkow napis) const { return napisy_[static_cast<std::size_t>(napis)]; }
    const std::vector<WierszRynku>& Rynki() const { return rynki_; }
    bool WynikDostepny() const { return wynik_dostepny_; }
    const std::vector<std::string>& Komunikaty() const { return komunikaty_; }
    /// The views offered for the selected market: analysis, prices, firms.
    const std::array<bool, 3>& Widoki() const { return widoki_; }
    /// The views opened, each as "analiza|ceny|firmy: title (counts)".
    const std::vector<std::string>& Otwarte() const { return otwarte_; }

private:
    std::string pola_[kLiczbaPolRynkow] = {"region", "100000", "", ""};
    ModeleZerowe modele_ = ModeleZerowe::Oba;
    std::string napisy_[kLiczbaNapisowRynkow];
    std::vector<WierszRynku> rynki_;
    bool wynik_dostepny_ = false;
    std::vector<std::string> komunikaty_;
    std::array<bool, 3> widoki_{};
    std::vector<std::string> otwarte_;
};

} // namespace zmowy
