#include "forms/tform1.hpp"

#include "model/arytmetyka.hpp"
#include "forms/etykiety.hpp"
#include "numbers/liczby.hpp"
#include "forms/oknorozkladu.hpp"
#include "behaviour/teksty_okna.hpp"
#include "behaviour/teksty_rozkladu.hpp"
#include "forms/tlabelededit.hpp"
#include "forms/tstringgrid.hpp"
#include "ui_TForm1.h"
#include "behaviour/uklad.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QUtf8StringView>

#include <array>
#include <cstdlib>
#include <exception>

namespace zmowy {

namespace {

/// The property in which a caption label keeps the width the layout gives it.
constexpr const char* kSzerokoscBazowa = "szerokoscBazowa";

} // namespace

/// The progress of one batch, told between its pieces. Lets the window take its events now and then,
/// shows the progress dialog once the batch has run long enough, and answers whether to go on. Puts the
/// window back as it was when it ends, however the batch ends.
class TForm1::Postep {
public:
    explicit Postep(TForm1& okno) : okno_(okno) {
        okno_.partia_trwa_ = true;
        okno_.przerwij_ = false;
        od_startu_.start();
        od_zdarzen_.start();
    }

    ~Postep() {
        dialog_.reset();
        if (zablokowane_) {
            UstawDostepnosc(true);
            if (fokus_)
                fokus_->setFocus();
        }
        okno_.partia_trwa_ = false;
    }

    Postep(const Postep&) = delete;
    Postep& operator=(const Postep&) = delete;

    bool operator()(std::int64_t wykonane, std::int64_t wszystkie) {
        if (od_zdarzen_.elapsed() < kCoIleZdarzenMs)
            return !okno_.przerwij_;
        if (!zablokowane_) {
            // Disabling the focused button would move the focus on; it comes back at the end.
            fokus_ = QApplication::focusWidget();
            UstawDostepnosc(false);
            zablokowane_ = true;
        }
        if (!dialog_ && od_startu_.elapsed() >= kProgPostepuMs) {
            dialog_ = std::make_unique<QProgressDialog>(&okno_);
            dialog_->setObjectName(QStringLiteral("PostepPartii"));
            dialog_->setWindowTitle(TytulAplikacjiQt());
            dialog_->setWindowModality(Qt::WindowModal);
            dialog_->setCancelButtonText(QStringLiteral("Przerwij"));
            dialog_->setAutoClose(false);
            dialog_->setAutoReset(false);
            dialog_->setMinimumDuration(0);
            dialog_->setMinimumWidth(360);
            // N is a 32-bit integer: the trial counts fit the dialog's range.
            dialog_->setRange(0, static_cast<int>(wszystkie));
            // Escape rejects the dialog, which would only hide it.
            QObject::connect(dialog_.get(), &QDialog::rejected, dialog_.get(), &QProgressDialog::cancel);
            dialog_->show();
        }
        if (dialog_) {
            dialog_->setLabelText(QStringLiteral("Losowanie prób…\n") +
                                  QString::fromStdString(TekstPostepuPartii(wykonane, wszystkie)));
            dialog_->setValue(static_cast<int>(wykonane));
        }
        QCoreApplication::processEvents();
        od_zdarzen_.restart();
        return !okno_.przerwij_ && !(dialog_ && dialog_->wasCanceled());
    }

private:
    void UstawDostepnosc(bool dostepne) {
        okno_.ui_->Button1->setEnabled(dostepne);
        okno_.ui_->Button2->setEnabled(dostepne);
        okno_.ui_->MainMenu1->setEnabled(dostepne);
    }

