#pragma once
// The heat map of the pairs in the analysis window: the cells drawn to fit the tab or zoomed (in a scroll
// area), the bidder names as text of a legible size along the edges, a legend with its unit, each cell's
// pair in a tooltip and under the keyboard's cursor, and the map saved as PNG or SVG.

#include "behaviour/formularz_analizy.hpp"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <vector>

class QPainter;

namespace zmowy {

class WidokMapyPar : public QWidget {
    Q_OBJECT

public:
    explicit WidokMapyPar(QWidget* rodzic = nullptr);

    /// The behaviour whose last result is shown (set once by the window).
    void UstawFormularz(const FormularzAnalizy* formularz) { formularz_ = formularz; }
    /// The result changed: the image and the pair index anew, the zoom back to fit, no cursor.
    void Odswiez();

    /// The cell under a point of the widget, as (row, column) in the map's order; false outside the map.
    bool Komorka(QPoint punkt, std::size_t& wiersz, std::size_t& kolumna) const;
    /// The tooltip of a cell: the pair's names and numbers ("" on the diagonal or without a map).
    QString TekstKomorki(std::size_t wiersz, std::size_t kolumna) const;
    /// The map's image, one pixel per cell (null without a map).
    const QImage& Obraz() const { return obraz_; }
    /// The keyboard's cell (row, column), or (-1, -1) before the map has had the focus.
    QPoint Kursor() const { return kursor_; }
    /// A cell's side in pixels now.
    double BokKomorki() const;
    /// Whether the names are drawn along the edges at the present size.
    bool NazwyWidoczne() const;

    /// Writes the map (cells of at least 18 pixels, names and legend) as PNG or SVG through QSaveFile; on
    /// failure `powod` says why.
    bool ZapiszPng(const QString& sciezka, QString& powod) const;
    bool ZapiszSvg(const QString& sciezka, QString& powod) const;

    QSize sizeHint() const override { return {520, 520}; }

public slots:
    void Powieksz();
    void Pomniejsz();
    /// The map fits its tab again.
    void Dopasuj();

signals:
    /// The keyboard's cursor moved: the cell's text ("" on the diagonal) and where it lies in the widget.
    void KomorkaWybrana(const QString& tekst, QRect obszar);

protected:
    void paintEvent(QPaintEvent* zdarzenie) override;
    bool event(QEvent* zdarzenie) override;
    void keyPressEvent(QKeyEvent* zdarzenie) override;
    void wheelEvent(QWheelEvent* zdarzenie) override;
    void mousePressEvent(QMouseEvent* zdarzenie) override;
    void focusInEvent(QFocusEvent* zdarzenie) override;

private:
    /// Where the parts lie for a drawing of `rozmiar` with cells of side `bok` (0: fit the size).
    struct Uklad {
        QRectF Pole;         // the square of the cells
        double Nazwy = 0;    // room beside and above the cells for the names, 0 without them
        double Czcionka = 0; // the names' point size
    };
    Uklad Rozmiesc(QSizeF rozmiar, double bok) const;
    void Rysuj(QPainter& p, const Uklad& u, QSizeF rozmiar, bool kursor) const;
    void UstawKursor(int wiersz, int kolumna);
    void UstawBok(double bok);
    /// The size a drawing with cells of side `bok` needs.
    QSize RozmiarDla(double bok) const;

    const FormularzAnalizy* formularz_ = nullptr;
    QImage obraz_;
    /// Index into the result's pairs of each pair (i < j by table index), row by row of the upper triangle.
    std::vector<std::uint32_t> indeks_par_;
    double szerokosc_nazw_ = 0; // the longest name at the names' largest size, within a bound
    double bok_ = 0;            // a zoomed cell's side; 0 while the map fits its tab
    QPoint kursor_{-1, -1};
};

} // namespace zmowy
