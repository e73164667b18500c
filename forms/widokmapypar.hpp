#pragma once
// The heat map of the pairs in the analysis window: the map's image drawn once per result and scaled to
// the widget, bidder names along the edges when there are few, a legend, and each cell's pair in a tooltip.

#include "behaviour/formularz_analizy.hpp"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace zmowy {

class WidokMapyPar : public QWidget {
    Q_OBJECT

public:
    explicit WidokMapyPar(QWidget* rodzic = nullptr);

    /// The behaviour whose last result is shown (set once by the window).
    void UstawFormularz(const FormularzAnalizy* formularz) { formularz_ = formularz; }
    /// The result changed: the image and the pair index anew.
    void Odswiez();

    /// The cell under a point of the widget, as (row, column) in the map's order; false outside the map.
    bool Komorka(QPoint punkt, std::size_t& wiersz, std::size_t& kolumna) const;
    /// The tooltip of a cell: the pair's names and numbers ("" on the diagonal or without a map).
    QString TekstKomorki(std::size_t wiersz, std::size_t kolumna) const;
    /// The map's image, one pixel per cell (null without a map).
    const QImage& Obraz() const { return obraz_; }

    QSize sizeHint() const override { return {520, 520}; }

protected:
    void paintEvent(QPaintEvent* zdarzenie) override;
    bool event(QEvent* zdarzenie) override;

private:
    /// The square of the cells and the room for names, for the widget's present size.
    QRectF PoleMapy() const;

    const FormularzAnalizy* formularz_ = nullptr;
    QImage obraz_;
    QPixmap skalowany_; // the image at the size last drawn
    /// Index into the result's pairs of each pair (i < j by table index), row by row of the upper triangle.
    std::vector<std::uint32_t> indeks_par_;
    double miejsce_na_nazwy_ = 0; // pixels beside and above the map for the names
};

} // namespace zmowy
