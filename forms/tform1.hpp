#pragma once
// The main window: the layout of TForm1.ui over the handlers of Formularz.

#include "behaviour/formularz.hpp"
#include "forms/oknoanalizy.hpp"
#include "forms/oknorozkladu.hpp"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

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
/// Sets CzcionkaOkna once on the application, so the message boxes and the second window use the main
/// window's font. Call it after the QApplication exists and before any window is made.
void UstawCzcionkeAplikacji();
/// The application's error box: caption, text, OK and Cancel with the error icon; returns the button
/// pressed. The text's carriage returns are shown as line breaks.
QMessageBox::StandardButton PokazBladAplikacji(QWidget* rodzic, const QString& tytul, const QString& tekst);
/// A modal message with one OK button.
void PokazKomunikatAplikacji(QWidget* rodzic, const QString& tytul, const QString& tekst);
/// The application's title: the executable's name without its extension.
QString TytulAplikacjiQt();

/// Form1. The constructor applies the layout and runs FormCreate, so the window is complete before it is
/// first shown. Every failure of a handler ends up in one error box; OK goes on, Cancel ends the process.
///
/// A batch keeps the window alive: between pieces of the batch it lets the window repaint (at most every
/// kCoIleZdarzenMs), and once it has run kProgPostepuMs it shows a window-modal progress dialog whose
/// "Przerwij" stops it. While it runs, the buttons and the menu are disabled and the handlers refuse to
/// start. A stopped batch writes the trials that ran into LabeledEdit4 and says so in a non-modal note.
class TForm1 : public QMainWindow, public Widok {
    Q_OBJECT

public:
    using OknoBledu = std::function<QMessageBox::StandardButton(QWidget*, const QString&, const QString&)>;
    using OknoKomunikatu = std::function<void(QWidget*, const QString&, const QString&)>;
    using Zakonczenie = std::function<void()>;

    /// A batch shows its progress dialog after this many milliseconds.
    static constexpr int kProgPostepuMs = 500;
    /// While a batch runs, the window takes its events at most this often (milliseconds).
    static constexpr int kCoIleZdarzenMs = 50;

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
    /// "Rozkład dokładny": opens the distribution window.
    QAction* MenuItem2() const;
    /// "Analiza danych przetargowych": opens the analysis window.
    QAction* MenuItem3() const;
    /// The analysis window, once the menu entry has opened it.
    OknoAnalizy* OknoAnalizy_() const { return okno_analizy_; }
    /// The distribution window, once the menu entry has opened it.
    OknoRozkladu* OknoRozkladu_() const { return okno_rozkladu_; }
    /// True while a batch runs.
    bool PartiaTrwa() const { return partia_trwa_; }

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
    /// Opens (or brings up to date) the distribution window for the stored data; data the exact
    /// computation refuses go to a message box with the refusal.
    void MenuItem2Click();
    /// Opens (or brings up) the analysis window; it keeps its file and result while the program runs.
    void MenuItem3Click();

protected:
    bool eventFilter(QObject* obiekt, QEvent* zdarzenie) override;
    /// Closing the window during a batch stops the batch after its current piece.
    void closeEvent(QCloseEvent* zdarzenie) override;

private:
    /// Runs a handler unless a batch is running; an exception that leaves it goes to the error box.
    void Obsluz(const std::function<void()>& handler);
    void ZglosBlad(const std::string& komunikat);
    void UlozSiatke();
    void Losuj();
    void PokazRozklad();
    /// After a confirmation (`potwierdzone`: it succeeded): the open distribution window takes the new data,
    /// or marks its results as not matching them.
    void OdswiezRozklad(bool potwierdzone);
    /// The last batch for the distribution window, if one ran to a result.
    std::optional<PartiaRozkladu> OstatniaPartia() const;
    void PokazNotePrzerwania(const QString& tekst);

    class Postep;
    friend class Postep;

    std::unique_ptr<Ui::TForm1> ui_;
    Formularz formularz_;
    OknoBledu okno_bledu_;
    OknoKomunikatu okno_komunikatu_;
    Zakonczenie zakonczenie_;

    bool partia_trwa_ = false;
    /// Set by closing the window during a batch.
    bool przerwij_ = false;
    /// The market and N of the last batch that ran to a result; its tallies are the model's.
    struct OpisPartii {
        Rynek rynek;
        std::int64_t N;
    };
    std::optional<OpisPartii> ostatnia_partia_;
    QPointer<OknoRozkladu> okno_rozkladu_;
    QPointer<OknoAnalizy> okno_analizy_;
    QPointer<QMessageBox> nota_przerwania_;
};

} // namespace zmowy
