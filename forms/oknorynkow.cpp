/*
 * Shows the market ranking produced by FormularzRynkow. The formularz reads the typed fields
 * through Tekst and Modele, and it pushes results back through UstawNapis, UstawRynki and the
 * Pokaz methods; the window's slots turn clicks into formularz calls. ModelRynkow holds the rows,
 * and a QSortFilterProxyModel in front of it sorts by the numbers the model gives under
 * Qt::UserRole and filters on every column, so a selected row must be mapped back to the model
 * before it is passed on. Uruchom runs AnalizujRynki through PracujWTle with a progress dialog,
 * and trwa_ with przerwij_ keep a second run or a close from cutting across it. The analysis,
 * price and firms windows are created on first use and then reused.
 */
#include "forms/oknorynkow.hpp"

#include "forms/oknoanalizy.hpp"
#include "forms/oknocen.hpp"
#include "forms/widokfirm.hpp"
#include "forms/okno_danych.hpp"
#include "forms/praca_w_tle.hpp"

#include "behaviour/teksty_analizy.hpp"
#include "report/raport_pdf.hpp"
#include "ui_OknoRynkow.h"

#include <QChart>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLogValueAxis>
#include <QProgressDialog>
#include <QScatterSeries>
#include <QSortFilterProxyModel>
#include <QValueAxis>

#include <cmath>
#include <mutex>

