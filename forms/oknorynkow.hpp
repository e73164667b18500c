#pragma once
// The markets window: OknoRynkow.ui over FormularzRynkow. Opens a data file, splits its bids into markets
// by the keys typed, analyses every market on all cores with a progress dialog and "Przerwij", shows the
// markets ranked in a sortable table that filters by text, the markets as points on one chart, and opens
// a market's own analysis in the analysis window.

#include "behaviour/formularz_rynkow.hpp"

#include <QAbstractTableModel>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QSortFilterProxyModel;

namespace Ui {
class OknoRynkow;
}

namespace zmowy {

class OknoAnalizy;
class OknoCen;
class WidokFirm;

/// The ranked markets; sorting by a column sorts by its number, not its text.
class ModelRynkow : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;
    void Ustaw(std::vector<WierszRynku> wiersze);
    const WierszRynku& Wiersz(int i) const { return wiersze_[static_cast<std::size_t>(i)]; }

    int rowCount(const QModelIndex& rodzic = {}) const override;
    int columnCount(const QModelIndex& rodzic = {}) const override;
    QVariant data(const QModelIndex& indeks, int rola = Qt::DisplayRole) const override;
    QVariant headerData(int sekcja, Qt::Orientation orientacja, int rola = Qt::DisplayRole) const override;

private:
    std::vector<WierszRynku> wiersze_;
};

class OknoRynkow : public QWidget, public WidokRynkow {
    Q_OBJECT

public:
    using OknoKomunikatu = std::function<void(QWidget*, const QString&, const QString&)>;
    /// A file dialog: (parent, caption, filter, whether to save) -> the path chosen, empty when cancelled.
    using WyborPliku = std::function<QString(QWidget*, const QString&, const QString&, bool)>;

    explicit OknoRynkow(QWidget* rodzic = nullptr);
    ~OknoRynkow() override;

    void UstawOknoKomunikatu(OknoKomunikatu okno) { okno_komunikatu_ = std::move(okno); }
    void UstawWyborPliku(WyborPliku wybor) { wybor_pliku_ = std::move(wybor); }

    FormularzRynkow& Formularz() { return formularz_; }
    Ui::OknoRynkow& Ui_() { return *ui_; }
    ModelRynkow& Model() { return *model_; }
    QSortFilterProxyModel& Filtr() { return *filtr_; }
    /// The analysis window a market was last opened in (none before).
    OknoAnalizy* OknoRynku() const { return okno_rynku_; }

    /// Writes `tresc` to `sciezka` through QSaveFile; a failure is a message saying why.
    bool Zapisz(const QString& sciezka, const std::string& tresc);

    // WidokRynkow
    std::string Tekst(PoleRynkow pole) const override;
    void UstawTekst(PoleRynkow pole, const std::string& tekst) override;
    ModeleZerowe Modele() const override;
    void UstawModele(ModeleZerowe modele) override;
    void UstawNapis(NapisRynkow napis, const std::string& tekst) override;
    void UstawRynki(const std::vector<WierszRynku>& wiersze) override;
    void UstawWynikDostepny(bool dostepny) override;
    void PokazKomunikat(const std::string& tekst) override;
    void UstawWidokiRynku(bool analiza, bool ceny, bool firmy) override;
    void PokazAnalizeRynku(const TabelaOfert& kto, const WynikAnalizy& wynik,
                           const std::string& tytul) override;
    void PokazCenyRynku(const TabelaPrzetargow& oferty, const std::string& tytul) override;
    void PokazFirmyRynku(const TabelaPrzetargow& oferty, const WynikPierscieni& pierscienie,
                         const std::string& tytul) override;

    /// The price window and the firms view a market was last opened in (none before).
    OknoCen* OknoCenRynku() const { return okno_cen_; }
    WidokFirm* WidokFirmRynku() const { return widok_firm_; }

    /// Reads a file with the columns typed.
    bool OtworzPlik(const QString& sciezka);

public slots:
    void Otworz();
    void Uruchom();
    void ZapiszJson();
    void ZapiszRaport();
    /// Opens the selected market's analysis (its who-bid-where and result) in the analysis window.
    void PokazRynek();
    /// Opens the selected market's bids in the price window.
    void PokazCenyRynku();
    /// Opens the selected market's rings in the firms and groups view.
    void PokazFirmyRynku();

protected:
    void closeEvent(QCloseEvent* zdarzenie) override;

private:
    void RysujWykres(const std::vector<WierszRynku>& wiersze);
    int WierszZaznaczony() const;

    std::unique_ptr<Ui::OknoRynkow> ui_;
    FormularzRynkow formularz_;
    ModelRynkow* model_;
    QSortFilterProxyModel* filtr_;
    OknoAnalizy* okno_rynku_ = nullptr;
    OknoCen* okno_cen_ = nullptr;
    WidokFirm* widok_firm_ = nullptr;
    /// The firms view's market, kept while it shows it (a new run replaces the formularz's).
    struct FirmyRynku;
    std::unique_ptr<FirmyRynku> firmy_rynku_;
    OknoKomunikatu okno_komunikatu_;
    WyborPliku wybor_pliku_;
    bool trwa_ = false;
    bool przerwij_ = false;
};

} // namespace zmowy