    TForm1& okno_;
    QElapsedTimer od_startu_;
    QElapsedTimer od_zdarzen_;
    std::unique_ptr<QProgressDialog> dialog_;
    QPointer<QWidget> fokus_;
    bool zablokowane_ = false;
};

QFont CzcionkaOkna(const QFont& domyslna) {
#ifdef Q_OS_WIN
    return domyslna;
#else
    // The layout's sizes were measured with a Windows interface font at 9 points; where the platform's
    // default is much wider, a face of Helvetica's widths keeps the captions within their places.
    QFont czcionka = domyslna;
    QStringList rodziny{QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans"),
                        QStringLiteral("Arial"), QStringLiteral("Helvetica")};
    rodziny.append(domyslna.families());
    czcionka.setFamilies(rodziny);
    czcionka.setPointSize(9);
    return czcionka;
#endif
}

void UstawCzcionkeAplikacji() {
    // Without a class name this replaces the platform's per-class fonts as well (message boxes, menus).
    QApplication::setFont(CzcionkaOkna(QApplication::font()));
}

QMessageBox::StandardButton PokazBladAplikacji(QWidget* rodzic, const QString& tytul, const QString& tekst) {
    // A carriage return breaks the line in the box; Qt's labels break at line feeds only.
    QString wiersze = tekst;
    wiersze.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox okno(QMessageBox::Critical, tytul, wiersze, QMessageBox::Ok | QMessageBox::Cancel, rodzic);
    okno.setObjectName(QStringLiteral("OknoBledu"));
    okno.setTextFormat(Qt::PlainText);
    okno.setDefaultButton(QMessageBox::Ok);
    return static_cast<QMessageBox::StandardButton>(okno.exec());
}

void PokazKomunikatAplikacji(QWidget* rodzic, const QString& tytul, const QString& tekst) {
    QMessageBox okno(QMessageBox::NoIcon, tytul, tekst, QMessageBox::Ok, rodzic);
    okno.setObjectName(QStringLiteral("OknoKomunikatu"));
    okno.setTextFormat(Qt::PlainText);
    okno.exec();
}

QString TytulAplikacjiQt() {
    return QString::fromStdString(TytulAplikacji(QCoreApplication::applicationFilePath().toStdString()));
}

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::TForm1>()), formularz_(*this),
      okno_bledu_(PokazBladAplikacji), okno_komunikatu_(PokazKomunikatAplikacji),
      zakonczenie_([] { std::_Exit(0); }) {
    ui_->setupUi(this);

    for (int numer = 1; numer <= 9; ++numer) {
        QLabel* etykieta = Label(numer);
        etykieta->setProperty(kSzerokoscBazowa, etykieta->width());
        DopasujDoTekstu(*etykieta);
    }
    ui_->StringGrid1->UstawSiatke(&formularz_.Siatka());
    ui_->centralwidget->installEventFilter(this);

    // The client area below the menu bar keeps the layout's size; the window opens where the layout says.
    resize(uklad::kKlientSzerokosc, uklad::kKlientWysokosc + ui_->MainMenu1->sizeHint().height());
    move(uklad::kOknoLewa, uklad::kOknoGora);

    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    formularz_.FormCreate();
}

void TForm1::FormCreate(std::uint32_t ziarno) {
    formularz_.FormCreate(ziarno);
}

void TForm1::Button1Click() {
    bool potwierdzone = false;
    Obsluz([this, &potwierdzone] {
        formularz_.Button1Click();
        potwierdzone = true;
    });
    OdswiezRozklad(potwierdzone);
}

void TForm1::OdswiezRozklad(bool potwierdzone) {
    // The distribution window follows a confirmation while it is open; whatever it cannot follow (data it
    // refuses, a refused confirmation that left part of the new data stored) it marks as not matching.
    if (!okno_rozkladu_ || partia_trwa_)
        return;
    const ModelZmowy& m = formularz_.Model();
    FormularzRozkladu& rozklad = okno_rozkladu_->Formularz_();
    if (potwierdzone && okno_rozkladu_->isVisible()) {
        try {
            // A test still running is of the data being replaced.
            if (!(Rynek(m.LiczbaOfert, m.LiczbaFirm, m.OfertNaFirme) == rozklad.Rynek_()))
                okno_rozkladu_->PrzerwijTest();
            rozklad.UstawRynek(m.LiczbaOfert, m.LiczbaFirm, m.OfertNaFirme);
            okno_rozkladu_->LiczRozklady();
            return;
        } catch (const BladDanych&) {
            // No exact computation takes these data: the old results stay, marked.
        }
    }
    rozklad.PorownajZDanymi(m.LiczbaOfert, m.LiczbaFirm, m.OfertNaFirme);
}

void TForm1::Button2Click() {
    Obsluz([this] { Losuj(); });
}

void TForm1::MenuItem1Click() {
    Obsluz([this] { formularz_.MenuItem1Click(); });
}

void TForm1::MenuItem2Click() {
    Obsluz([this] { PokazRozklad(); });
}