namespace zmowy {

namespace {

QString Q(const std::string& tekst) {
    return QString::fromStdString(tekst);
}

// Title of both the message boxes and the progress dialog of this window.
constexpr const char* kTytul = "Rynki kraju: gdzie szukać najpierw";

// The order here is the column order of the table and the index into both header arrays;
// kLiczbaKolumn is the column count.
enum Kolumna { KPozycja, KRynek, KOferenci, KPrzetargi, KOferty, KSygnal, KQ, KPowod, kLiczbaKolumn };

const char* const kNaglowki[kLiczbaKolumn] = {
    "Pozycja", "Rynek", "Oferenci", "Przetargi", "Oferty", "Najsilniejszy sygnał", "q", "Powód"};
const char* const kOpisyNaglowkow[kLiczbaKolumn] = {
    "Miejsce w kolejności sprawdzania: najpierw najmniejsze q najsilniejszego sygnału.",
    "Wartości kluczy rynku, połączone znakiem „/”.",
    "Oferenci, którzy złożyli w rynku co najmniej jedną ofertę.",
    "Przetargi rynku (obszary testu podziału rynku).",
    "Oferty złożone w rynku.",
    "Test, który najsilniej odbiega od oczekiwań w tym rynku.",
    "Wartość q: p-wartość najsilniejszego testu po poprawce Benjaminiego-Hochberga na wszystkie rynki; "
    "poniżej 0,05 rynek jest do sprawdzenia.",
    "Odczyt wyniku słowami."};

} // namespace

// A full reset, so the view and the proxy drop every index into the old rows before the vector is
// replaced.
void ModelRynkow::Ustaw(std::vector<WierszRynku> wiersze) {
    beginResetModel();
    wiersze_ = std::move(wiersze);
    endResetModel();
}

// A table has no children, so any valid parent gets zero rows.
int ModelRynkow::rowCount(const QModelIndex& rodzic) const {
    return rodzic.isValid() ? 0 : static_cast<int>(wiersze_.size());
}

int ModelRynkow::columnCount(const QModelIndex& rodzic) const {
    return rodzic.isValid() ? 0 : kLiczbaKolumn;
}

QVariant ModelRynkow::data(const QModelIndex& indeks, int rola) const {
    if (!indeks.isValid())
        return {};
    // Indexes the row without a bounds check, so the index must come from this model while the
    // current rows are set.
    const auto& w = wiersze_[static_cast<std::size_t>(indeks.row())];
    // Display, tooltip and accessible text share one text per cell, so a cut-off cell can still be
    // read in full.
    if (rola == Qt::DisplayRole || rola == Qt::ToolTipRole || rola == Qt::AccessibleTextRole) {
        switch (indeks.column()) {
        case KPozycja:
            return Q(w.Pozycja);
        case KRynek:
            return Q(w.Rynek);
        case KOferenci:
            return Q(w.Oferenci);
        case KPrzetargi:
            return Q(w.Przetargi);
        case KOferty:
            return Q(w.Oferty);
        case KSygnal:
            return Q(w.Sygnal);
        case KQ:
            // An untested market has an empty q; only its tooltip says so, and the cell itself
            // stays blank.
            return rola == Qt::ToolTipRole && w.Q.empty() ? QStringLiteral("nie testowano") : Q(w.Q);
        case KPowod:
            return Q(w.Powod);
        }
    }
    // The proxy sorts by this role, so positions and counts sort as numbers: 10 after 9, not after
    // 1.
    if (rola == Qt::UserRole) { // the number a column sorts by
        switch (indeks.column()) {
        case KPozycja:
            return QVariant::fromValue<qlonglong>(w.PozycjaLiczba);
        case KOferenci:
            return QVariant::fromValue<qlonglong>(w.OferentowLiczba);
        case KPrzetargi:
            return QVariant::fromValue<qlonglong>(w.PrzetargowLiczba);
        case KOferty:
            return QVariant::fromValue<qlonglong>(w.OfertLiczba);
        case KQ:
            return w.QLiczba;
        default:
            // Columns with no number of their own (market, signal, reason) sort by their text.
            return data(indeks, Qt::DisplayRole);
        }
    }
    // Markets flagged for checking are bold in every column.
    if (rola == Qt::FontRole && w.DoSprawdzenia) {
        QFont f;
        f.setBold(true);
        return f;
    }
    // Numeric columns are right-aligned; the three text columns keep the default alignment.
    if (rola == Qt::TextAlignmentRole && indeks.column() != KRynek && indeks.column() != KSygnal &&
        indeks.column() != KPowod)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ModelRynkow::headerData(int sekcja, Qt::Orientation orientacja, int rola) const {
    // Row headers and any column outside the table fall back to the base class, which numbers the
    // rows.
    if (orientacja != Qt::Horizontal || sekcja < 0 || sekcja >= kLiczbaKolumn)
        return QAbstractTableModel::headerData(sekcja, orientacja, rola);
    if (rola == Qt::DisplayRole)
        return QString::fromUtf8(kNaglowki[sekcja]);
    if (rola == Qt::ToolTipRole)
        return QString::fromUtf8(kOpisyNaglowkow[sekcja]);
    return {};
}

OknoRynkow::OknoRynkow(QWidget* rodzic)
    : QWidget(rodzic, Qt::Window), ui_(std::make_unique<Ui::OknoRynkow>()), formularz_(*this) {
    ui_->setupUi(this);
    model_ = new ModelRynkow(this);
    filtr_ = new QSortFilterProxyModel(this);
    filtr_->setSourceModel(model_);
    // Sorting uses the numbers of ModelRynkow::data under Qt::UserRole instead of the shown text.
    filtr_->setSortRole(Qt::UserRole);
    filtr_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Column -1 makes the filter text match any column of a row.
    filtr_->setFilterKeyColumn(-1);
    ui_->TabelaRynkow->setModel(filtr_);
    ui_->TabelaRynkow->horizontalHeader()->setStretchLastSection(true);
    // Starts in checking order: position 1 first.
    ui_->TabelaRynkow->sortByColumn(KPozycja, Qt::AscendingOrder);
    ui_->Podzial->setStretchFactor(0, 3);
    ui_->Podzial->setStretchFactor(1, 2);
    // The table and the chart take the height the texts leave; the columns box the width the buttons leave.
    ui_->UkladOkna->setStretchFactor(ui_->Podzial, 1);
    ui_->UkladPliku->setStretchFactor(ui_->PoleKolumn, 1);
    ui_->ObrazRynkow->setRenderHint(QPainter::Antialiasing);
    ui_->ObrazRynkow->setFocusPolicy(Qt::NoFocus);

    connect(ui_->PrzyciskOtworz, &QPushButton::clicked, this, &OknoRynkow::Otworz);
    connect(ui_->PrzyciskUruchom, &QPushButton::clicked, this, &OknoRynkow::Uruchom);
    connect(ui_->PrzyciskZapisz, &QPushButton::clicked, this, &OknoRynkow::ZapiszJson);
    connect(ui_->PrzyciskRaportu, &QPushButton::clicked, this, &OknoRynkow::ZapiszRaport);
    connect(ui_->PrzyciskRynku, &QPushButton::clicked, this, &OknoRynkow::PokazRynek);
    connect(ui_->TabelaRynkow, &QTableView::activated, this, [this] { PokazRynek(); });
    // Each keystroke in the filter box refilters at once with a fixed string, not a pattern.
    connect(ui_->PoleFiltra, &QLineEdit::textChanged, filtr_, &QSortFilterProxyModel::setFilterFixedString);
    // Only edits by the user (textEdited) count as changed options, so UstawTekst filling a field
    // does not trigger OpcjeZmienione.
    for (auto* pole : {ui_->PoleKluczy, ui_->PoleProb, ui_->PoleZiarna, ui_->PoleWatkow})
        connect(pole, &QLineEdit::textEdited, this, [this] { formularz_.OpcjeZmienione(); });
    connect(ui_->PoleModeli, &QComboBox::currentIndexChanged, this, [this] { formularz_.OpcjeZmienione(); });
    connect(ui_->PrzyciskCenRynku, &QPushButton::clicked, this, qOverload<>(&OknoRynkow::PokazCenyRynku));
    connect(ui_->PrzyciskFirmRynku, &QPushButton::clicked, this, qOverload<>(&OknoRynkow::PokazFirmyRynku));
    // On every selection change, the analysis button is enabled only when a row is selected and
    // the result still matches the options. The formularz is told the model row, or nullopt when
    // none is selected.
    connect(ui_->TabelaRynkow->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        ui_->PrzyciskRynku->setEnabled(WierszZaznaczony() >= 0 && formularz_.WynikAktualny());
        const int w = WierszZaznaczony();
        formularz_.WybranoRynek(w >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(w))
                                       : std::nullopt);
    });
    // Defaults that UstawOknoKomunikatu and UstawWyborPliku can replace.
    okno_komunikatu_ = PokazKomunikatOkna;
    wybor_pliku_ = [](QWidget* nad, const QString& tytul, const QString& filtr, bool zapis) {
        return WybierzPlikQt(nad, tytul, filtr, zapis, QStringLiteral("rynki.json"));
    };
    // Draws empty axes so the chart area is not blank before the first run.
    RysujWykres({});
}

