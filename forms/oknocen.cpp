/*
 * Implements the price window: a table model that reads tender rows straight from FormularzCen,
 * and the window that wires the generated UI, a sorting and filtering proxy, the file dialogs and
 * three charts. The window is handed to its FormularzCen as the view, so the form reports back
 * through UstawNapis, WierszeZmienione and PokazKomunikat. WierszeZmienione resets the model,
 * sorts, enables saving and redraws. Changing the chosen screen or the selected row also redraws
 * every chart. Messages and file choices go through two replaceable function members, which the
 * constructor sets to the Qt dialogs.
 */
#include "forms/oknocen.hpp"

#include "forms/okno_danych.hpp"

#include "behaviour/teksty_analizy.hpp"
#include "report/raport_pdf.hpp"
#include "ui_OknoCen.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineSeries>
#include <QScatterSeries>
#include <QSortFilterProxyModel>
#include <QValueAxis>

#include <cmath>

namespace zmowy {

namespace {

constexpr const char* kTytul = "Ekrany cenowe przetargów";

// fromStdString reads the bytes as UTF-8.
QString Q(const std::string& t) {
    return QString::fromStdString(t);
}

// setChart gives up ownership of the previous chart without deleting it, so it is deleted here or
// each redraw would leak a chart; the new chart is set first so the view never holds a deleted
// one.
void Zastap(QChartView* widok, QChart* nowy) {
    auto* stary = widok->chart();
    widok->setChart(nowy);
    delete stary;
}

} // namespace

// The model keeps no copies, so an empty reset is enough to make views re-read every row and
// column from the form.
void ModelCen::Odswiez() {
    beginResetModel();
    endResetModel();
}

// A flat table: only the invalid root has rows.
int ModelCen::rowCount(const QModelIndex& rodzic) const {
    return rodzic.isValid() ? 0 : static_cast<int>(formularz_.Wiersze().size());
}

int ModelCen::columnCount(const QModelIndex& rodzic) const {
    return rodzic.isValid() ? 0 : kLiczbaKolumnCen;
}

// The row and column are taken to lie within Wiersze() and within each row's Teksty and Liczby, as
// rowCount and columnCount promise.
QVariant ModelCen::data(const QModelIndex& indeks, int rola) const {
    if (!indeks.isValid())
        return {};
    const auto& w = formularz_.Wiersze()[static_cast<std::size_t>(indeks.row())];
    const auto k = static_cast<std::size_t>(indeks.column());
    switch (rola) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return Q(w.Teksty[k]);
    case Qt::ToolTipRole:
        // An empty cell gives no tooltip rather than an empty one.
        return w.Teksty[k].empty() ? QVariant() : QVariant(Q(w.Teksty[k]));
    case Qt::UserRole:
        // The number of a numeric column; NaN sorts after every number either way.
        if (!std::isnan(w.Liczby[k]))
            return w.Liczby[k];
        // Columns 0 to 3 without a number sort by their text; any later column without one sorts
        // as -1e300, below every ordinary value, so it lands last in a descending sort.
        return indeks.column() <= 3 ? QVariant(Q(w.Teksty[k])) : QVariant(-1e300);
    case Qt::FontRole:
        // A suspicious tender is bold in every column.
        if (w.Podejrzany) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default:
        return {};
    }
}

QVariant ModelCen::headerData(int sekcja, Qt::Orientation orientacja, int rola) const {
    // Vertical headers and out-of-range sections keep the base class's default.
    if (orientacja != Qt::Horizontal || sekcja < 0 || sekcja >= kLiczbaKolumnCen)
        return QAbstractTableModel::headerData(sekcja, orientacja, rola);
    if (rola == Qt::DisplayRole)
        return QString::fromUtf8(NaglowekKolumnyCen(sekcja));
    if (rola == Qt::ToolTipRole)
        return QString::fromUtf8(OpisKolumnyCen(sekcja));
    return {};
}

