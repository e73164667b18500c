#include "tform1.hpp"

#include "etykiety.hpp"
#include "teksty_okna.hpp"
#include "tlabelededit.hpp"
#include "tstringgrid.hpp"
#include "ui_TForm1.h"
#include "uklad.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QMenuBar>
#include <QUtf8StringView>

#include <array>
#include <cstdlib>
#include <exception>

namespace zmowy {

namespace {

/// The property in which a caption label keeps the width the layout gives it.
constexpr const char* kSzerokoscBazowa = "szerokoscBazowa";

} // namespace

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
    setFont(CzcionkaOkna(font()));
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
    Obsluz([this] { formularz_.Button1Click(); });
}

void TForm1::Button2Click() {
    Obsluz([this] { formularz_.Button2Click(); });
}

void TForm1::MenuItem1Click() {
    Obsluz([this] { formularz_.MenuItem1Click(); });
}

void TForm1::Obsluz(const std::function<void()>& handler) {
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
    // Aligned to the bottom: the full client width, the layout's height.
    const QWidget* klient = ui_->centralwidget;
    const int wysokosc = uklad::Kontrolka_("StringGrid1").wysokosc;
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
}

void TForm1::PokazKomunikat(const std::string& tekst) {
    okno_komunikatu_(this, TytulAplikacjiQt(), QString::fromStdString(tekst));
}

} // namespace zmowy
