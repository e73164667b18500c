#pragma once
// The distribution grid: a table view over the texts of a SiatkaRozkladu, with a fixed title row and a
// fixed title column that stays in view while the columns scroll.

#include <QAbstractTableModel>
#include <QTableView>

#include <cstdint>

namespace zmowy {

class SiatkaRozkladu;

/// The texts of a SiatkaRozkladu as a table: every column, or only the title column. Row 0 and column 0
/// are the fixed cells.
class ModelSiatki : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class Zakres { Wszystko, KolumnaTytulow };

    explicit ModelSiatki(Zakres zakres, QObject* parent = nullptr);

    /// The grid whose texts the model shows; nullptr shows an empty grid of one column.
    void UstawSiatke(const SiatkaRozkladu* siatka);
    /// Takes in a change of the grid: a new column count resets the model, new texts repaint it.
    void Odswiez();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static bool Stala(const QModelIndex& index) { return index.row() == 0 || index.column() == 0; }

private:
    int Kolumny() const;

    Zakres zakres_;
    const SiatkaRozkladu* siatka_ = nullptr;
    int kolumny_ = 1;
};

/// StringGrid1: 5 rows, column 0 of the title width and every other column of the default width, no
/// cell editing, a horizontal scroll bar only when the columns are wider than the grid and never a
/// vertical one. A second view of the title column lies over the left edge and stays there while the
/// other columns scroll beneath it, by whole columns.
class TStringGrid : public QTableView {
    Q_OBJECT

public:
    explicit TStringGrid(QWidget* parent = nullptr);

    void UstawSiatke(const SiatkaRozkladu* siatka);
    /// The grid's texts changed.
    void SiatkaZmieniona();

    /// Column count and cell text as shown (column first, then row).
    std::int64_t ColCount() const;
    int RowCount() const;
    QString Cells(int kolumna, int wiersz) const;
    QTableView* KolumnaTytulow() const { return tytuly_; }
    /// The height that shows all rows at this width: the layout's height, or more by the horizontal
    /// scroll bar's height when the columns are wider than the grid and the rows would not fit above it.
    int WysokoscDla(int szerokosc) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    QModelIndex moveCursor(CursorAction akcja, Qt::KeyboardModifiers modyfikatory) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;

private:
    void UstawSzerokosci();
    void WyrownajPrzewiniecie(int wartosc);
    void UlozKolumneTytulow();

    ModelSiatki* model_;
    ModelSiatki* model_tytulow_;
    QTableView* tytuly_;
};

} // namespace zmowy