OknoCen::OknoCen(QWidget* rodzic)
    : QWidget(rodzic, Qt::Window), ui_(std::make_unique<Ui::OknoCen>()), formularz_(*this) {
    ui_->setupUi(this);
    model_ = new ModelCen(formularz_, this);
    filtr_ = new QSortFilterProxyModel(this);
    filtr_->setSourceModel(model_);
    // Sorting by UserRole makes numeric columns sort by value, not by their text (as text, "10"
    // would precede "9").
    filtr_->setSortRole(Qt::UserRole);
    filtr_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // -1 matches the filter text against every column.
    filtr_->setFilterKeyColumn(-1);
    ui_->TabelaPrzetargow->setModel(filtr_);
    ui_->TabelaPrzetargow->horizontalHeader()->setStretchLastSection(true);
    ui_->Podzial->setStretchFactor(0, 3);
    ui_->Podzial->setStretchFactor(1, 2);
    // Starts the splitter at 700 and 450 pixels; afterwards it shares growth 3 to 2.
    ui_->Podzial->setSizes({700, 450});
    ui_->UkladOkna->setStretchFactor(ui_->Podzial, 1);
    // The items follow the Ekran order, so RysujWykresy can cast the combo index straight back to
    // an Ekran.
    for (int e = 0; e < kLiczbaEkranow; ++e)
        ui_->PoleEkranu->addItem(QString::fromUtf8(NazwaEkranu(static_cast<Ekran>(e))));
    for (auto* w : {ui_->WykresRozkladu, ui_->WykresCzasu, ui_->WykresRoc}) {
        w->setRenderHint(QPainter::Antialiasing);
        w->setFocusPolicy(Qt::NoFocus);
    }
    connect(ui_->PrzyciskOtworz, &QPushButton::clicked, this, &OknoCen::Otworz);
    connect(ui_->PrzyciskZapisz, &QPushButton::clicked, this, &OknoCen::ZapiszJson);
    connect(ui_->PrzyciskRaportu, &QPushButton::clicked, this, &OknoCen::ZapiszRaport);
    // The typed text is matched as a plain substring, not a pattern.
    connect(ui_->PoleFiltra, &QLineEdit::textChanged, filtr_, &QSortFilterProxyModel::setFilterFixedString);
    connect(ui_->PoleEkranu, &QComboBox::currentIndexChanged, this, &OknoCen::RysujWykresy);
    // setModel replaces the view's selection model, so this connection has to come after it.
    connect(ui_->TabelaPrzetargow->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &OknoCen::RysujWykresy);
    // Defaults only; the setters in the header can replace both before any dialog is shown.
    okno_komunikatu_ = PokazKomunikatOkna;
    wybor_pliku_ = [](QWidget* nad, const QString& tytul, const QString& filtr, bool zapis) {
        return WybierzPlikQt(nad, tytul, filtr, zapis, QStringLiteral("ekrany.json"));
    };
    // Draws the empty charts once, so each view holds a chart before any file is opened.
    RysujWykresy();
}

OknoCen::~OknoCen() = default;

void OknoCen::UstawNapis(NapisCen napis, const std::string& tekst) {
    // This array must list the labels in NapisCen order; the enum value indexes it unchecked.
    QLabel* napisy[] = {ui_->NapisPlik, ui_->NapisWczytane, ui_->NapisWynik, ui_->NapisUczenie,
                        ui_->NapisUwagi};
    auto* etykieta = napisy[static_cast<int>(napis)];
    etykieta->setText(Q(tekst));
    // A label's name is what it shows, so a screen reader reads the value itself.
    etykieta->setAccessibleName(Q(tekst));
}

void OknoCen::WierszeZmienione() {
    model_->Odswiez();
    // The most suspicious first.
    ui_->TabelaPrzetargow->sortByColumn(4 + kLiczbaEkranow, Qt::DescendingOrder);
    ui_->TabelaPrzetargow->resizeColumnsToContents();
    // The last column stretches, but it is first given 400 pixels after fitting the others to
    // their contents.
    ui_->TabelaPrzetargow->horizontalHeader()->resizeSection(kLiczbaKolumnCen - 1, 400);
    ui_->PrzyciskZapisz->setEnabled(formularz_.MaDane());
    ui_->PrzyciskRaportu->setEnabled(formularz_.MaDane());
    RysujWykresy();
}

void OknoCen::PokazKomunikat(const std::string& tekst) {
    okno_komunikatu_(this, QString::fromUtf8(kTytul), Q(tekst));
}