void TForm1::MenuItem3Click() {
    Obsluz([this] {
        if (!okno_analizy_)
            okno_analizy_ = new OknoAnalizy(this);
        okno_analizy_->show();
        okno_analizy_->raise();
        okno_analizy_->activateWindow();
    });
}

void TForm1::Losuj() {
    const ModelZmowy& m = formularz_.Model();
    ostatnia_partia_.reset();
    std::int64_t zamowione = 0;
    {
        Postep postep(*this);
        try {
            formularz_.Button2Click([&postep, &zamowione](std::int64_t wykonane, std::int64_t wszystkie) {
                zamowione = wszystkie;
                return postep(wykonane, wszystkie);
            });
        } catch (...) {
            if (okno_rozkladu_)
                okno_rozkladu_->Formularz_().UstawPartie(std::nullopt);
            throw;
        }
    }
    ostatnia_partia_ = OpisPartii{Rynek(m.LiczbaOfert, m.LiczbaFirm, m.OfertNaFirme), m.LiczbaPowtorzen};
    if (okno_rozkladu_)
        okno_rozkladu_->Formularz_().UstawPartie(OstatniaPartia());

    const std::int64_t wykonane = formularz_.PrzerwanaPo();
    if (wykonane >= 0) {
        // The trial count box then holds the trials the grid and the results describe.
        UstawTekst(Pole::LabeledEdit4, IntToStr(static_cast<std::int32_t>(wykonane)));
        if (isVisible())
            PokazNotePrzerwania(QString::fromStdString(TekstPrzerwanejPartii(wykonane, zamowione)));
    }
}

void TForm1::PokazNotePrzerwania(const QString& tekst) {
    if (!nota_przerwania_) {
        nota_przerwania_ =
            new QMessageBox(QMessageBox::Information, TytulAplikacjiQt(), tekst, QMessageBox::Ok, this);
        nota_przerwania_->setObjectName(QStringLiteral("NotaPrzerwania"));
        nota_przerwania_->setTextFormat(Qt::PlainText);
        nota_przerwania_->setWindowModality(Qt::NonModal);
        nota_przerwania_->setAttribute(Qt::WA_DeleteOnClose);
    }
    nota_przerwania_->setText(tekst);
    nota_przerwania_->show();
    nota_przerwania_->raise();
}

std::optional<PartiaRozkladu> TForm1::OstatniaPartia() const {
    if (!ostatnia_partia_)
        return std::nullopt;
    const ModelZmowy& m = formularz_.Model();
    return PartiaRozkladu{ostatnia_partia_->rynek, ostatnia_partia_->N, &m.Kolizje, &m.ObszaryKonkurencyjne};
}

void TForm1::PokazRozklad() {
    const ModelZmowy& m = formularz_.Model();
    if (!okno_rozkladu_) {
        okno_rozkladu_ =
            new OknoRozkladu(this, [this](QWidget* rodzic, const QString& tytul, const QString& tekst) {
                okno_komunikatu_(rodzic, tytul, tekst);
            });
        // The distributions come after the window opened: the last batch's frequencies with them.
        connect(okno_rozkladu_, &OknoRozkladu::RozkladyPrzyjete, this,
                [this] { okno_rozkladu_->Formularz_().UstawPartie(OstatniaPartia()); });
    }
    FormularzRozkladu& rozklad = okno_rozkladu_->Formularz_();
    try {
        rozklad.UstawRynek(m.LiczbaOfert, m.LiczbaFirm, m.OfertNaFirme);
    } catch (const BladDanych& blad) {
        // No exact computation takes these data: the window stays as it was.
        okno_komunikatu_(this, TytulAplikacjiQt(), QString::fromUtf8(blad.what()));
        return;
    }
    okno_rozkladu_->LiczRozklady();
    okno_rozkladu_->show();
    okno_rozkladu_->PoleKolizji()->setFocus();
    okno_rozkladu_->raise();
    okno_rozkladu_->activateWindow();
}

void TForm1::closeEvent(QCloseEvent* zdarzenie) {
    if (partia_trwa_)
        przerwij_ = true;
    QMainWindow::closeEvent(zdarzenie);
}

void TForm1::Obsluz(const std::function<void()>& handler) {
    // While a batch runs its events are handled from inside the batch: no handler may start then.
    if (partia_trwa_)
        return;
    try {
        handler();
    } catch (const std::exception& blad) {
        ZglosBlad(blad.what());
    } catch (...) {
        ZglosBlad({});
    }
}

