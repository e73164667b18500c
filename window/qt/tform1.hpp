#pragma once
// The main window: the layout of TForm1.ui over the handlers of Formularz.

#include "formularz.hpp"

#include <QMainWindow>
#include <QMessageBox>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenuBar;
class QPushButton;

namespace Ui {
class TForm1;
}

namespace zmowy {

class TLabeledEdit;
class TStringGrid;

/// The font of the window's controls, from the platform's default font.
QFont CzcionkaOkna(const QFont& domyslna);
/// The application's error box: caption, text, OK and Cancel with the error icon; returns the button
/// pressed. The text's carriage returns are shown as line breaks.
QMessageBox::StandardButton PokazBladAplikacji(QWidget* rodzic, const QString& tytul, const QString& tekst);
/// A modal message with one OK button.
void PokazKomunikatAplikacji(QWidget* rodzic, const QString& tytul, const QString& tekst);
/// The application's title: the executable's name without its extension.
QString TytulAplikacjiQt();

/// Form1. The constructor applies the layout and runs FormCreate, so the window is complete before it is
/// first shown. Every failure of a handler ends up in one error box; OK goes on, Cancel ends the process.
class TForm1 : public QMainWindow, public Widok {
    Q_OBJECT

public:
    using OknoBledu = std::function<QMessageBox::StandardButton(QWidget*, const QString&, const QString&)>;
    using OknoKomunikatu = std::function<void(QWidget*, const QString&, const QString&)>;
    using Zakonczenie = std::function<void()>;

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    /// Seeds the generator with a given seed instead of the tick count.
    void FormCreate(std::uint32_t ziarno);

    Formularz& Formularz_() { return formularz_; }
    const Formularz& Formularz_() const { return formularz_; }

    /// Where the error box, the about message and the end of the process go (tests replace them).
    void UstawOknoBledu(OknoBledu okno) { okno_bledu_ = std::move(okno); }
    void UstawOknoKomunikatu(OknoKomunikatu okno) { okno_komunikatu_ = std::move(okno); }
    void UstawZakonczenie(Zakonczenie zakonczenie) { zakonczenie_ = std::move(zakonczenie); }

    QLabel* Label(int numer) const;
    TLabeledEdit* LabeledEdit(int numer) const;
    QPushButton* Button1() const;
    QPushButton* Button2() const;
    TStringGrid* StringGrid1() const;
    QMenuBar* MainMenu1() const;
    QAction* MenuItem1() const;

    // Widok
    std::string Tekst(Pole pole) const override;
    void UstawTekst(Pole pole, const std::string& tekst) override;
    void Pokaz(Etykieta etykieta) override;
    int Lewa(Etykieta etykieta) const override;
    void UstawLewa(Etykieta etykieta, int lewa) override;
    int SzerokoscBazowa(Etykieta etykieta) const override;
    void UstawNapis(Etykieta etykieta, const std::string& tekst) override;
    void SiatkaZmieniona() override;
    void PokazKomunikat(const std::string& tekst) override;

public slots:
    void FormCreate();
    void Button1Click();
    void Button2Click();
    void MenuItem1Click();

protected:
    bool eventFilter(QObject* obiekt, QEvent* zdarzenie) override;

private:
    /// Runs a handler; an exception that leaves it goes to the error box.
    void Obsluz(const std::function<void()>& handler);
    void ZglosBlad(const std::string& komunikat);
    void UlozSiatke();

    std::unique_ptr<Ui::TForm1> ui_;
    Formularz formularz_;
    OknoBledu okno_bledu_;
    OknoKomunikatu okno_komunikatu_;
    Zakonczenie zakonczenie_;
};

} // namespace zmowy