bool OknoCen::OtworzPlik(const QString& sciezka) {
    OpcjeWczytywania opcje;
    opcje.Kolumny = ui_->PoleKolumn->text().toStdString();
    return formularz_.Otworz(sciezka.toStdString(), opcje);
}

void OknoCen::Otworz() {
    // An empty path means the dialog was cancelled.
    const auto sciezka = WybierzPlikDanych(wybor_pliku_, this);
    if (!sciezka.isEmpty())
        OtworzPlik(sciezka);
}

void OknoCen::ZapiszJson() {
    if (!formularz_.MaDane())
        return;
    const auto sciezka = WybierzZapis(wybor_pliku_, this, QStringLiteral("Zapisz ekrany"),
                                      QStringLiteral("JSON (*.json)"), QStringLiteral(".json"));
    if (sciezka.isEmpty())
        return;
    QString powod;
    if (!ZapiszTekst(sciezka, formularz_.Json(), powod))
        PokazKomunikat(TekstBleduZapisu(QFileInfo(sciezka).fileName().toStdString(), powod.toStdString()));
}

void OknoCen::ZapiszRaport() {
    if (!formularz_.MaDane())
        return;
    ZapiszRaportOkna(
        wybor_pliku_, this, [this](const std::string& dnia) { return formularz_.Raport(dnia); },
        [this](const std::string& tekst) { PokazKomunikat(tekst); });
}

std::optional<std::size_t> OknoCen::Zaznaczony() const {
    const auto wiersze = ui_->TabelaPrzetargow->selectionModel()->selectedRows();
    if (wiersze.isEmpty())
        return std::nullopt;
    // Selected indexes are proxy rows; mapToSource turns the first into an index of Wiersze(),
    // e.g. proxy row 0 after a descending sort may be source row 17.
    return static_cast<std::size_t>(filtr_->mapToSource(wiersze.front()).row());
}

