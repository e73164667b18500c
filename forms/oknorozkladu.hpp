#pragma once
// The second window: the exact distributions of one trial for the confirmed data, the last batch's
// relative frequencies beside them, the exact moments and the lower-tail test for market allocation.

#include "model/rozklad.hpp"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QChartView;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zmowy {

/// The last batch as the distribution window reads it: its parameters, its trial count and its tallies
/// (entry i: trials with i collisions, or with i competitive areas). The tallies are only read while the
/// window takes them in.
struct PartiaRozkladu {
    std::int64_t A = 0;
    std::int64_t F = 0;
    std::int64_t k = 0;
    std::int64_t N = 0;
    const std::vector<std::int32_t>* Kolizje = nullptr;
    const std::vector<std::int32_t>* ObszaryKonkurencyjne = nullptr;
};

/// "Rozkład dokładny": a top-level window owned by the main window.
class OknoRozkladu : public QWidget {
    Q_OBJECT

public:
    using OknoKomunikatu = std::function<void(QWidget*, const QString&, const QString&)>;

    /// `komunikat` shows a refused input.
    OknoRozkladu(QWidget* rodzic, OknoKomunikatu komunikat);
    ~OknoRozkladu() override;

    /// Shows the exact distributions `rozklad` of A, F, k and their exact moments; the test results are
    /// cleared, the typed observations kept.
    void UstawRozklad(std::int64_t A, std::int64_t F, std::int64_t k, RozkladDokladny rozklad);
    /// The relative frequencies of the last batch beside the exact values, when the batch ran with this
    /// window's A, F, k and at least one trial; otherwise the window says there is no batch.
    void UstawPartie(const std::optional<PartiaRozkladu>& partia);

    std::int64_t A() const { return A_; }
    std::int64_t F() const { return F_; }
    std::int64_t K() const { return k_; }
    const RozkladDokladny& Rozklad() const { return rozklad_; }
    /// The trials whose frequencies are shown, 0 when none are.
    std::int64_t ProbyPartii() const { return proby_partii_; }

    QChartView* WykresKolizji() const { return wykres_kolizji_; }
    QChartView* WykresObszarow() const { return wykres_obszarow_; }
    QLineEdit* PoleKolizji() const { return pole_kolizji_; }
    QLineEdit* PoleObszarow() const { return pole_obszarow_; }
    QPushButton* PrzyciskOblicz() const { return oblicz_; }

public slots:
    /// Reads t and c and shows P(collisions <= t), P(competitive areas <= c) and what they mean; a refused
    /// text goes to the message box and clears the results.
    void Oblicz();

private:
    void OdswiezWykresy();
    void WyczyscWynikTestu();

    OknoKomunikatu komunikat_;
    std::int64_t A_ = 0;
    std::int64_t F_ = 0;
    std::int64_t k_ = 0;
    RozkladDokladny rozklad_;
    std::int64_t proby_partii_ = 0;
    /// Relative frequencies of the last batch, as long as the exact distributions, or empty.
    std::vector<double> czestosci_kolizji_;
    std::vector<double> czestosci_obszarow_;

    QLabel* parametry_ = nullptr;
    QLabel* opis_partii_ = nullptr;
    QChartView* wykres_kolizji_ = nullptr;
    QChartView* wykres_obszarow_ = nullptr;
    QLabel* srednia_kolizji_ = nullptr;
    QLabel* wariancja_kolizji_ = nullptr;
    QLabel* srednia_obszarow_ = nullptr;
    QLabel* wariancja_obszarow_ = nullptr;
    QLineEdit* pole_kolizji_ = nullptr;
    QLineEdit* pole_obszarow_ = nullptr;
    QPushButton* oblicz_ = nullptr;
    QLabel* p_kolizji_ = nullptr;
    QLabel* p_obszarow_ = nullptr;
    QLabel* tekst_testu_ = nullptr;
};

/// The window's title and the main window's menu entry that opens it.
inline constexpr const char* kTytulOknaRozkladu = "Rozkład dokładny";

} // namespace zmowy
