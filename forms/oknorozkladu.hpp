#pragma once
// The second window: the layout of OknoRozkladu.ui over the handlers of FormularzRozkladu, and the charts
// of the exact distributions with the last batch's relative frequencies beside them.

#include "behaviour/formularz_rozkladu.hpp"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QChartView;
class QCloseEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class OknoRozkladu;
}

namespace zmowy {

class KursorWykresu;

/// "Rozkład dokładny": a top-level window owned by the main window.
class OknoRozkladu : public QWidget, public WidokRozkladu {
    Q_OBJECT

public:
    using OknoKomunikatu = std::function<void(QWidget*, const QString&, const QString&)>;

    /// `komunikat` shows a refused input.
    OknoRozkladu(QWidget* rodzic, OknoKomunikatu komunikat);
    ~OknoRozkladu() override;

    FormularzRozkladu& Formularz_() { return formularz_; }
    const FormularzRozkladu& Formularz_() const { return formularz_; }

    QChartView* WykresKolizji() const;
    QChartView* WykresObszarow() const;
    QLineEdit* PoleKolizji() const;
    QLineEdit* PoleObszarow() const;
    QPushButton* PrzyciskOblicz() const;
    /// The refusal shown in place of the charts when the distributions are beyond the budget.
    QLabel* OdmowaRozkladu() const;
    /// True while the charts, not the refusal, are shown.
    bool WykresyWidoczne() const;
    /// The refusal shown in place of one chart whose distribution alone is beyond the budget.
    QLabel* OdmowaWykresu(KtoryRozklad ktory) const;
    /// The warning that the window's results are not of the main window's data (hidden while they are).
    QLabel* Nieaktualne() const;

    /// Computes the market's whole distributions on a thread of their own and takes them in when they
    /// come (see FormularzRozkladu::RozpocznijLiczenie); the window answers the test meanwhile.
    void LiczRozklady();

    // WidokRozkladu
    std::string Tekst(PoleRozkladu pole) const override;
    void UstawNapis(NapisRozkladu napis, const std::string& tekst) override;
    void WykresyZmienione() override;

    /// True while "Oblicz" computes the test.
    bool TestTrwa() const { return trwa_; }
    /// Stops the test being computed, if any, leaving no result (the data it was for are changing).
    void PrzerwijTest() {
        if (trwa_)
            przerwij_ = true;
    }
    /// The test's progress dialog once shown (after about half a second of work), or null.
    static constexpr const char* kNazwaPostepu = "PostepTestu";

public slots:
    /// "Oblicz": the test runs on a thread of its own while the window stays responsive; after half a
    /// second a progress dialog shows the share done (or the weighted draws of a tail beyond the budget)
    /// and "Przerwij" stops it, leaving no result. A refused text, or an estimate the model refuses, goes
    /// to the message box.
    void Oblicz();

protected:
    void closeEvent(QCloseEvent* zdarzenie) override;

signals:
    /// The distributions computed by LiczRozklady were taken in (the batch's frequencies may be given).
    void RozkladyPrzyjete();

private:
    struct Lacze;

    std::unique_ptr<Ui::OknoRozkladu> ui_;
    FormularzRozkladu formularz_;
    OknoKomunikatu komunikat_;
    /// Shared with the computing threads: whether this window still takes their results.
    std::shared_ptr<Lacze> lacze_;
    QLabel* odmowa_kolizji_ = nullptr;
    QLabel* odmowa_obszarow_ = nullptr;
    KursorWykresu* kursor_kolizji_ = nullptr;
    KursorWykresu* kursor_obszarow_ = nullptr;
    bool trwa_ = false;
    bool przerwij_ = false;
    static constexpr int kProgPostepuMs = 500;
    static constexpr int kCoIleZdarzenMs = 50;
};

/// The window's title and the main window's menu entry that opens it.
inline constexpr const char* kTytulOknaRozkladu = "Rozkład dokładny";

} // namespace zmowy