void OknoCen::RysujWykresy() {
    // currentIndex is -1 while the combo is empty; that falls back to the first screen.
    const auto ekran = static_cast<Ekran>(std::max(0, ui_->PoleEkranu->currentIndex()));
    const QString nazwa = QString::fromUtf8(NazwaEkranu(ekran));
    const auto zaznaczony = Zaznaczony();

    // The distribution, with the selected tender's value as a red line.
    {
        auto* wykres = new QChart;
        wykres->setTitle(QStringLiteral("Rozkład %1 w przetargach pliku").arg(nazwa));
        // 30 bins; the selected row, if any, gives the value marked.
        const auto r = formularz_.Rozklad(ekran, 30, zaznaczony);
        auto* slupki = new QLineSeries;
        slupki->setName(QStringLiteral("przetargi"));
        // Each bin is traced as four points of one line, up, across and down, giving the histogram
        // outline. E.g. Od 0, Do 3, 30 bins: szer 0.1, and bin 2 spans x 0.2 to 0.3.
        const double szer =
            r.Liczebnosci.empty() ? 1 : (r.Do - r.Od) / static_cast<double>(r.Liczebnosci.size());
        // Starting at 1 keeps the y range from collapsing to 0..0 when every count is zero.
        int najwyzej = 1;
        for (std::size_t i = 0; i < r.Liczebnosci.size(); ++i) {
            const double x = r.Od + szer * static_cast<double>(i);
            slupki->append(x, 0);
            slupki->append(x, r.Liczebnosci[i]);
            slupki->append(x + szer, r.Liczebnosci[i]);
            slupki->append(x + szer, 0);
            najwyzej = std::max(najwyzej, r.Liczebnosci[i]);
        }
        wykres->addSeries(slupki);
        auto* os_x = new QValueAxis;
        os_x->setTitleText(nazwa);
        // A degenerate range, Do not above Od, is widened by 1 so the axis still has width.
        os_x->setRange(r.Od, r.Do > r.Od ? r.Do : r.Od + 1);
        auto* os_y = new QValueAxis;
        os_y->setTitleText(QStringLiteral("przetargi"));
        os_y->setRange(0, najwyzej);
        wykres->addAxis(os_x, Qt::AlignBottom);
        wykres->addAxis(os_y, Qt::AlignLeft);
        slupki->attachAxis(os_x);
        slupki->attachAxis(os_y);
        if (r.Zaznaczona) {
            auto* linia = new QLineSeries;
            linia->setName(QStringLiteral("zaznaczony przetarg"));
            linia->setColor(QColor(200, 30, 30));
            // Clamping keeps the marker inside the drawn range.
            const double x = std::clamp(*r.Zaznaczona, r.Od, r.Do);
            linia->append(x, 0);
            linia->append(x, najwyzej);
            wykres->addSeries(linia);
            linia->attachAxis(os_x);
            linia->attachAxis(os_y);
        }
        Zastap(ui_->WykresRozkladu, wykres);
    }
    // Over time.
    {
        auto* wykres = new QChart;
        wykres->setTitle(QStringLiteral("%1 w czasie").arg(nazwa));
        auto* punkty = new QScatterSeries;
        punkty->setName(QStringLiteral("przetargi"));
        punkty->setMarkerSize(6);
        const auto dane = formularz_.WCzasie(ekran);
        // WCzasie gives seconds; the date axis works in milliseconds since the epoch.
        for (const auto& [t, v] : dane)
            punkty->append(t * 1000.0, v);
        wykres->addSeries(punkty);
        auto* os_x = new QDateTimeAxis;
        os_x->setFormat(QStringLiteral("yyyy-MM"));
        os_x->setTitleText(QStringLiteral("data przetargu"));
        auto* os_y = new QValueAxis;
        os_y->setTitleText(nazwa);
        if (!dane.empty()) {
            // The axis ends are taken from the first and last points, so the data is expected in
            // time order; the extra millisecond keeps a single date from giving an empty range.
            os_x->setRange(
                QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(dane.front().first * 1000.0), Qt::UTC),
                QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(dane.back().first * 1000.0) + 1, Qt::UTC));
            double lo = dane.front().second, hi = lo;
            for (const auto& p : dane) {
                lo = std::min(lo, p.second);
                hi = std::max(hi, p.second);
            }
            // Equal values get a range of 1 so the axis has height.
            os_y->setRange(lo, hi > lo ? hi : lo + 1);
        } else {
            wykres->setTitle(QStringLiteral("%1 w czasie: plik nie podaje dat przetargów").arg(nazwa));
        }
        wykres->addAxis(os_x, Qt::AlignBottom);
        wykres->addAxis(os_y, Qt::AlignLeft);
        punkty->attachAxis(os_x);
        punkty->attachAxis(os_y);
        Zastap(ui_->WykresCzasu, wykres);
    }
    // The learning's ROC curve against chance.
    {
        auto* wykres = new QChart;
        const auto& u = formularz_.Uczenie();
        // A null Uczenie() means there is no learning result, and the curve is left without
        // points.
        wykres->setTitle(u ? QStringLiteral("Krzywa ROC uczenia (walidacja krzyżowa)")
                           : QStringLiteral("Krzywa ROC: plik nie ma etykiet"));
        auto* krzywa = new QLineSeries;
        krzywa->setName(QStringLiteral("uczenie"));
        if (u)
            for (const auto& [x, y] : u->Roc)
                krzywa->append(x, y);
        auto* los = new QLineSeries;
        los->setName(QStringLiteral("przypadek"));
        los->setColor(QColor(150, 150, 150));
        // The diagonal is what guessing at random achieves, for comparison with the curve.
        los->append(0, 0);
        los->append(1, 1);
        wykres->addSeries(krzywa);
        wykres->addSeries(los);
        auto* os_x = new QValueAxis;
        os_x->setTitleText(QStringLiteral("odsetek fałszywych alarmów"));
        os_x->setRange(0, 1);
        auto* os_y = new QValueAxis;
        os_y->setTitleText(QStringLiteral("odsetek wykrytych zmów"));
        os_y->setRange(0, 1);
        wykres->addAxis(os_x, Qt::AlignBottom);
        wykres->addAxis(os_y, Qt::AlignLeft);
        for (auto* s : {krzywa, los}) {
            s->attachAxis(os_x);
            s->attachAxis(os_y);
        }
        Zastap(ui_->WykresRoc, wykres);
    }
}

} // namespace zmowy
