#pragma once
// The keyboard's way through a chart of counts: a cursor on one count, moved by the arrow keys, drawn as a
// line over the chart and told in the view's tooltip and accessible description.

#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

class QChartView;
class QGraphicsLineItem;

namespace zmowy {

/// Installed on one chart view. Left and Right step one count, Page Up and Page Down a tenth of the counts,
/// Home and End go to the ends; the view takes the focus by Tab or a click. Each move sets the view's
/// accessible description to the count's text (a screen reader reads it) and shows it as a tooltip; a new
/// chart gives the view its own description back.
class KursorWykresu : public QObject {
    Q_OBJECT

public:
    /// The text of count i.
    using OpisPunktu = std::function<QString(std::size_t)>;

    explicit KursorWykresu(QChartView* widok);

    /// The view now draws counts od .. doo (bars stand at their index from 0, lines at the count itself,
    /// as `slupki` says), up to `gora` on the vertical axis; the cursor starts, on the first key or focus,
    /// at `poczatek` when given (the observation), else at od.
    void Ustaw(std::size_t od, std::size_t doo, bool slupki, double gora, std::optional<std::size_t> poczatek,
               OpisPunktu opis);
    /// No chart: the keys do nothing and the description is cleared.
    void Wyczysc();
    /// The count the cursor stands at, if it was moved there.
    std::optional<std::size_t> Pozycja() const { return pozycja_; }

protected:
    bool eventFilter(QObject* obiekt, QEvent* zdarzenie) override;

private:
    void Przesun(std::size_t i);
    void Rysuj();

    QChartView* widok_;
    QString opis_widoku_;                ///< the view's own accessible description
    QGraphicsLineItem* linia_ = nullptr; ///< a child of the chart, gone with it
    OpisPunktu opis_;
    std::size_t od_ = 0, doo_ = 0;
    bool slupki_ = false;
    double gora_ = 1.0;
    std::optional<std::size_t> poczatek_, pozycja_;
};

} // namespace zmowy