// Owned copies of one market's bids and rings for the firms view.
struct OknoRynkow::FirmyRynku {
    TabelaPrzetargow Tabela;
    WynikPierscieni Wynik;
};

OknoRynkow::~OknoRynkow() = default;

std::string OknoRynkow::Tekst(PoleRynkow pole) const {
    switch (pole) {
    case PoleRynkow::Klucze:
        return ui_->PoleKluczy->text().toStdString();
    case PoleRynkow::Proby:
        return ui_->PoleProb->text().toStdString();
    case PoleRynkow::Ziarno:
        return ui_->PoleZiarna->text().toStdString();
    case PoleRynkow::Watki:
        return ui_->PoleWatkow->text().toStdString();
    }
    return {};
}

void OknoRynkow::UstawTekst(PoleRynkow pole, const std::string& tekst) {
    // The array order must match the order of PoleRynkow, since the enum value is the index.
    QLineEdit* pola[] = {ui_->PoleKluczy, ui_->PoleProb, ui_->PoleZiarna, ui_->PoleWatkow};
    pola[static_cast<int>(pole)]->setText(Q(tekst));
}

ModeleZerowe OknoRynkow::Modele() const {
    // Combo index 1 is Niezalezni and 2 is Staly; any other index, including -1 for an empty
    // combo, means Oba.
    switch (ui_->PoleModeli->currentIndex()) {
    case 1:
        return ModeleZerowe::Niezalezni;
    case 2:
        return ModeleZerowe::Staly;
    default:
        return ModeleZerowe::Oba;
    }
}

void OknoRynkow::UstawModele(ModeleZerowe modele) {
    ui_->PoleModeli->setCurrentIndex(modele == ModeleZerowe::Niezalezni ? 1
                                     : modele == ModeleZerowe::Staly    ? 2
                                                                        : 0);
}

