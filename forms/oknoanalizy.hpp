#pragma once
// The analysis window: OknoAnalizy.ui over FormularzAnalizy. Opens a data file (dialog or drop), shows
// what was read, runs the analysis with a progress dialog and "Przerwij", shows the pairs in a table
// sorted by number and their heat map, and saves the result JSON, the pairs CSV and the case report (PDF)
// through QSaveFile.

#include "behaviour/formularz_analizy.hpp"

#include <QAbstractTableModel>
#include <QMainWindow>
#include <QString>

class QAction;
class QMenu;
class QSettings;

#include <functional>
#include <memory>
#include <vector>

namespace Ui {
class OknoAnalizy;
}

namespace zmowy {

class OknoCen;
class OknoRynkow;
class WidokFirm;
struct DaneFirm;

/// The pairs of the last result as a table model. Sorting permutes an index over the pairs by the
/// column's number (or name), so millions of rows sort without a proxy model's copies.
class ModelPar : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ModelPar(const FormularzAnalizy& formularz, QObject* rodzic = nullptr);

    /// The behaviour's result changed: rows anew in the result's order (by the lower tail), no filter.
    void Odswiez();
    /// Only the pairs of one bidder (its index in the table), or all of them with -1; the order kept.
    void UstawFiltr(int oferent);
    int Filtr() const { return filtr_; }
    /// The index into the result's pairs of the pair shown in a row.
    std::size_t IndeksPary(int wiersz) const { return kolejnosc_[static_cast<std::size_t>(wiersz)]; }

    int rowCount(const QModelIndex& rodzic = {}) const override;
    int columnCount(const QModelIndex& rodzic = {}) const override;
    QVariant data(const QModelIndex& indeks, int rola = Qt::DisplayRole) const override;
    QVariant headerData(int sekcja, Qt::Orientation orientacja, int rola = Qt::DisplayRole) const override;
    void sort(int kolumna, Qt::SortOrder kolejnosc = Qt::AscendingOrder) override;

    /// The pair shown in a row.
    const Para& ParaWiersza(int wiersz) const;

private:
    /// The rows of the filter, in the last sort's order.
    void Uloz();
    /// Sorts the rows by kolumna_ and porzadek_.
    void Sortuj();

    const FormularzAnalizy& formularz_;
    std::vector<std::uint32_t> kolejnosc_;
    int filtr_ = -1;
    int kolumna_ = -1; // the sort, kept across a filter
    Qt::SortOrder porzadek_ = Qt::AscendingOrder;
};

class OknoAnalizy : public QMainWindow, public WidokAnalizy {
    Q_OBJECT

public:
    using OknoKomunikatu = std::function<void(QWidget*, const QString&, const QString&)>;
    /// A file dialog: (parent, caption, filter, whether to save, the path suggested) -> the path chosen,
    /// empty when cancelled.
    using WyborPliku = std::function<QString(QWidget*, const QString&, const QString&, bool, const QString&)>;

    /// The progress dialog shows after this many milliseconds of work.
    static constexpr int kProgPostepuMs = 500;
    /// While the analysis runs, the window looks at its progress this often (milliseconds).
    static constexpr int kCoIleZdarzenMs = 50;

    explicit OknoAnalizy(QWidget* rodzic = nullptr);
    ~OknoAnalizy() override;

    /// Where messages and file dialogs go (tests replace them).
    void UstawOknoKomunikatu(OknoKomunikatu okno) { okno_komunikatu_ = std::move(okno); }
    void UstawWyborPliku(WyborPliku wybor) { wybor_pliku_ = std::move(wybor); }
    /// Where the folders and recent files are remembered (tests give a file of their own).
    void UstawUstawienia(std::unique_ptr<QSettings> ustawienia);
    /// The recent data files, newest first.
    QStringList OstatniePliki() const;
    /// The pairs of the selected rows of the table as tab-separated text with its header (Ctrl+C).
    QString TekstZaznaczonychPar() const;
    /// The menu entries (tests trigger them).
    QAction* Akcja(const char* nazwa) const;

    FormularzAnalizy& Formularz() { return formularz_; }
    Ui::OknoAnalizy& Ui_() { return *ui_; }
    ModelPar& Pary() { return *model_par_; }
    bool AnalizaTrwa() const { return trwa_; }

    /// Reads a file with the chosen form, OCDS area key and CPV digits.
    bool OtworzPlik(const QString& sciezka);
    /// Writes `tresc` to `sciezka` through QSaveFile; a failure is a message saying why, the old file kept.
    bool Zapisz(const QString& sciezka, const std::string& tresc);

    // WidokAnalizy
    std::string Tekst(PoleAnalizy pole) const override;
    void UstawTekst(PoleAnalizy pole, const std::string& tekst) override;
    ModeleZerowe Modele() const override;
    void UstawModele(ModeleZerowe modele) override;
    void UstawNapis(NapisAnalizy napis, const std::string& tekst) override;
    void UstawOferentow(const std::vector<WierszOferenta>& wiersze) override;
    void ParyZmienione() override;
    void UstawWynikDostepny(bool dostepny) override;
    void UstawWerdykt(const Werdykt* werdykt) override;
    void UstawNieaktualny(const std::string& powod) override;
    void PokazKomunikat(const std::string& tekst) override;

public slots:
    void Otworz();
    void Uruchom();
    void ZapiszJson();
    void ZapiszCsv();
    void ZapiszRaport();
    void EksportujPng();
    void EksportujSvg();
    void KopiujPary();
    void PokazPomoc();
    void PokazOProgramie();
    /// The other views of the same file: the price screens, the firms and their groups, the markets.
    void PokazEkrany();
    void PokazFirmy();
    void PokazRynki();

protected:
    void dragEnterEvent(QDragEnterEvent* zdarzenie) override;
    void dropEvent(QDropEvent* zdarzenie) override;
    /// Closing the window during a run stops the trials after their current piece.
    void closeEvent(QCloseEvent* zdarzenie) override;

private:
    void Zablokuj(bool zablokowane);
    void ZbudujMenu();
    void UstawDostepnosc();
    /// The save dialog with a suggested name in the last folder; the extension added when missing; ""
    /// when cancelled or refused (a stale result).
    QString SciezkaZapisu(const char* tytul, const char* filtr, const char* przyrostek,
                          const char* rozszerzenie);
    void Zapisano(const QString& sciezka);
    void DodajOstatni(const QString& sciezka);
    void OdswiezOstatnie();
    void PokazMenuPar(const QPoint& punkt);
    void UstawFiltr(int oferent);

    std::unique_ptr<Ui::OknoAnalizy> ui_;
    FormularzAnalizy formularz_;
    ModelPar* model_par_;
    OknoKomunikatu okno_komunikatu_;
    WyborPliku wybor_pliku_;
    bool trwa_ = false;
    bool przerwij_ = false;
    bool wynik_dostepny_ = false;
    std::unique_ptr<QSettings> ustawienia_;
    QString sciezka_danych_; // the data file last read, whose folder a first save is suggested in
    QMenu* menu_ostatnich_ = nullptr;
    OknoCen* okno_cen_ = nullptr;
    OknoRynkow* okno_rynkow_ = nullptr;
    WidokFirm* widok_firm_ = nullptr;
    /// The bids and rings the firms view shows, kept while it shows them.
    std::unique_ptr<DaneFirm> dane_firm_;
};

} // namespace zmowy
