#include "forms/oknoanalizy.hpp"
#include "forms/dostepnosc.hpp"
#include "forms/okno_danych.hpp"
#include "forms/oknocen.hpp"
#include "forms/oknorynkow.hpp"
#include "forms/praca_w_tle.hpp"
#include "forms/widokfirm.hpp"

#include "analysis/pierscienie.hpp"

#include "behaviour/pomoc.hpp"
#include "behaviour/teksty_analizy.hpp"
#include "numbers/liczby.hpp"
#include "report/raport_pdf.hpp"
#include "ui_OknoAnalizy.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QTextBrowser>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <exception>
#include <numeric>
#include <optional>

namespace zmowy {

struct DaneFirm {
    TabelaPrzetargow Tabela;
    WynikPierscieni Wynik;
};

namespace {

QString Q(const std::string& tekst) {
    return QString::fromStdString(tekst);
}

/// A hyphen between two letters or digits as a no-break hyphen, so that a wrapped label never splits
/// "C-score" or "Benjaminiego-Hochberga" over two lines.
QString BezDzielenia(QString tekst) {
    static const QRegularExpression lacznik(QStringLiteral("(?<=\\w)-(?=\\w)"));
    return tekst.replace(lacznik, QString(QChar(0x2011)));
}

/// A file's path from a drop: the first local file, or empty.
QString PlikUpuszczony(const QMimeData* dane) {
    if (!dane || !dane->hasUrls())
        return {};
    for (const QUrl& url : dane->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

QString WybierzPlik(QWidget* rodzic, const QString& tytul, const QString& filtr, bool zapis,
                    const QString& proponowana) {
    const PolskieTekstyQt polskie;
    return zapis ? QFileDialog::getSaveFileName(rodzic, tytul, proponowana, filtr)
                 : QFileDialog::getOpenFileName(rodzic, tytul, proponowana, filtr);
}

/// How many recent files the menu keeps.
constexpr int kOstatnich = 8;

} // namespace

ModelPar::ModelPar(const FormularzAnalizy& formularz, QObject* rodzic)
    : QAbstractTableModel(rodzic), formularz_(formularz) {}

void ModelPar::Odswiez() {
    filtr_ = -1;
    kolumna_ = -1;
    beginResetModel();
    Uloz();
    endResetModel();
}

void ModelPar::UstawFiltr(int oferent) {
    filtr_ = oferent;
    beginResetModel();
    Uloz();
    endResetModel();
}

void ModelPar::Uloz() {
    const WynikAnalizy* w = formularz_.Wynik();
    kolejnosc_.clear();
    if (!w)
        return;
    for (std::size_t i = 0; i < w->Pary.size(); ++i)
        if (filtr_ < 0 || static_cast<int>(w->Pary[i].a) == filtr_ ||
            static_cast<int>(w->Pary[i].b) == filtr_)
            kolejnosc_.push_back(static_cast<std::uint32_t>(i));
    if (kolumna_ >= 0)
        Sortuj();
}

int ModelPar::rowCount(const QModelIndex& rodzic) const {
    return rodzic.isValid() ? 0 : static_cast<int>(kolejnosc_.size());
}

int ModelPar::columnCount(const QModelIndex& rodzic) const {
    return rodzic.isValid() ? 0 : kLiczbaKolumnPar;
}

const Para& ModelPar::ParaWiersza(int wiersz) const {
    return formularz_.Wynik()->Pary[kolejnosc_[static_cast<std::size_t>(wiersz)]];
}

QVariant ModelPar::data(const QModelIndex& indeks, int rola) const {
    if (!indeks.isValid() || indeks.row() >= rowCount())
        return {};
    const Para& p = ParaWiersza(indeks.row());
    const auto kolumna = static_cast<KolumnaPary>(indeks.column());
    switch (rola) {
    case Qt::DisplayRole:
        return Q(TekstKomorkiPary(*formularz_.Tabela(), *formularz_.Wynik(), p, kolumna));
    case Qt::ToolTipRole: {
        // Every digit of a rounded number.
        const QString pelna =
            Q(TekstKomorkiPary(*formularz_.Tabela(), *formularz_.Wynik(), p, kolumna, true));
        return pelna == Q(TekstKomorkiPary(*formularz_.Tabela(), *formularz_.Wynik(), p, kolumna))
                   ? QVariant()
                   : QVariant(pelna);
    }
    case Qt::UserRole:
        return WartoscKomorkiPary(*formularz_.Wynik(), p, kolumna);
    case Qt::BackgroundRole:
        if (PodejrzanaWWyniku(*formularz_.Wynik(), p))
            return QColor(255, 215, 205);
        return {};
    case Qt::TextAlignmentRole:
        if (kolumna != KolumnaPary::OferentA && kolumna != KolumnaPary::OferentB)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant ModelPar::headerData(int sekcja, Qt::Orientation orientacja, int rola) const {
    if (orientacja == Qt::Horizontal && sekcja >= 0 && sekcja < kLiczbaKolumnPar) {
        if (rola == Qt::DisplayRole)
            return Q(kNaglowkiPar[static_cast<std::size_t>(sekcja)]);
        if (rola == Qt::ToolTipRole)
            return Q(kOpisyKolumnPar[static_cast<std::size_t>(sekcja)]);
        return {};
    }
    // The row's header names the pair, so the names stay in sight however far the table scrolls right.
    if (orientacja == Qt::Vertical && sekcja >= 0 && sekcja < rowCount() &&
        (rola == Qt::DisplayRole || rola == Qt::ToolTipRole)) {
        const Para& p = ParaWiersza(sekcja);
        const auto& nazwy = formularz_.Tabela()->Oferenci;
        return QString::number(sekcja + 1) + QStringLiteral(". ") + Q(nazwy[p.a]) + QStringLiteral(" – ") +
               Q(nazwy[p.b]);
    }
    return {};
}

void ModelPar::sort(int kolumna, Qt::SortOrder kolejnosc) {
    const WynikAnalizy* w = formularz_.Wynik();
    if (!w || kolumna < 0 || kolumna >= kLiczbaKolumnPar)
        return;
    kolumna_ = kolumna;
    porzadek_ = kolejnosc;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    Sortuj();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ModelPar::Sortuj() {
    const WynikAnalizy* w = formularz_.Wynik();
    const int kolumna = kolumna_;
    const Qt::SortOrder kolejnosc = porzadek_;
    const auto k = static_cast<KolumnaPary>(kolumna);
    const auto& pary = w->Pary;
    const auto& tabela = *formularz_.Tabela();
    // Ties keep the result's order (by the lower tail), whichever way the column goes.
    const auto Mniejsza = [&](std::uint32_t x, std::uint32_t y) {
        const Para &a = pary[x], &b = pary[y];
        if (k == KolumnaPary::OferentA)
            return tabela.Oferenci[a.a] < tabela.Oferenci[b.a];
        if (k == KolumnaPary::OferentB)
            return tabela.Oferenci[a.b] < tabela.Oferenci[b.b];
        if (k == KolumnaPary::Podejrzana)
            return Podejrzana(a) && !Podejrzana(b);
        if (k == KolumnaPary::PodejrzanaStala)
            return PodejrzanaStala(a) && !PodejrzanaStala(b);
        return WartoscKomorkiPary(*w, a, k) < WartoscKomorkiPary(*w, b, k);
    };
    std::sort(kolejnosc_.begin(), kolejnosc_.end());
    if (kolejnosc == Qt::AscendingOrder)
        std::stable_sort(kolejnosc_.begin(), kolejnosc_.end(), Mniejsza);
    else
        std::stable_sort(kolejnosc_.begin(), kolejnosc_.end(),
                         [&](std::uint32_t x, std::uint32_t y) { return Mniejsza(y, x); });
}

OknoAnalizy::OknoAnalizy(QWidget* rodzic)
    : QMainWindow(rodzic), ui_(std::make_unique<Ui::OknoAnalizy>()), formularz_(*this),
      model_par_(new ModelPar(formularz_, this)), okno_komunikatu_(PokazKomunikatOkna),
      wybor_pliku_(WybierzPlik) {
    ZainstalujDostepnePolaWyboru();
    ui_->setupUi(this);
    setWindowTitle(Q(kTytulOknaAnalizy));
    setAcceptDrops(true);

    namespace p = podpisy_analizy;
    ui_->PrzyciskOtworz->setText(Q(p::kOtworz));
    ui_->PodpisPostaci->setText(Q(p::kPostac));
    for (const auto& t : p::kPostaci)
        ui_->PolePostaci->addItem(Q(t));
    ui_->PodpisKlucza->setText(Q(p::kKlucz));
    for (const auto& t : p::kKlucze)
        ui_->PoleKlucza->addItem(Q(t));
    ui_->PodpisCyfrCpv->setText(Q(p::kCyfryCpv));
    ui_->PodpisObszarow->setText(Q(p::kObszary));
    ui_->PodpisProb->setText(Q(p::kProby));
    ui_->PoleProb->setPlaceholderText(Q(p::kDomyslnie));
    ui_->PodpisZiarna->setText(Q(p::kZiarno));
    ui_->PodpisModelu->setText(Q(p::kModele));
    for (const auto& t : p::kModeleZerowe)
        ui_->PoleModelu->addItem(Q(t));
    ui_->PodpisRozgrzewki->setText(Q(p::kRozgrzewka));
    ui_->PodpisPrzerzedzenia->setText(Q(p::kPrzerzedzenie));
    ui_->PoleRozgrzewki->setPlaceholderText(Q(p::kDomyslnie));
    ui_->PolePrzerzedzenia->setPlaceholderText(Q(p::kDomyslnie));
    ui_->PrzyciskUruchom->setText(Q(p::kUruchom));
    ui_->PrzyciskZapiszJson->setText(Q(p::kZapiszJson));
    ui_->PrzyciskZapiszCsv->setText(Q(p::kZapiszCsv));
    ui_->PrzyciskZapiszRaport->setText(Q(p::kZapiszRaport));
    ui_->ZakladkiWynikow->setTabText(0, Q(p::kZakladkaPar));
    ui_->ZakladkiWynikow->setTabText(1, Q(p::kZakladkaMapy));
    ui_->MapaPar->UstawFormularz(&formularz_);
    ui_->NapisPlik->setText(Q(p::kBrakPliku));
    ui_->TabelaOferentow->setColumnCount(2);
    ui_->TabelaOferentow->setHorizontalHeaderLabels(
        {Q(p::kNaglowkiOferentow[0]), Q(p::kNaglowkiOferentow[1])});
    ui_->TabelaOferentow->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui_->TabelaOferentow->verticalHeader()->hide();

    ui_->TabelaPar->setModel(model_par_);
    ui_->TabelaPar->horizontalHeader()->setSortIndicator(static_cast<int>(KolumnaPary::PDolny),
                                                         Qt::AscendingOrder);
    ui_->TabelaPar->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    connect(ui_->PrzyciskOtworz, &QPushButton::clicked, this, &OknoAnalizy::Otworz);
    connect(ui_->PrzyciskUruchom, &QPushButton::clicked, this, &OknoAnalizy::Uruchom);
    connect(ui_->PrzyciskZapiszJson, &QPushButton::clicked, this, &OknoAnalizy::ZapiszJson);
    connect(ui_->PrzyciskZapiszCsv, &QPushButton::clicked, this, &OknoAnalizy::ZapiszCsv);
    connect(ui_->PrzyciskZapiszRaport, &QPushButton::clicked, this, &OknoAnalizy::ZapiszRaport);

    // The pair table: names in the row headers, room for the table, copy, a context menu, a filter.
    ui_->TabelaPar->verticalHeader()->setMaximumWidth(300);
    // Rows as tall as a line of text, so that the table shows as many pairs as it can.
    const int wiersz = fontMetrics().height() + 6;
    for (QTableView* t :
         {static_cast<QTableView*>(ui_->TabelaPar), static_cast<QTableView*>(ui_->TabelaOferentow)}) {
        t->verticalHeader()->setMinimumSectionSize(wiersz);
        t->verticalHeader()->setDefaultSectionSize(wiersz);
    }
    ui_->TabelaPar->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui_->TabelaPar->setTextElideMode(Qt::ElideMiddle);
    ui_->TabelaPar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui_->TabelaPar, &QWidget::customContextMenuRequested, this, &OknoAnalizy::PokazMenuPar);
    ui_->PodpisFiltru->setText(Q(p::kFiltr));
    ui_->PoleFiltru->addItem(Q(p::kWszyscyOferenci), -1);
    connect(ui_->PoleFiltru, &QComboBox::currentIndexChanged, this,
            [this](int i) { model_par_->UstawFiltr(i < 0 ? -1 : ui_->PoleFiltru->itemData(i).toInt()); });
    // The filter sits beside the tabs' titles, so that the table keeps the row it would take.
    auto* rog = new QWidget(ui_->ZakladkiWynikow);
    auto* uklad_rogu = new QHBoxLayout(rog);
    uklad_rogu->setContentsMargins(0, 0, 4, 2);
    uklad_rogu->addWidget(ui_->PodpisFiltru);
    uklad_rogu->addWidget(ui_->PoleFiltru);
    ui_->ZakladkiWynikow->setCornerWidget(rog, Qt::TopRightCorner);
    connect(ui_->ZakladkiWynikow, &QTabWidget::currentChanged, rog,
            [this, rog](int i) { rog->setVisible(ui_->ZakladkiWynikow->widget(i) == ui_->ZakladkaPar); });
    // The texts take a few lines, the tables and the map the rest; the splitter gives either more.
    ui_->PodzialWynikow->setStretchFactor(0, 0);
    ui_->PodzialWynikow->setStretchFactor(1, 1);
    ui_->PodzialWynikow->setSizes({4 * fontMetrics().height(), 10000});

    // The heat map's tools.
    ui_->PrzyciskPowieksz->setText(Q(p::kPowieksz));
    ui_->PrzyciskPomniejsz->setText(Q(p::kPomniejsz));
    ui_->PrzyciskDopasuj->setText(Q(p::kDopasuj));
    ui_->PrzyciskEksportPng->setText(Q(p::kEksportPng));
    ui_->PrzyciskEksportSvg->setText(Q(p::kEksportSvg));
    connect(ui_->PrzyciskPowieksz, &QPushButton::clicked, ui_->MapaPar, &WidokMapyPar::Powieksz);
    connect(ui_->PrzyciskPomniejsz, &QPushButton::clicked, ui_->MapaPar, &WidokMapyPar::Pomniejsz);
    connect(ui_->PrzyciskDopasuj, &QPushButton::clicked, ui_->MapaPar, &WidokMapyPar::Dopasuj);
    connect(ui_->PrzyciskEksportPng, &QPushButton::clicked, this, &OknoAnalizy::EksportujPng);
    connect(ui_->PrzyciskEksportSvg, &QPushButton::clicked, this, &OknoAnalizy::EksportujSvg);
    ui_->NapisKomorki->setText(Q(p::kKomorkaMapy));
    connect(ui_->MapaPar, &WidokMapyPar::KomorkaWybrana, this, [this](const QString& tekst, QRect obszar) {
        ui_->NapisKomorki->setText(tekst.isEmpty() ? Q(podpisy_analizy::kKomorkaMapy) : tekst);
        ui_->PrzewijanieMapy->ensureVisible(obszar.center().x(), obszar.center().y(), obszar.width() + 20,
                                            obszar.height() + 20);
    });

    // A result stops matching the boxes as soon as one of them changes.
    for (QLineEdit* e :
         {ui_->PoleObszarow, ui_->PoleProb, ui_->PoleZiarna, ui_->PoleRozgrzewki, ui_->PolePrzerzedzenia})
        connect(e, &QLineEdit::textChanged, this, [this] { formularz_.OpcjeZmienione(); });
    connect(ui_->PoleModelu, &QComboBox::currentIndexChanged, this, [this] { formularz_.OpcjeZmienione(); });

    ui_->PanelWerdyktu->setText(Q(p::kWerdyktPoAnalizie));
    ZbudujMenu();
    UstawDostepnosc();
    resize(1000, 760);
}

void OknoAnalizy::ZbudujMenu() {
    namespace p = podpisy_analizy;
    const auto Akcja = [this](QMenu* menu, const char* nazwa, const char* tekst, const QKeySequence& skrot,
                              auto slot) {
        QAction* a = menu->addAction(Q(tekst));
        a->setObjectName(QString::fromLatin1(nazwa));
        if (!skrot.isEmpty())
            a->setShortcut(skrot);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* plik = ui_->PasekMenu->addMenu(Q(p::kMenuPlik));
    Akcja(plik, "AkcjaOtworz", p::kOtworz, QKeySequence::Open, &OknoAnalizy::Otworz);
    menu_ostatnich_ = plik->addMenu(Q(p::kOstatnie));
    menu_ostatnich_->setObjectName(QStringLiteral("MenuOstatnich"));
    connect(menu_ostatnich_, &QMenu::aboutToShow, this, &OknoAnalizy::OdswiezOstatnie);
    plik->addSeparator();
    Akcja(plik, "AkcjaUruchom", p::kUruchom, QKeySequence(Qt::Key_F5), &OknoAnalizy::Uruchom);
    plik->addSeparator();
    Akcja(plik, "AkcjaZapiszRaport", p::kZapiszRaport, QKeySequence::Save, &OknoAnalizy::ZapiszRaport);
    Akcja(plik, "AkcjaZapiszJson", p::kZapiszJson, {}, &OknoAnalizy::ZapiszJson);
    Akcja(plik, "AkcjaZapiszCsv", p::kZapiszCsv, {}, &OknoAnalizy::ZapiszCsv);
    Akcja(plik, "AkcjaEksportPng", p::kEksportPng, {}, &OknoAnalizy::EksportujPng);
    Akcja(plik, "AkcjaEksportSvg", p::kEksportSvg, {}, &OknoAnalizy::EksportujSvg);
    plik->addSeparator();
    Akcja(plik, "AkcjaZamknij", p::kZamknij, QKeySequence::Close, &QWidget::close);
    QMenu* edycja = ui_->PasekMenu->addMenu(Q(p::kMenuEdycja));
    QAction* kopiuj = Akcja(edycja, "AkcjaKopiuj", p::kKopiuj, QKeySequence::Copy, &OknoAnalizy::KopiujPary);
    // Ctrl+C copies pairs while the pair table has the focus; a label's selection copies itself elsewhere.
    kopiuj->setShortcutContext(Qt::WidgetShortcut);
    ui_->TabelaPar->addAction(kopiuj);
    QMenu* widoki = ui_->PasekMenu->addMenu(QStringLiteral("&Widoki"));
    Akcja(widoki, "AkcjaEkrany", "Ekrany cenowe przetargów…", QKeySequence(Qt::CTRL | Qt::Key_1),
          &OknoAnalizy::PokazEkrany);
    Akcja(widoki, "AkcjaFirmy", "Firmy i grupy…", QKeySequence(Qt::CTRL | Qt::Key_2),
          &OknoAnalizy::PokazFirmy);
    Akcja(widoki, "AkcjaRynki", "Rynki kraju…", QKeySequence(Qt::CTRL | Qt::Key_3), &OknoAnalizy::PokazRynki);
    QMenu* pomoc = ui_->PasekMenu->addMenu(Q(p::kMenuPomoc));
    Akcja(pomoc, "AkcjaPomoc", p::kPomoc, QKeySequence(Qt::Key_F1), &OknoAnalizy::PokazPomoc);
    Akcja(pomoc, "AkcjaOProgramie", p::kOProgramie, {}, &OknoAnalizy::PokazOProgramie);
    for (const char* n : {"AkcjaZapiszRaport", "AkcjaZapiszJson", "AkcjaZapiszCsv"})
        OknoAnalizy::Akcja(n)->setEnabled(false);
    for (const char* n : {"AkcjaEksportPng", "AkcjaEksportSvg"})
        OknoAnalizy::Akcja(n)->setEnabled(false);
}

QAction* OknoAnalizy::Akcja(const char* nazwa) const {
    return findChild<QAction*>(QString::fromLatin1(nazwa));
}

void OknoAnalizy::UstawDostepnosc() {
    namespace p = podpisy_analizy;
    // Each control named after the caption a sighted user reads beside it (without its colon), never
    // after its present value.
    const auto Nazwa = [](const char* podpis) {
        QString t = Q(podpis);
        while (t.endsWith(QLatin1Char(':')) || t.endsWith(QChar(0x2026)))
            t.chop(1);
        return t;
    };
    setAccessibleName(Q(kTytulOknaAnalizy));
    ui_->PolePostaci->setAccessibleName(Nazwa(p::kPostac));
    ui_->PolePostaci->setAccessibleDescription(QStringLiteral("Jak odczytać plik z danymi."));
    ui_->PoleKlucza->setAccessibleName(Nazwa(p::kKlucz));
    ui_->PoleKlucza->setAccessibleDescription(QStringLiteral("Co w pliku OCDS jest obszarem rynku."));
    ui_->PoleCyfrCpv->setAccessibleName(Nazwa(p::kCyfryCpv));
    ui_->PoleObszarow->setAccessibleName(Nazwa(p::kObszary));
    ui_->PoleObszarow->setAccessibleDescription(QStringLiteral("Puste: tyle obszarów, ile jest w danych."));
    ui_->PoleProb->setAccessibleName(Nazwa(p::kProby));
    ui_->PoleZiarna->setAccessibleName(Nazwa(p::kZiarno));
    ui_->PoleModelu->setAccessibleName(Nazwa(p::kModele));
    ui_->PoleModelu->setAccessibleDescription(
        QStringLiteral("Względem którego modelu zerowego testować: niezależnych oferentów, stałych brzegów "
                       "albo obu."));
    ui_->PoleRozgrzewki->setAccessibleName(Nazwa(p::kRozgrzewka));
    ui_->PolePrzerzedzenia->setAccessibleName(Nazwa(p::kPrzerzedzenie));
    ui_->PoleFiltru->setAccessibleName(Nazwa(p::kFiltr));
    ui_->TabelaOferentow->setAccessibleName(QStringLiteral("Oferenci w danych"));
    ui_->TabelaOferentow->setAccessibleDescription(
        QStringLiteral("Nazwa każdego oferenta i liczba obszarów, w których złożył ofertę (k)."));
    ui_->TabelaPar->setAccessibleDescription(
        QStringLiteral("Nagłówek wiersza podaje parę oferentów; Ctrl+C kopiuje zaznaczone wiersze."));
    ui_->PanelWerdyktu->setAccessibleDescription(Q(p::kWerdykt));
    ui_->NapisOdczytu->setAccessibleDescription(Q(p::kOdczyt));
    ui_->NapisNieaktualny->setAccessibleDescription(QStringLiteral("Stan wyniku"));
    ui_->NapisKomorki->setAccessibleDescription(QStringLiteral("Wybrana komórka mapy par"));

    // The result's texts are tab stops (their text can be selected and read from the keyboard); the
    // scroll areas around them and the map are not.
    for (QLabel* l : {ui_->NapisNieaktualny, ui_->PanelWerdyktu, ui_->NapisOdczytu, ui_->NapisObserwacja,
                      ui_->NapisTestKolizji, ui_->NapisTestObszarow, ui_->NapisTestStalego, ui_->NapisPary,
                      ui_->NapisUwagi, ui_->NapisKomorki}) {
        l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        l->setFocusPolicy(Qt::StrongFocus);
    }
    ui_->PrzewijanieTekstow->setFocusPolicy(Qt::NoFocus);
    ui_->PrzewijanieMapy->setFocusPolicy(Qt::NoFocus);

    // The tab order follows the reading order: the file and what was read, the settings, the verdict and
    // the texts, the results, the saves.
    const QList<QWidget*> kolejnosc = {ui_->PrzyciskOtworz,     ui_->PolePostaci,
                                       ui_->PoleKlucza,         ui_->PoleCyfrCpv,
                                       ui_->TabelaOferentow,    ui_->PoleObszarow,
                                       ui_->PoleProb,           ui_->PoleZiarna,
                                       ui_->PrzyciskUruchom,    ui_->PoleModelu,
                                       ui_->PoleRozgrzewki,     ui_->PolePrzerzedzenia,
                                       ui_->NapisNieaktualny,   ui_->PanelWerdyktu,
                                       ui_->NapisOdczytu,       ui_->NapisObserwacja,
                                       ui_->NapisTestKolizji,   ui_->NapisTestObszarow,
                                       ui_->NapisTestStalego,   ui_->NapisPary,
                                       ui_->NapisUwagi,         ui_->ZakladkiWynikow,
                                       ui_->PoleFiltru,         ui_->TabelaPar,
                                       ui_->PrzyciskPowieksz,   ui_->PrzyciskPomniejsz,
                                       ui_->PrzyciskDopasuj,    ui_->PrzyciskEksportPng,
                                       ui_->PrzyciskEksportSvg, ui_->MapaPar,
                                       ui_->NapisKomorki,       ui_->PrzyciskZapiszJson,
                                       ui_->PrzyciskZapiszCsv,  ui_->PrzyciskZapiszRaport};
    for (int i = 0; i + 1 < kolejnosc.size(); ++i)
        setTabOrder(kolejnosc[i], kolejnosc[i + 1]);
}

void OknoAnalizy::UstawUstawienia(std::unique_ptr<QSettings> ustawienia) {
    ustawienia_ = std::move(ustawienia);
}

namespace {

QSettings& Ustawienia(std::unique_ptr<QSettings>& ustawienia) {
    if (!ustawienia)
        ustawienia = std::make_unique<QSettings>(QStringLiteral("zmowy"), QStringLiteral("zmowy"));
    return *ustawienia;
}

} // namespace

QStringList OknoAnalizy::OstatniePliki() const {
    auto& u = const_cast<OknoAnalizy*>(this)->ustawienia_;
    return Ustawienia(u).value(QStringLiteral("analiza/ostatnie")).toStringList();
}

void OknoAnalizy::DodajOstatni(const QString& sciezka) {
    QStringList lista = OstatniePliki();
    const QString pelna = QFileInfo(sciezka).absoluteFilePath();
    lista.removeAll(pelna);
    lista.prepend(pelna);
    while (lista.size() > kOstatnich)
        lista.removeLast();
    QSettings& u = Ustawienia(ustawienia_);
    u.setValue(QStringLiteral("analiza/ostatnie"), lista);
    u.setValue(QStringLiteral("analiza/folder_danych"), QFileInfo(pelna).absolutePath());
}

void OknoAnalizy::OdswiezOstatnie() {
    menu_ostatnich_->clear();
    const QStringList lista = OstatniePliki();
    if (lista.isEmpty())
        menu_ostatnich_->addAction(Q(podpisy_analizy::kBrakOstatnich))->setEnabled(false);
    for (int i = 0; i < lista.size(); ++i) {
        const QString sciezka = lista[i];
        QAction* a = menu_ostatnich_->addAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(sciezka).fileName()));
        a->setToolTip(sciezka);
        a->setEnabled(!trwa_);
        connect(a, &QAction::triggered, this, [this, sciezka] { OtworzPlik(sciezka); });
    }
}

QString OknoAnalizy::SciezkaZapisu(const char* tytul, const char* filtr, const char* przyrostek,
                                   const char* rozszerzenie) {
    if (const std::string powod = formularz_.PowodOdmowyZapisu(); !powod.empty()) {
        PokazKomunikat(powod);
        return {};
    }
    QSettings& u = Ustawienia(ustawienia_);
    QString folder = u.value(QStringLiteral("analiza/folder_zapisu")).toString();
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = sciezka_danych_.isEmpty() ? QDir::homePath() : QFileInfo(sciezka_danych_).absolutePath();
    const QString proponowana =
        QDir(folder).filePath(Q(NazwaProponowana(formularz_.NazwaPliku(), przyrostek, rozszerzenie)));
    QString sciezka = wybor_pliku_(this, Q(tytul), Q(filtr), true, proponowana);
    if (sciezka.isEmpty())
        return {};
    sciezka = Q(ZRozszerzeniem(sciezka.toStdString(), rozszerzenie));
    u.setValue(QStringLiteral("analiza/folder_zapisu"), QFileInfo(sciezka).absolutePath());
    return sciezka;
}

void OknoAnalizy::Zapisano(const QString& sciezka) {
    const QString tekst = Q(podpisy_analizy::kZapisano).arg(QDir::toNativeSeparators(sciezka));
    ui_->PasekStanu->showMessage(tekst);
    // A screen reader hears the confirmation as it appears.
    QAccessibleEvent zdarzenie(ui_->PasekStanu, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&zdarzenie);
}

QString OknoAnalizy::TekstZaznaczonychPar() const {
    const WynikAnalizy* w = formularz_.Wynik();
    if (!w || !ui_->TabelaPar->selectionModel())
        return {};
    std::vector<std::size_t> pary;
    QModelIndexList wiersze = ui_->TabelaPar->selectionModel()->selectedRows();
    std::sort(wiersze.begin(), wiersze.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& i : wiersze)
        pary.push_back(model_par_->IndeksPary(i.row()));
    std::vector<KolumnaPary> kolumny;
    const QHeaderView* naglowek = ui_->TabelaPar->horizontalHeader();
    for (int v = 0; v < naglowek->count(); ++v) {
        const int c = naglowek->logicalIndex(v);
        if (!ui_->TabelaPar->isColumnHidden(c))
            kolumny.push_back(static_cast<KolumnaPary>(c));
    }
    return Q(TsvPar(*formularz_.Tabela(), *w, pary, kolumny));
}

void OknoAnalizy::KopiujPary() {
    const QString tekst = TekstZaznaczonychPar();
    if (!tekst.isEmpty())
        QApplication::clipboard()->setText(tekst);
}

void OknoAnalizy::UstawFiltr(int oferent) {
    const int i = ui_->PoleFiltru->findData(oferent);
    ui_->PoleFiltru->setCurrentIndex(i < 0 ? 0 : i);
}

void OknoAnalizy::PokazMenuPar(const QPoint& punkt) {
    namespace p = podpisy_analizy;
    const WynikAnalizy* w = formularz_.Wynik();
    QMenu menu(this);
    menu.addAction(Akcja("AkcjaKopiuj"));
    QAction* wszystko = menu.addAction(Q(p::kKopiujWszystko));
    connect(wszystko, &QAction::triggered, this, [this] {
        ui_->TabelaPar->selectAll();
        KopiujPary();
    });
    wszystko->setEnabled(w && model_par_->rowCount() > 0);
    const QModelIndex indeks = ui_->TabelaPar->indexAt(punkt);
    if (w && indeks.isValid()) {
        menu.addSeparator();
        const Para& para = model_par_->ParaWiersza(indeks.row());
        for (const std::uint32_t o : {para.a, para.b})
            connect(menu.addAction(Q(p::kTylkoOferenta).arg(Q(formularz_.Tabela()->Oferenci[o]))),
                    &QAction::triggered, this, [this, o] { UstawFiltr(static_cast<int>(o)); });
    }
    if (model_par_->Filtr() >= 0)
        connect(menu.addAction(Q(p::kCzyscFiltr)), &QAction::triggered, this, [this] { UstawFiltr(-1); });
    menu.addSeparator();
    menu.addAction(Akcja("AkcjaZapiszCsv"));
    menu.exec(ui_->TabelaPar->viewport()->mapToGlobal(punkt));
}

void OknoAnalizy::PokazPomoc() {
    QDialog okno(this);
    okno.setObjectName(QStringLiteral("OknoPomocy"));
    okno.setWindowTitle(Q(kTytulPomocy));
    auto* uklad = new QVBoxLayout(&okno);
    auto* tekst = new QTextBrowser(&okno);
    tekst->setObjectName(QStringLiteral("TekstPomocy"));
    tekst->setAccessibleName(Q(kTytulPomocy));
    tekst->setMarkdown(Q(kTekstPomocy));
    uklad->addWidget(tekst);
    const PolskieTekstyQt polskie;
    auto* przyciski = new QDialogButtonBox(QDialogButtonBox::Close, &okno);
    connect(przyciski, &QDialogButtonBox::rejected, &okno, &QDialog::reject);
    uklad->addWidget(przyciski);
    okno.resize(760, 640);
    okno.exec();
}

void OknoAnalizy::PokazOProgramie() {
    okno_komunikatu_(this, Q(kTytulOProgramie), Q(kTekstOProgramie));
}

void OknoAnalizy::EksportujPng() {
    if (ui_->MapaPar->Obraz().isNull())
        return;
    const QString sciezka =
        SciezkaZapisu(podpisy_analizy::kEksportPng, podpisy_analizy::kFiltrPng, "_mapa", ".png");
    if (sciezka.isEmpty())
        return;
    QString powod;
    if (ui_->MapaPar->ZapiszPng(sciezka, powod))
        Zapisano(sciezka);
    else
        PokazKomunikat(TekstBleduZapisu(QFileInfo(sciezka).fileName().toStdString(), powod.toStdString()));
}

void OknoAnalizy::EksportujSvg() {
    if (ui_->MapaPar->Obraz().isNull())
        return;
    const QString sciezka =
        SciezkaZapisu(podpisy_analizy::kEksportSvg, podpisy_analizy::kFiltrSvg, "_mapa", ".svg");
    if (sciezka.isEmpty())
        return;
    QString powod;
    if (ui_->MapaPar->ZapiszSvg(sciezka, powod))
        Zapisano(sciezka);
    else
        PokazKomunikat(TekstBleduZapisu(QFileInfo(sciezka).fileName().toStdString(), powod.toStdString()));
}

OknoAnalizy::~OknoAnalizy() {
    // The model reads the behaviour, which goes before the widgets the base class deletes.
    ui_->TabelaPar->setModel(nullptr);
    delete model_par_;
}

void OknoAnalizy::Otworz() {
    if (trwa_)
        return;
    const QString folder = Ustawienia(ustawienia_).value(QStringLiteral("analiza/folder_danych")).toString();
    const QString sciezka =
        wybor_pliku_(this, Q(podpisy_analizy::kOtworz), Q(podpisy_analizy::kFiltrDanych), false, folder);
    if (!sciezka.isEmpty())
        OtworzPlik(sciezka);
}

namespace {

template <class Okno>
void Pokaz(Okno* okno) {
    okno->show();
    okno->raise();
    okno->activateWindow();
}

} // namespace

void OknoAnalizy::PokazEkrany() {
    if (!okno_cen_) {
        okno_cen_ = new OknoCen(this);
        if (!sciezka_danych_.isEmpty())
            okno_cen_->OtworzPlik(sciezka_danych_);
    }
    Pokaz(okno_cen_);
}

void OknoAnalizy::PokazRynki() {
    if (!okno_rynkow_) {
        okno_rynkow_ = new OknoRynkow(this);
        if (!sciezka_danych_.isEmpty())
            okno_rynkow_->OtworzPlik(sciezka_danych_);
    }
    Pokaz(okno_rynkow_);
}

void OknoAnalizy::PokazFirmy() {
    if (sciezka_danych_.isEmpty()) {
        PokazKomunikat("Najpierw otwórz plik z danymi przetargowymi.");
        return;
    }
    try {
        OpcjeWczytywania opcje;
        opcje.Format = static_cast<FormatDanych>(ui_->PolePostaci->currentIndex());
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto dane = std::make_unique<DaneFirm>();
        dane->Tabela = WczytajPlikPrzetargow(sciezka_danych_.toStdString(), opcje);
        if (!dane->Tabela.MaOferentow()) {
            QApplication::restoreOverrideCursor();
            PokazKomunikat("Plik nie podaje oferentów: firm i ich grup nie da się wyznaczyć.");
            return;
        }
        dane->Wynik = PierscienieZEkranami(dane->Tabela);
        QApplication::restoreOverrideCursor();
        if (!widok_firm_) {
            widok_firm_ = new WidokFirm(this);
            widok_firm_->setWindowFlag(Qt::Window);
            widok_firm_->setWindowTitle(QStringLiteral("Firmy i grupy"));
            widok_firm_->setAccessibleName(QStringLiteral("Firmy i grupy"));
            widok_firm_->resize(1100, 760);
        }
        widok_firm_->Pokaz(dane->Tabela, dane->Wynik);
        dane_firm_ = std::move(dane);
        Pokaz(widok_firm_);
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        PokazKomunikat(e.what());
    }
}

bool OknoAnalizy::OtworzPlik(const QString& sciezka) {
    if (trwa_)
        return false;
    OpcjeWczytywania opcje;
    opcje.Format = static_cast<FormatDanych>(ui_->PolePostaci->currentIndex());
    opcje.Klucz = static_cast<KluczObszaru>(ui_->PoleKlucza->currentIndex());
    opcje.CyfryCpv = ui_->PoleCyfrCpv->value();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool wczytany = formularz_.Otworz(sciezka.toStdString(), opcje);
    QApplication::restoreOverrideCursor();
    if (wczytany) {
        sciezka_danych_ = sciezka;
        DodajOstatni(sciezka);
    }
    return wczytany;
}

void OknoAnalizy::Uruchom() {
    if (trwa_)
        return;
    const auto opcje = formularz_.CzytajOpcje();
    if (!opcje)
        return;
    trwa_ = true;
    przerwij_ = false;
    Zablokuj(true);

    // The analysis runs on its own thread (the pairs have no breaks of their own); this one takes events,
    // shows the progress and passes a stop on, to the exact tails as to the trials. The table is not
    // changed while it runs: every control that could change it is disabled.
    std::atomic<std::int64_t> wykonane{0}, wszystkie{1};
    std::atomic<double> dokladne{0.0}; // the exact tails' share done
    std::atomic<bool> proby{false};    // the trials (or the chain) have reported
    std::optional<WynikAnalizy> wynik;
    const TabelaOfert& tabela = *formularz_.Tabela();
    const OpisPostepu opis{QStringLiteral("PostepAnalizy"), Q(kTytulOknaAnalizy), Q(podpisy_analizy::kPostep),
                           Q(podpisy_analizy::kPrzerwij),   kProgPostepuMs,       kCoIleZdarzenMs};
    const std::exception_ptr blad = PracujWTle(
        this, opis,
        [&](const std::atomic<bool>& stop) {
            OpcjeAnalizy o = *opcje;
            o.Limit.Postep = [&](double u) {
                dokladne = u;
                return !stop;
            };
            wynik = Analizuj(tabela, o, [&](std::int64_t w, std::int64_t n) {
                wykonane = w;
                wszystkie = n;
                proby = true;
                return !stop;
            });
        },
        [&](QProgressDialog& dialog) {
            // The exact tails come first, their tables numbered before their first report: their share
            // of the whole run is not known, so the bar follows them alone. Then the counted stages, the
            // trials, the weighted draws and the chain's samples, one count over the whole run.
            const QString naglowek = Q(podpisy_analizy::kPostep);
            if (!proby && opcje->Niezalezni) {
                const double u = std::clamp(dokladne.load(), 0.0, 1.0);
                PokazEtap(dialog, naglowek, {1, 0, "Obliczenie dokładne.", u}, std::nullopt);
                return;
            }
            const std::int64_t w = wykonane, n = std::max<std::int64_t>(1, wszystkie);
            const EtapPostepu etap = EtapAnalizy(*opcje, w, n);
            PokazEtap(dialog, naglowek, etap, static_cast<double>(w) / static_cast<double>(n));
        },
        przerwij_);

    if (blad) {
        try {
            std::rethrow_exception(blad);
        } catch (const ObliczeniePrzerwane&) {
            // Stopped on purpose (or by closing the window) before the trials: the last result stays.
        } catch (const std::exception& e) {
            formularz_.PokazBlad(e);
        }
    } else {
        formularz_.PokazWynik(std::move(*wynik));
    }
    Zablokuj(false);
    trwa_ = false;
}

void OknoAnalizy::Zablokuj(bool zablokowane) {
    for (QWidget* w :
         {static_cast<QWidget*>(ui_->PrzyciskOtworz), static_cast<QWidget*>(ui_->PrzyciskUruchom),
          static_cast<QWidget*>(ui_->PolePostaci), static_cast<QWidget*>(ui_->PoleKlucza),
          static_cast<QWidget*>(ui_->PoleCyfrCpv), static_cast<QWidget*>(ui_->PoleObszarow),
          static_cast<QWidget*>(ui_->PoleProb), static_cast<QWidget*>(ui_->PoleZiarna),
          static_cast<QWidget*>(ui_->PoleModelu), static_cast<QWidget*>(ui_->PoleRozgrzewki),
          static_cast<QWidget*>(ui_->PolePrzerzedzenia)})
        w->setEnabled(!zablokowane);
    for (QPushButton* b : {ui_->PrzyciskZapiszJson, ui_->PrzyciskZapiszCsv, ui_->PrzyciskZapiszRaport})
        b->setEnabled(!zablokowane && wynik_dostepny_);
    for (const char* n : {"AkcjaZapiszRaport", "AkcjaZapiszJson", "AkcjaZapiszCsv"})
        Akcja(n)->setEnabled(!zablokowane && wynik_dostepny_);
    for (const char* n : {"AkcjaOtworz", "AkcjaUruchom"})
        Akcja(n)->setEnabled(!zablokowane);
}

void OknoAnalizy::ZapiszJson() {
    if (trwa_)
        return;
    const QString sciezka =
        SciezkaZapisu(podpisy_analizy::kZapiszJson, podpisy_analizy::kFiltrJson, "_wynik", ".json");
    if (!sciezka.isEmpty() && Zapisz(sciezka, formularz_.Json()))
        Zapisano(sciezka);
}

void OknoAnalizy::ZapiszCsv() {
    if (trwa_)
        return;
    const QString sciezka =
        SciezkaZapisu(podpisy_analizy::kZapiszCsv, podpisy_analizy::kFiltrCsv, "_pary", ".csv");
    if (!sciezka.isEmpty() && Zapisz(sciezka, formularz_.Csv()))
        Zapisano(sciezka);
}

void OknoAnalizy::ZapiszRaport() {
    if (trwa_)
        return;
    const QString sciezka =
        SciezkaZapisu(podpisy_analizy::kZapiszRaport, podpisy_analizy::kFiltrPdf, "_raport", ".pdf");
    if (sciezka.isEmpty())
        return;
    // The whole exact laws for the charts may take a few seconds.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString powod;
    const bool zapisany = zmowy::ZapiszRaport(formularz_, sciezka, powod);
    QApplication::restoreOverrideCursor();
    if (!zapisany)
        PokazKomunikat(TekstBleduZapisu(QFileInfo(sciezka).fileName().toStdString(), powod.toStdString()));
    else
        Zapisano(sciezka);
}

bool OknoAnalizy::Zapisz(const QString& sciezka, const std::string& tresc) {
    QString powod;
    if (ZapiszTekst(sciezka, tresc, powod))
        return true;
    PokazKomunikat(TekstBleduZapisu(QFileInfo(sciezka).fileName().toStdString(), powod.toStdString()));
    return false;
}

void OknoAnalizy::dragEnterEvent(QDragEnterEvent* zdarzenie) {
    if (!trwa_ && !PlikUpuszczony(zdarzenie->mimeData()).isEmpty())
        zdarzenie->acceptProposedAction();
}

void OknoAnalizy::dropEvent(QDropEvent* zdarzenie) {
    const QString sciezka = PlikUpuszczony(zdarzenie->mimeData());
    if (sciezka.isEmpty() || trwa_)
        return;
    zdarzenie->acceptProposedAction();
    OtworzPlik(sciezka);
}

void OknoAnalizy::closeEvent(QCloseEvent* zdarzenie) {
    if (trwa_)
        przerwij_ = true;
    QMainWindow::closeEvent(zdarzenie);
}

std::string OknoAnalizy::Tekst(PoleAnalizy pole) const {
    switch (pole) {
    case PoleAnalizy::Obszary:
        return ui_->PoleObszarow->text().toStdString();
    case PoleAnalizy::Proby:
        return ui_->PoleProb->text().toStdString();
    case PoleAnalizy::Ziarno:
        return ui_->PoleZiarna->text().toStdString();
    case PoleAnalizy::Rozgrzewka:
        return ui_->PoleRozgrzewki->text().toStdString();
    case PoleAnalizy::Przerzedzenie:
        return ui_->PolePrzerzedzenia->text().toStdString();
    }
    return {};
}

ModeleZerowe OknoAnalizy::Modele() const {
    return static_cast<ModeleZerowe>(std::max(0, ui_->PoleModelu->currentIndex()));
}

void OknoAnalizy::UstawModele(ModeleZerowe modele) {
    ui_->PoleModelu->setCurrentIndex(static_cast<int>(modele));
}

void OknoAnalizy::UstawTekst(PoleAnalizy pole, const std::string& tekst) {
    switch (pole) {
    case PoleAnalizy::Obszary:
        ui_->PoleObszarow->setText(Q(tekst));
        break;
    case PoleAnalizy::Proby:
        ui_->PoleProb->setText(Q(tekst));
        break;
    case PoleAnalizy::Ziarno:
        ui_->PoleZiarna->setText(Q(tekst));
        break;
    case PoleAnalizy::Rozgrzewka:
        ui_->PoleRozgrzewki->setText(Q(tekst));
        break;
    case PoleAnalizy::Przerzedzenie:
        ui_->PolePrzerzedzenia->setText(Q(tekst));
        break;
    }
}

void OknoAnalizy::UstawNapis(NapisAnalizy napis, const std::string& tekst) {
    QLabel* etykieta = nullptr;
    switch (napis) {
    case NapisAnalizy::Plik:
        etykieta = ui_->NapisPlik;
        break;
    case NapisAnalizy::Wczytane:
        etykieta = ui_->NapisWczytane;
        break;
    case NapisAnalizy::Obserwacja:
        etykieta = ui_->NapisObserwacja;
        break;
    case NapisAnalizy::TestKolizji:
        etykieta = ui_->NapisTestKolizji;
        break;
    case NapisAnalizy::TestObszarow:
        etykieta = ui_->NapisTestObszarow;
        break;
    case NapisAnalizy::TestStalego:
        etykieta = ui_->NapisTestStalego;
        break;
    case NapisAnalizy::Pary:
        etykieta = ui_->NapisPary;
        break;
    case NapisAnalizy::Uwagi:
        etykieta = ui_->NapisUwagi;
        break;
    }
    // The result's texts keep their terms whole; names of files and bidders stay as they are.
    const bool wyniku =
        napis != NapisAnalizy::Plik && napis != NapisAnalizy::Wczytane && napis != NapisAnalizy::Uwagi;
    etykieta->setText(wyniku ? BezDzielenia(Q(tekst)) : Q(tekst));
    // An empty text is no tab stop and takes no room.
    etykieta->setVisible(!tekst.empty());
}

void OknoAnalizy::UstawOferentow(const std::vector<WierszOferenta>& wiersze) {
    QTableWidget* t = ui_->TabelaOferentow;
    t->setSortingEnabled(false);
    t->setRowCount(static_cast<int>(wiersze.size()));
    for (int i = 0; i < static_cast<int>(wiersze.size()); ++i) {
        const auto& w = wiersze[static_cast<std::size_t>(i)];
        t->setItem(i, 0, new QTableWidgetItem(Q(w.Nazwa)));
        // The number as the sort key, the number text as shown.
        auto* k = new QTableWidgetItem;
        k->setData(Qt::EditRole,
                   formularz_.Tabela()
                       ? static_cast<qlonglong>(
                             formularz_.Tabela()->ObszaryOferenta[static_cast<std::size_t>(i)].size())
                       : 0);
        k->setData(Qt::DisplayRole, Q(w.Oferty));
        k->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->setItem(i, 1, k);
    }
    t->setSortingEnabled(true);
    // The pair table's filter offers the same bidders, by name.
    const QSignalBlocker cicho(ui_->PoleFiltru);
    ui_->PoleFiltru->clear();
    ui_->PoleFiltru->addItem(Q(podpisy_analizy::kWszyscyOferenci), -1);
    std::vector<int> indeksy(wiersze.size());
    std::iota(indeksy.begin(), indeksy.end(), 0);
    std::sort(indeksy.begin(), indeksy.end(), [&](int a, int b) {
        return QString::localeAwareCompare(Q(wiersze[static_cast<std::size_t>(a)].Nazwa),
                                           Q(wiersze[static_cast<std::size_t>(b)].Nazwa)) < 0;
    });
    for (const int i : indeksy)
        ui_->PoleFiltru->addItem(Q(wiersze[static_cast<std::size_t>(i)].Nazwa), i);
}

void OknoAnalizy::ParyZmienione() {
    {
        const QSignalBlocker cicho(ui_->PoleFiltru);
        ui_->PoleFiltru->setCurrentIndex(0);
    }
    model_par_->Odswiez();
    ui_->MapaPar->Odswiez();
    const bool mapa = !ui_->MapaPar->Obraz().isNull();
    ui_->PrzyciskEksportPng->setEnabled(mapa);
    ui_->PrzyciskEksportSvg->setEnabled(mapa);
    Akcja("AkcjaEksportPng")->setEnabled(mapa);
    Akcja("AkcjaEksportSvg")->setEnabled(mapa);
    // The fixed-margins columns only when that null ran.
    const WynikAnalizy* w = formularz_.Wynik();
    for (int c = kLiczbaKolumnParNiezaleznych; c < kLiczbaKolumnPar; ++c)
        ui_->TabelaPar->setColumnHidden(c, !(w && w->Staly));
    ui_->TabelaPar->horizontalHeader()->setSortIndicator(static_cast<int>(KolumnaPary::PDolny),
                                                         Qt::AscendingOrder);
}

void OknoAnalizy::UstawWynikDostepny(bool dostepny) {
    wynik_dostepny_ = dostepny;
    for (QPushButton* b : {ui_->PrzyciskZapiszJson, ui_->PrzyciskZapiszCsv, ui_->PrzyciskZapiszRaport})
        b->setEnabled(dostepny && !trwa_);
    for (const char* n : {"AkcjaZapiszRaport", "AkcjaZapiszJson", "AkcjaZapiszCsv"})
        if (QAction* a = Akcja(n))
            a->setEnabled(dostepny && !trwa_);
}

void OknoAnalizy::UstawWerdykt(const Werdykt* werdykt) {
    if (!werdykt) {
        ui_->PanelWerdyktu->setText(Q(podpisy_analizy::kWerdyktPoAnalizie));
        ui_->PanelWerdyktu->setToolTip({});
        ui_->NapisOdczytu->clear();
        return;
    }
    QStringList wiersze, pelne;
    for (const WierszWerdyktu& w : werdykt->Wiersze) {
        wiersze << Q(TekstWierszaWerdyktu(w));
        if (!w.PPelne.empty())
            pelne << Q(w.Pytanie + " = " + w.PPelne);
    }
    ui_->PanelWerdyktu->setText(
        BezDzielenia(Q(podpisy_analizy::kWerdykt) + QLatin1Char('\n') + wiersze.join(QLatin1Char('\n'))));
    ui_->PanelWerdyktu->setToolTip(pelne.join(QLatin1Char('\n')));
    QStringList odczyt;
    for (const auto& a : werdykt->Odczyt)
        odczyt << Q(a);
    ui_->NapisOdczytu->setText(
        BezDzielenia(Q(podpisy_analizy::kOdczyt) + QStringLiteral(": ") + odczyt.join(QLatin1Char(' '))));
}

void OknoAnalizy::UstawNieaktualny(const std::string& powod) {
    ui_->NapisNieaktualny->setText(Q(powod));
    ui_->NapisNieaktualny->setVisible(!powod.empty());
    // The texts of a stale result are greyed, so that they are not taken for the present settings'.
    for (QWidget* w :
         {static_cast<QWidget*>(ui_->PanelWerdyktu), static_cast<QWidget*>(ui_->NapisOdczytu),
          static_cast<QWidget*>(ui_->NapisObserwacja), static_cast<QWidget*>(ui_->NapisTestKolizji),
          static_cast<QWidget*>(ui_->NapisTestObszarow), static_cast<QWidget*>(ui_->NapisTestStalego),
          static_cast<QWidget*>(ui_->NapisPary)})
        w->setForegroundRole(powod.empty() ? QPalette::WindowText : QPalette::PlaceholderText);
    if (!powod.empty()) {
        QAccessibleEvent zdarzenie(ui_->NapisNieaktualny, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&zdarzenie);
    }
}

void OknoAnalizy::PokazKomunikat(const std::string& tekst) {
    okno_komunikatu_(this, Q(kTytulOknaAnalizy), Q(tekst));
}

} // namespace zmowy