void OknoRynkow::UstawNapis(NapisRynkow napis, const std::string& tekst) {
    // The array order must match the order of NapisRynkow, since the enum value is the index.
    QLabel* napisy[] = {ui_->NapisPlik, ui_->NapisWczytane, ui_->NapisWynik, ui_->NapisUwagi,
                        ui_->NapisRynku};
    auto* etykieta = napisy[static_cast<int>(napis)];
    etykieta->setText(Q(tekst));
    // A label's name is what it shows, so a screen reader reads the value itself.
    etykieta->setAccessibleName(Q(tekst));
}

void OknoRynkow::UstawRynki(const std::vector<WierszRynku>& wiersze) {
    // The model takes a copy, because the formularz keeps its own vector.
    model_->Ustaw(wiersze);
    ui_->TabelaRynkow->resizeColumnsToContents();
    RysujWykres(wiersze);
}

void OknoRynkow::UstawWynikDostepny(bool dostepny) {
    ui_->PrzyciskZapisz->setEnabled(dostepny);
    ui_->PrzyciskRaportu->setEnabled(dostepny);
    // The analysis button also needs a selected row.
    ui_->PrzyciskRynku->setEnabled(dostepny && WierszZaznaczony() >= 0);
}

void OknoRynkow::PokazKomunikat(const std::string& tekst) {
    okno_komunikatu_(this, QString::fromUtf8(kTytul), Q(tekst));
}

// The first flag is ignored here.
void OknoRynkow::UstawWidokiRynku(bool, bool ceny, bool firmy) {
    // The analysis button keeps its own rule (a market not tested says why when asked).
    ui_->PrzyciskCenRynku->setEnabled(ceny);
    ui_->PrzyciskFirmRynku->setEnabled(firmy);
}

namespace {

template <class Okno>
void PokazOkno(Okno* okno) {
    okno->show();
    okno->raise();
    okno->activateWindow();
}

} // namespace

void OknoRynkow::PokazAnalizeRynku(const TabelaOfert& kto, const WynikAnalizy& wynik,
                                   const std::string& tytul) {
    // The window is created once, parented to this one, and reused for each market after that.
    if (!okno_rynku_)
        okno_rynku_ = new OknoAnalizy(this);
    okno_rynku_->Formularz().UstawDane(kto, tytul);
    okno_rynku_->Formularz().PokazWynik(wynik);
    PokazOkno(okno_rynku_);
}

void OknoRynkow::PokazCenyRynku(const TabelaPrzetargow& oferty, const std::string& tytul) {
    if (!okno_cen_)
        okno_cen_ = new OknoCen(this);
    okno_cen_->Formularz().UstawDane(oferty, tytul);
    okno_cen_->setWindowTitle(QStringLiteral("Ekrany cenowe — ") + Q(tytul));
    PokazOkno(okno_cen_);
}

void OknoRynkow::PokazFirmyRynku(const TabelaPrzetargow& oferty, const WynikPierscieni& pierscienie,
                                 const std::string& tytul) {
    // The view keeps references: it gets its own copy, which a new run does not replace under it.
    auto dane = std::make_unique<FirmyRynku>(FirmyRynku{oferty, pierscienie});
    if (!widok_firm_) {
        widok_firm_ = new WidokFirm(this);
        widok_firm_->setWindowFlag(Qt::Window);
        widok_firm_->resize(1100, 760);
    }
    const auto nazwa = QStringLiteral("Firmy i grupy — ") + Q(tytul);
    widok_firm_->setWindowTitle(nazwa);
    widok_firm_->setAccessibleName(nazwa);
    widok_firm_->Pokaz(dane->Tabela, dane->Wynik);
    firmy_rynku_ = std::move(dane);
    PokazOkno(widok_firm_);
}

