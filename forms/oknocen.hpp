#pragma once
// The price window: OknoCen.ui over FormularzCen. Opens a file with the columns typed, shows every
// tender's screens, score, learning probability and reasons in a sortable, filterable table, the chosen
// screen's distribution with the selected tender marked, the screen over time, and the learning's ROC
// curve; saves the tenders as JSON and the price report as PDF.

#include "behaviour/formularz_cen.hpp"

#include <QAbstractTableModel>
#include <QWidget>

#include <functional>
#include <memory>

class QSortFilterProxyModel;

namespace Ui {
class OknoCen;
}

namespace zmowy {

/// The tenders of the behaviour as a table model; a column sorts by its number (Qt::UserRole).
class ModelCen : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ModelCen(const FormularzCen& formularz, QObject* rodzic = nullptr)
        : QAbstractTableModel(rodzic), formularz_(formularz) {}
    void Odswiez();

    int rowCount(const QModelIndex& rodzic = {}) const override;
    int columnCount(const QModelIndex& rodzic = {}) const override;
    QVariant data(const QModelIndex& indeks, int rola = Qt::DisplayRole) const override;
    QVariant headerData(int sekcja, Qt::Orientation orientacja, int rola = Qt::DisplayRole) const override;

private:
    const FormularzCen& formularz_;
};

class OknoCen : public QWidget, public WidokCen {
    Q_OBJECT

public:
    using OknoKomunikatu = std::function<void(QWidget*, const QString&, const QString&)>;
    using WyborPliku = std::function<QString(QWidget*, const QString&, const QString&, bool)>;

    explicit OknoCen(QWidget* rodzic = nullptr);
    ~OknoCen() override;

    void UstawOknoKomunikatu(OknoKomunikatu okno) { okno_komunikatu_ = std::move(okno); }
    void UstawWyborPliku(WyborPliku wybor) { wybor_pliku_ = std::move(wybor); }
    FormularzCen& Formularz() { return formularz_; }
    Ui::OknoCen& Ui_() { return *ui_; }
    QSortFilterProxyModel& Filtr() { return *filtr_; }

    bool OtworzPlik(const QString& sciezka);

    // WidokCen
    void UstawNapis(NapisCen napis, const std::string& tekst) override;
    void WierszeZmienione() override;
    void PokazKomunikat(const std::string& tekst) override;

public slots:
    void Otworz();
    void ZapiszJson();
    /// Saves the price report as PDF, dated now.
    void ZapiszRaport();
    /// Redraws the charts for the chosen screen and the selected tender.
    void RysujWykresy();

private:
    std::optional<std::size_t> Zaznaczony() const;

    std::unique_ptr<Ui::OknoCen> ui_;
    FormularzCen formularz_;
    ModelCen* model_;
    QSortFilterProxyModel* filtr_;
    OknoKomunikatu okno_komunikatu_;
    WyborPliku wybor_pliku_;
};

} // namespace zmowy
