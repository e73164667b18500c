#include "forms/tstringgrid.hpp"

#include "behaviour/siatka.hpp"
#include "behaviour/uklad.hpp"

#include <QApplication>
#include <QHeaderView>
#include <QPalette>
#include <QScrollBar>

#include <algorithm>
#include <limits>

namespace zmowy {

ModelSiatki::ModelSiatki(Zakres zakres, QObject* parent) : QAbstractTableModel(parent), zakres_(zakres) {}

int ModelSiatki::Kolumny() const {
    if (siatka_ == nullptr)
        return 1;
    if (zakres_ == Zakres::KolumnaTytulow)
        return 1;
    return static_cast<int>(std::min<std::int64_t>(siatka_->LiczbaKolumn(), std::numeric_limits<int>::max()));
}

void ModelSiatki::UstawSiatke(const SiatkaRozkladu* siatka) {
    beginResetModel();
    siatka_ = siatka;
    kolumny_ = Kolumny();
    endResetModel();
}

void ModelSiatki::Odswiez() {
    const int kolumny = Kolumny();
    if (kolumny != kolumny_) {
        beginResetModel();
        kolumny_ = kolumny;
        endResetModel();
    } else {
        emit dataChanged(index(0, 0), index(SiatkaRozkladu::kWiersze - 1, kolumny_ - 1));
    }
}

int ModelSiatki::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : SiatkaRozkladu::kWiersze;
}

int ModelSiatki::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kolumny_;
}

QVariant ModelSiatki::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        if (siatka_ == nullptr)
            return QString();
        try {
            return QString::fromStdString(siatka_->Komorka(index.column(), index.row()));
        } catch (const std::exception&) {
            // A cell whose quotient cannot be formed was never written: it shows empty.
            return QString();
        }
    case Qt::BackgroundRole:
        if (Stala(index))
            return QApplication::palette().button();
        return {};
    case Qt::ForegroundRole:
        if (Stala(index))
            return QApplication::palette().buttonText();
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags ModelSiatki::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (Stala(index))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

namespace {

void UstawWiersze(QTableView& widok) {
    // As high as the text "Fj" in the grid's font plus 7 pixels, fixed from construction on.
    const int wysokosc = widok.fontMetrics().height() + 7;
    QHeaderView* wiersze = widok.verticalHeader();
    wiersze->setMinimumSectionSize(1);
    wiersze->setSectionResizeMode(QHeaderView::Fixed);
    wiersze->setDefaultSectionSize(wysokosc);
    wiersze->hide();
}

void UstawKolumny(QTableView& widok) {
    QHeaderView* kolumny = widok.horizontalHeader();
    kolumny->setMinimumSectionSize(1);
    kolumny->setSectionResizeMode(QHeaderView::Fixed);
    kolumny->setDefaultSectionSize(uklad::kSzerokoscKolumny);
    kolumny->hide();
}

} // namespace

TStringGrid::TStringGrid(QWidget* parent)
    : QTableView(parent), model_(new ModelSiatki(ModelSiatki::Zakres::Wszystko, this)),
      model_tytulow_(new ModelSiatki(ModelSiatki::Zakres::KolumnaTytulow, this)),
      tytuly_(new QTableView(this)) {
    setEditTriggers(NoEditTriggers);
    setTabKeyNavigation(false);
    setSelectionMode(ContiguousSelection);
    setSelectionBehavior(SelectItems);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    UstawWiersze(*this);
    UstawKolumny(*this);
    setModel(model_);

    tytuly_->setObjectName(QStringLiteral("KolumnaTytulow"));
    tytuly_->setAccessibleName(QStringLiteral("Tytuły wierszy siatki"));
    tytuly_->setAccessibleDescription(QStringLiteral("Stała kolumna z tytułami pięciu wierszy siatki."));
    tytuly_->setFocusPolicy(Qt::NoFocus);
    tytuly_->setFrameShape(QFrame::NoFrame);
    tytuly_->setEditTriggers(NoEditTriggers);
    tytuly_->setSelectionMode(NoSelection);
    tytuly_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tytuly_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tytuly_->setVerticalScrollMode(ScrollPerPixel);
    tytuly_->setWordWrap(false);
    tytuly_->verticalHeader()->setMinimumSectionSize(1);
    tytuly_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tytuly_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    tytuly_->verticalHeader()->hide();
    UstawKolumny(*tytuly_);
    tytuly_->setModel(model_tytulow_);

    // Rows scroll together; the title column never scrolls sideways.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, tytuly_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(tytuly_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(model_, &QAbstractItemModel::modelReset, this, &TStringGrid::UstawSzerokosci);
    connect(horizontalScrollBar(), &QAbstractSlider::valueChanged, this, &TStringGrid::WyrownajPrzewiniecie);

    UstawSzerokosci();
    viewport()->stackUnder(tytuly_);
    tytuly_->show();
}