void OknoRynkow::RysujWykres(const std::vector<WierszRynku>& wiersze) {
    auto* wykres = new QChart;
    wykres->setTitle(QStringLiteral("Rynki: wielkość i siła sygnału"));
    auto* zwykle = new QScatterSeries;
    zwykle->setName(QStringLiteral("pozostałe rynki"));
    zwykle->setColor(QColor(120, 120, 120));
    zwykle->setMarkerSize(7);
    auto* podejrzane = new QScatterSeries;
    podejrzane->setName(QStringLiteral("do sprawdzenia"));
    podejrzane->setColor(QColor(200, 30, 30));
    podejrzane->setMarkerSize(10);
    // The y axis spans at least 0 to 2, even when no market has a strong signal.
    double najwyzej = 2;
    for (const auto& w : wiersze) {
        // Untested markets and markets with no bids are left out; the log x axis cannot place zero
        // bids.
        if (w.Q.empty() || w.OfertLiczba < 1)
            continue;
        // The floor of 1e-300 keeps a q of zero from giving an infinite log. The cap of 25 keeps
        // the axis readable. Example: q 0.001 gives y 3, and q 0 gives 300, which is cut to 25.
        const double y = std::min(25.0, -std::log10(std::max(w.QLiczba, 1e-300)));
        najwyzej = std::max(najwyzej, y);
        (w.DoSprawdzenia ? podejrzane : zwykle)->append(static_cast<double>(w.OfertLiczba), y);
    }
    wykres->addSeries(zwykle);
    wykres->addSeries(podejrzane);
    auto* os_x = new QLogValueAxis;
    os_x->setTitleText(QStringLiteral("oferty w rynku"));
    os_x->setLabelFormat(QStringLiteral("%g"));
    os_x->setBase(10);
    // A market with more than a million bids falls outside the x range.
    os_x->setRange(1, 1e6);
    auto* os_y = new QValueAxis;
    os_y->setTitleText(QStringLiteral("−log₁₀ q najsilniejszego sygnału"));
    // The top is rounded up, so a highest y of 3.2 gives an axis from 0 to 4.
    os_y->setRange(0, std::ceil(najwyzej));
    wykres->addAxis(os_x, Qt::AlignBottom);
    wykres->addAxis(os_y, Qt::AlignLeft);
    for (auto* s : {zwykle, podejrzane}) {
        s->attachAxis(os_x);
        s->attachAxis(os_y);
    }
    // setChart releases the previous chart without deleting it, so the old one is deleted here
    // after the swap.
    auto* stary = ui_->ObrazRynkow->chart();
    ui_->ObrazRynkow->setChart(wykres);
    delete stary;
}

bool OknoRynkow::OtworzPlik(const QString& sciezka) {
    OpcjeWczytywania opcje;
    // The column mapping typed in the window goes along with the path.
    opcje.Kolumny = ui_->PoleKolumn->text().toStdString();
    return formularz_.Otworz(sciezka.toStdString(), opcje);
}

void OknoRynkow::Otworz() {
    const auto sciezka = WybierzPlikDanych(wybor_pliku_, this);
    // An empty path means the dialog was cancelled.
    if (!sciezka.isEmpty())
        OtworzPlik(sciezka);
}

int OknoRynkow::WierszZaznaczony() const {
    const auto zaznaczone = ui_->TabelaRynkow->selectionModel()->selectedRows();
    if (zaznaczone.isEmpty())
        return -1;
    // The selection is in the proxy's sorted and filtered order, so it is mapped back to the model
    // row the formularz indexes.
    return filtr_->mapToSource(zaznaczone.front()).row();
}

