#include "forms/oknoanalizy.hpp"
#include "forms/praca_w_tle.hpp"

#include "behaviour/teksty_analizy.hpp"
#include "numbers/liczby.hpp"
#include "report/raport_pdf.hpp"
#include "ui_OknoAnalizy.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <exception>
#include <numeric>
#include <optional>

namespace zmowy {

namespace {

QString Q(const std::string& tekst) {
    return QString::fromStdString(tekst);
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

void PokazKomunikatOkna(QWidget* rodzic, const QString& tytul, const QString& tekst) {
    QMessageBox okno(QMessageBox::NoIcon, tytul, tekst, QMessageBox::Ok, rodzic);
    okno.setObjectName(QStringLiteral("OknoKomunikatu"));
    okno.setTextFormat(Qt::PlainText);
    okno.exec();
}

QString WybierzPlik(QWidget* rodzic, const QString& tytul, const QString& filtr, bool zapis) {
    return zapis ? QFileDialog::getSaveFileName(rodzic, tytul, {}, filtr)
                 : QFileDialog::getOpenFileName(rodzic, tytul, {}, filtr);
}

} // namespace

ModelPar::ModelPar(const FormularzAnalizy& formularz, QObject* rodzic)
    : QAbstractTableModel(rodzic), formularz_(formularz) {}

void ModelPar::Odswiez() {
    beginResetModel();
    const WynikAnalizy* w = formularz_.Wynik();
    kolejnosc_.resize(w ? w->Pary.size() : 0);
    std::iota(kolejnosc_.begin(), kolejnosc_.end(), std::uint32_t{0});
    endResetModel();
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
    if (rola != Qt::DisplayRole)
        return {};
    if (orientacja == Qt::Horizontal && sekcja >= 0 && sekcja < kLiczbaKolumnPar)
        return Q(kNaglowkiPar[static_cast<std::size_t>(sekcja)]);
    if (orientacja == Qt::Vertical)
        return sekcja + 1;
    return {};
}

void ModelPar::sort(int kolumna, Qt::SortOrder kolejnosc) {
    const WynikAnalizy* w = formularz_.Wynik();
    if (!w || kolumna < 0 || kolumna >= kLiczbaKolumnPar)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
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
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

OknoAnalizy::OknoAnalizy(QWidget* rodzic)
    : QWidget(rodzic, Qt::Window), ui_(std::make_unique<Ui::OknoAnalizy>()), formularz_(*this),
      model_par_(new ModelPar(formularz_, this)), okno_komunikatu_(PokazKomunikatOkna),
      wybor_pliku_(WybierzPlik) {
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
    ui_->PoleProb->setText(Q(FloatToStr(OpcjeAnalizy{}.Proby)));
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
    resize(1000, 760);
}

OknoAnalizy::~OknoAnalizy() {
    // The model reads the behaviour, which goes before the widgets the base class deletes.
    ui_->TabelaPar->setModel(nullptr);
    delete model_par_;
}

void OknoAnalizy::Otworz() {
    if (trwa_)
        return;
    const QString sciezka =
        wybor_pliku_(this, Q(podpisy_analizy::kOtworz), Q(podpisy_analizy::kFiltrDanych), false);
    if (!sciezka.isEmpty())
        OtworzPlik(sciezka);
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
}

void OknoAnalizy::ZapiszJson() {
    const QString sciezka =
        wybor_pliku_(this, Q(podpisy_analizy::kZapiszJson), Q(podpisy_analizy::kFiltrJson), true);
    if (!sciezka.isEmpty())
        Zapisz(sciezka, formularz_.Json());
}

void OknoAnalizy::ZapiszCsv() {
    const QString sciezka =
        wybor_pliku_(this, Q(podpisy_analizy::kZapiszCsv), Q(podpisy_analizy::kFiltrCsv), true);
    if (!sciezka.isEmpty())
        Zapisz(sciezka, formularz_.Csv());
}

void OknoAnalizy::ZapiszRaport() {
    const QString sciezka =
        wybor_pliku_(this, Q(podpisy_analizy::kZapiszRaport), Q(podpisy_analizy::kFiltrPdf), true);
    if (sciezka.isEmpty())
        return;
    // The whole exact laws for the charts may take a few seconds.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString powod;
    const bool zapisany = zmowy::ZapiszRaport(formularz_, sciezka, powod);
    QApplication::restoreOverrideCursor();
    if (!zapisany)
        PokazKomunikat(TekstBleduZapisu(QFileInfo(sciezka).fileName().toStdString(), powod.toStdString()));
}

bool OknoAnalizy::Zapisz(const QString& sciezka, const std::string& tresc) {
    QSaveFile plik(sciezka);
    const bool zapisany =
        plik.open(QIODevice::WriteOnly) &&
        plik.write(tresc.data(), static_cast<qint64>(tresc.size())) == static_cast<qint64>(tresc.size()) &&
        plik.commit();
    if (!zapisany) {
        const QString powod = plik.errorString();
        plik.cancelWriting();
        PokazKomunikat(TekstBleduZapisu(QFileInfo(sciezka).fileName().toStdString(), powod.toStdString()));
    }
    return zapisany;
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
    QWidget::closeEvent(zdarzenie);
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
    etykieta->setText(Q(tekst));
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
}

void OknoAnalizy::ParyZmienione() {
    model_par_->Odswiez();
    ui_->MapaPar->Odswiez();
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
}

void OknoAnalizy::PokazKomunikat(const std::string& tekst) {
    okno_komunikatu_(this, Q(kTytulOknaAnalizy), Q(tekst));
}

} // namespace zmowy