void TStringGrid::UstawSiatke(const SiatkaRozkladu* siatka) {
    model_->UstawSiatke(siatka);
    model_tytulow_->UstawSiatke(siatka);
}

void TStringGrid::SiatkaZmieniona() {
    model_->Odswiez();
    model_tytulow_->Odswiez();
}

std::int64_t TStringGrid::ColCount() const {
    return model_->columnCount();
}

int TStringGrid::RowCount() const {
    return model_->rowCount();
}

QString TStringGrid::Cells(int kolumna, int wiersz) const {
    return model_->data(model_->index(wiersz, kolumna)).toString();
}

void TStringGrid::UstawSzerokosci() {
    // Only column 0 differs from the default width: no loop over the columns, whatever their number.
    setColumnWidth(0, uklad::kSzerokoscTytulow);
    tytuly_->setColumnWidth(0, uklad::kSzerokoscTytulow);
    // The cursor starts in the first count cell, current but not selected: nothing is chosen yet.
    if (model_->columnCount() > 1)
        selectionModel()->setCurrentIndex(model_->index(1, 1), QItemSelectionModel::NoUpdate);
    UlozKolumneTytulow();
}

int TStringGrid::WysokoscDla(int szerokosc) const {
    const std::int64_t kolumny =
        uklad::kSzerokoscTytulow + (ColCount() - 1) * std::int64_t{uklad::kSzerokoscKolumny};
    const int ramka = 2 * frameWidth();
    const int pasek = kolumny > szerokosc - ramka ? horizontalScrollBar()->sizeHint().height() : 0;
    const int wiersze = RowCount() * verticalHeader()->defaultSectionSize();
    return std::max(uklad::Kontrolka_("StringGrid1").wysokosc, wiersze + ramka + pasek);
}

void TStringGrid::UlozKolumneTytulow() {
    tytuly_->setGeometry(frameWidth(), frameWidth(), std::min(columnWidth(0), viewport()->width()),
                         viewport()->height());
}

void TStringGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    UlozKolumneTytulow();
}

void TStringGrid::updateGeometries() {
    QTableView::updateGeometries();
    // Whole columns only: the scroll range grows to a multiple of the column width, so the last column
    // can come fully into view with every position aligned (see WyrownajPrzewiniecie).
    QScrollBar* pasek = horizontalScrollBar();
    const int krok = uklad::kSzerokoscKolumny;
    if (pasek->maximum() > 0)
        pasek->setMaximum((pasek->maximum() + krok - 1) / krok * krok);
    pasek->setSingleStep(krok);
    pasek->setPageStep(std::max(krok, (viewport()->width() - uklad::kSzerokoscTytulow) / krok * krok));
    UlozKolumneTytulow();
}

void TStringGrid::WyrownajPrzewiniecie(int wartosc) {
    // A column that starts under the title column would show as a strip without its text beside it:
    // the positions are multiples of the column width, so a column starts right at the titles' edge.
    // Up, not down, so that scrolling to the right brings a cell fully into view.
    const int krok = uklad::kSzerokoscKolumny;
    const int wyrownana = std::min((wartosc + krok - 1) / krok * krok, horizontalScrollBar()->maximum());
    if (wyrownana != wartosc)
        horizontalScrollBar()->setValue(wyrownana);
}

QModelIndex TStringGrid::moveCursor(CursorAction akcja, Qt::KeyboardModifiers modyfikatory) {
    QModelIndex cel = QTableView::moveCursor(akcja, modyfikatory);
    // The cursor stays out of the fixed row and column.
    if (cel.isValid() && ModelSiatki::Stala(cel) && model_->columnCount() > 1)
        cel = model_->index(std::max(cel.row(), 1), std::max(cel.column(), 1));
    return cel;
}

void TStringGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    QTableView::scrollTo(index, hint);
    if (!index.isValid() || index.column() == 0)
        return;
    // A cell that slid under the title column comes back out just right of it.
    const int zakryte = columnWidth(0) - visualRect(index).left();
    if (zakryte > 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - zakryte);
}

} // namespace zmowy