void OknoRynkow::Uruchom() {
    // Refuses a second run while one is in progress.
    if (trwa_)
        return;
    auto zadanie = formularz_.CzytajZadanie();
    // A null task means the formularz refused the input and has already said why.
    if (!zadanie)
        return;
    trwa_ = true;
    przerwij_ = false;
    ui_->PrzyciskUruchom->setEnabled(false);
    // These locals are captured by reference by both lambdas, so they must not be used past this
    // call.
    std::mutex zamek;
    PostepRynkow stan;
    stan.Wszystkie = static_cast<std::int64_t>(zadanie->Rynki.size());
    std::optional<WynikRynkow> wynik;
    const OpisPostepu opis{QStringLiteral("PostepRynkow"),
                           QString::fromUtf8(kTytul),
                           QStringLiteral("Badanie rynków…"),
                           QStringLiteral("Przerwij"),
                           500,
                           50};
    const std::exception_ptr blad = PracujWTle(
        this, opis,
        [&](const std::atomic<bool>& zatrzymaj) {
            wynik = AnalizujRynki(
                zadanie->Rynki, zadanie->Opcje, {},
                [&](const PostepRynkow& p) {
                    std::lock_guard l(zamek);
                    stan = p;
                },
                [&] { return zatrzymaj.load(); });
        },
        [&](QProgressDialog& dialog) {
            // The dialog reads the same snapshot under the same lock, so it never sees a
            // half-copied state.
            std::lock_guard l(zamek);
            // At least 1, so an empty set of markets does not divide by zero.
            const auto n = std::max<std::int64_t>(1, stan.Wszystkie);
            QString biezace;
            for (const auto& r : stan.Biezace)
                biezace += (biezace.isEmpty() ? QString() : QStringLiteral(", ")) + Q(r);
            dialog.setLabelText(QStringLiteral("Rynki gotowe: %1 z %2 (%3 %).\nW toku: %4")
                                    .arg(stan.Gotowe)
                                    .arg(stan.Wszystkie)
                                    .arg(100 * stan.Gotowe / n)
                                    .arg(biezace.isEmpty() ? QStringLiteral("—") : biezace));
            // The value is in thousandths: 3 of 8 markets gives 375 here and 37 % in the label, by
            // integer division.
            dialog.setValue(static_cast<int>(1000 * stan.Gotowe / n));
        },
        przerwij_);
    trwa_ = false;
    ui_->PrzyciskUruchom->setEnabled(true);
    if (blad) {
        // The exception is rethrown only to reach it as std::exception for the formularz's
        // message.
        try {
            std::rethrow_exception(blad);
        } catch (const std::exception& e) {
            formularz_.PokazBlad(e);
        }
        return;
    }
    // No result is shown when the work left wynik empty.
    if (wynik)
        formularz_.PokazWynik(std::move(*wynik), std::move(zadanie->Uwagi), std::move(zadanie->Rynki));
}

bool OknoRynkow::Zapisz(const QString& sciezka, const std::string& tresc) {
    QString powod;
    if (ZapiszTekst(sciezka, tresc, powod))
        return true;
    // The message names only the file, not its full path, along with the reason ZapiszTekst gave.
    PokazKomunikat(TekstBleduZapisu(QFileInfo(sciezka).fileName().toStdString(), powod.toStdString()));
    return false;
}

void OknoRynkow::ZapiszJson() {
    // A result run with other options is refused, so the saved file always matches the settings.
    if (!formularz_.WynikAktualny()) {
        PokazKomunikat("Wynik nie odpowiada już ustawieniom; uruchom analizę ponownie, zanim go zapiszesz.");
        return;
    }
    const auto sciezka = WybierzZapis(wybor_pliku_, this, QStringLiteral("Zapisz ranking rynków"),
                                      QStringLiteral("JSON (*.json)"), QStringLiteral(".json"));
    if (sciezka.isEmpty())
        return;
    Zapisz(sciezka, formularz_.Json());
}

void OknoRynkow::ZapiszRaport() {
    if (!formularz_.WynikAktualny()) {
        PokazKomunikat("Wynik nie odpowiada już ustawieniom; uruchom analizę ponownie, zanim go zapiszesz.");
        return;
    }
    // The report text is built by the formularz for the date the dialog helper passes in, and any
    // failure goes to the message box.
    ZapiszRaportOkna(
        wybor_pliku_, this, [this](const std::string& dnia) { return formularz_.Raport(dnia); },
        [this](const std::string& tekst) { PokazKomunikat(tekst); });
}

void OknoRynkow::PokazRynek() {
    const int wiersz = WierszZaznaczony();
    // The model row is handed on as is, since the formularz holds the rows in the same order.
    if (wiersz >= 0)
        formularz_.OtworzAnalizeRynku(static_cast<std::size_t>(wiersz));
}

void OknoRynkow::PokazCenyRynku() {
    const int wiersz = WierszZaznaczony();
    if (wiersz >= 0)
        formularz_.OtworzCenyRynku(static_cast<std::size_t>(wiersz));
}

void OknoRynkow::PokazFirmyRynku() {
    const int wiersz = WierszZaznaczony();
    if (wiersz >= 0)
        formularz_.OtworzFirmyRynku(static_cast<std::size_t>(wiersz));
}

void OknoRynkow::closeEvent(QCloseEvent* zdarzenie) {
    // While a run is in progress, closing only asks it to stop and the window stays open; the
    // close has to be repeated once the run has ended.
    if (trwa_) {
        przerwij_ = true;
        zdarzenie->ignore();
        return;
    }
    QWidget::closeEvent(zdarzenie);
}

} // namespace zmowy