void TForm1::ZglosBlad(const std::string& komunikat) {
    // A message that is not UTF-8 comes in the system's code page.
    const std::string bajty = TekstBleduAplikacji(komunikat);
    const QUtf8StringView utf8(bajty);
    const QString tekst = utf8.isValidUtf8() ? utf8.toString() : QString::fromLocal8Bit(bajty);
    if (okno_bledu_(this, TytulAplikacjiQt(), tekst) == QMessageBox::Cancel)
        zakonczenie_();
}

bool TForm1::eventFilter(QObject* obiekt, QEvent* zdarzenie) {
    if (obiekt == ui_->centralwidget && zdarzenie->type() == QEvent::Resize)
        UlozSiatke();
    return QMainWindow::eventFilter(obiekt, zdarzenie);
}

void TForm1::UlozSiatke() {
    // Aligned to the bottom: the full client width, the layout's height, taller by the scroll bar when
    // there is one, so that it never covers the last row.
    const QWidget* klient = ui_->centralwidget;
    const int wysokosc = ui_->StringGrid1->WysokoscDla(klient->width());
    ui_->StringGrid1->setGeometry(0, klient->height() - wysokosc, klient->width(), wysokosc);
}

QLabel* TForm1::Label(int numer) const {
    const std::array<QLabel*, 9> etykiety{ui_->Label1, ui_->Label2, ui_->Label3, ui_->Label4, ui_->Label5,
                                          ui_->Label6, ui_->Label7, ui_->Label8, ui_->Label9};
    return etykiety.at(static_cast<std::size_t>(numer - 1));
}

TLabeledEdit* TForm1::LabeledEdit(int numer) const {
    const std::array<TLabeledEdit*, 8> pola{ui_->LabeledEdit1, ui_->LabeledEdit2, ui_->LabeledEdit3,
                                            ui_->LabeledEdit4, ui_->LabeledEdit5, ui_->LabeledEdit6,
                                            ui_->LabeledEdit7, ui_->LabeledEdit8};
    return pola.at(static_cast<std::size_t>(numer - 1));
}

QPushButton* TForm1::Button1() const {
    return ui_->Button1;
}
QPushButton* TForm1::Button2() const {
    return ui_->Button2;
}
TStringGrid* TForm1::StringGrid1() const {
    return ui_->StringGrid1;
}
QMenuBar* TForm1::MainMenu1() const {
    return ui_->MainMenu1;
}
QAction* TForm1::MenuItem1() const {
    return ui_->MenuItem1;
}
QAction* TForm1::MenuItem2() const {
    return ui_->MenuItem2;
}
QAction* TForm1::MenuItem3() const {
    return ui_->MenuItem3;
}

std::string TForm1::Tekst(Pole pole) const {
    return LabeledEdit(static_cast<int>(pole) + 1)->text().toStdString();
}

void TForm1::UstawTekst(Pole pole, const std::string& tekst) {
    LabeledEdit(static_cast<int>(pole) + 1)->setText(QString::fromStdString(tekst));
}

void TForm1::Pokaz(Etykieta etykieta) {
    Label(static_cast<int>(etykieta) + 1)->setVisible(true);
}

int TForm1::Lewa(Etykieta etykieta) const {
    return Label(static_cast<int>(etykieta) + 1)->x();
}

void TForm1::UstawLewa(Etykieta etykieta, int lewa) {
    QLabel* l = Label(static_cast<int>(etykieta) + 1);
    l->move(lewa, l->y());
}

int TForm1::SzerokoscBazowa(Etykieta etykieta) const {
    return Label(static_cast<int>(etykieta) + 1)->property(kSzerokoscBazowa).toInt();
}

void TForm1::UstawNapis(Etykieta etykieta, const std::string& tekst) {
    QLabel* l = Label(static_cast<int>(etykieta) + 1);
    l->setText(QString::fromStdString(tekst));
    DopasujDoTekstu(*l);
}

void TForm1::SiatkaZmieniona() {
    ui_->StringGrid1->SiatkaZmieniona();
    // A scroll bar may have come or gone with the columns, and the grid's height with it.
    UlozSiatke();
}

void TForm1::PokazKomunikat(const std::string& tekst) {
    okno_komunikatu_(this, TytulAplikacjiQt(), QString::fromStdString(tekst));
}

} // namespace zmowy
