/*
 * Renders a report's blocks into an A4 PDF at 300 dpi. RysujRaportPdf runs Skladacz twice with the
 * same writer settings. The first pass has no painter and only counts pages; the second paints
 * each footer numbered against that count. Each block kind has its own Blok overload, reached
 * through std::visit. Every overload advances the shared cursor y_ and calls NowaStrona when the
 * next piece would cross the usable height. ZapiszRaportPdf writes the bytes through QSaveFile,
 * and ZapiszRaport first builds the content from the analysis form.
 */
#include "report/raport_pdf.hpp"

#include "behaviour/teksty_analizy.hpp"
#include "report/mapa_obraz.hpp"

#include <QBuffer>
#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPolygonF>
#include <QPdfWriter>
#include <QSaveFile>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zmowy {

namespace {

// Converts a UTF-8 std::string to QString for Qt's text calls.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

/// Device pixels per inch of the writer; every length below is in them.
constexpr int kDpi = 300;

constexpr double Mm(double mm) {
    return mm * kDpi / 25.4;
}

// The report's font family from kCzcionkaRaportu at pt points, bold when gruba is set.
QFont Czcionka(double pt, bool gruba = false) {
    QFont f(QString::fromLatin1(kCzcionkaRaportu));
    f.setPointSizeF(pt);
    f.setBold(gruba);
    return f;
}

const QColor kTekst(20, 20, 20);
const QColor kSzary(95, 95, 95);
const QColor kLinia(170, 170, 170);
const QColor kWyrozniony(255, 215, 205); // the window's mark of a suspicious pair
const QColor kSlupek(70, 110, 165);
const QColor kObserwowana(200, 30, 30);

/// The smallest share of its size a text is shrunk to so that its longest word fits a line.
constexpr double kNajmniejszaSkala = 0.62;

/// A text laid out in lines of a given width, breaking at spaces only (a no-break space joins): a word
/// longer than a line shrinks the type until it fits, down to kNajmniejszaSkala of its size, and only a word
/// longer than that is broken.
std::unique_ptr<QTextLayout> Uloz(QString tekst, const QFont& czcionka, double szerokosc,
                                  QPaintDevice* urzadzenie, double& wysokosc,
                                  Qt::Alignment wyrownanie = Qt::AlignLeft) {
    // Line breaks become U+2028, which the word split below also treats as a boundary, so a forced
    // break never joins two words for measuring.
    tekst.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // A hyphen within a word ("C-score") is no place to break either.
    static const QRegularExpression lacznik(QStringLiteral("(?<=\\w)-(?=\\w)"));
    // U+2011 is the non-breaking hyphen, so "C-score" stays one word for both the measurement and
    // the wrapping.
    tekst.replace(lacznik, QString(QChar(0x2011)));
    QFont f = czcionka;
    // Words are split at plain spaces and line separators only, so a no-break space keeps its
    // neighbours as one measured word.
    const QStringList slowa =
        QString(tekst).split(QRegularExpression(QStringLiteral("[ \\x{2028}]")), Qt::SkipEmptyParts);
    // The widest word at the current f, measured on the target device so the metrics match what
    // the painter will use.
    const auto Najdluzsze = [&] {
        const QFontMetricsF m(f, urzadzenie);
        double d = 0;
        for (const QString& slowo : slowa)
            d = std::max(d, m.horizontalAdvance(slowo));
        return d;
    };
    // Sizes are rounded to the device's pixels, so the type shrinks in steps until the word fits.
    for (double skala = 1; szerokosc > 0 && skala > kNajmniejszaSkala && Najdluzsze() > szerokosc;) {
        skala = std::max(kNajmniejszaSkala, skala * 0.96);
        f.setPointSizeF(czcionka.pointSizeF() * skala);
    }
    auto u = std::make_unique<QTextLayout>(tekst, f, urzadzenie);
    QTextOption o;
    // A word still too long at the smallest scale is broken anywhere rather than overflowing the
    // line.
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    o.setAlignment(wyrownanie);
    u->setTextOption(o);
    u->beginLayout();
    // wysokosc is an out-parameter: the total height of all lines, each one placed directly under
    // the previous one.
    wysokosc = 0;
    for (QTextLine l = u->createLine(); l.isValid(); l = u->createLine()) {
        l.setLineWidth(szerokosc);
        l.setPosition(QPointF(0, wysokosc));
        wysokosc += l.height();
    }
    u->endLayout();
    // The caller owns the layout. Callers that only measure drop it at once and keep wysokosc.
    return u;
}

/// Ticks at 1, 2 or 5 times a power of ten, at most about `ile` of them over [0, zakres].
double KrokOsi(double zakres, int ile) {
    // The negated test sends zero, negative and NaN ranges to a step of 1.
    if (!(zakres > 0))
        return 1;
    // Example: zakres 37 with ile 4 gives surowy 9.25 and potega 1. The first of 1, 2, 5, 10 that
    // reaches 9.25 is 10, so ticks fall every 10.
    const double surowy = zakres / ile;
    const double potega = std::pow(10.0, std::floor(std::log10(surowy)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * potega >= surowy)
            return m * potega;
    return 10 * potega;
}

// Rounds to three significant digits through text, then formats the result with TekstP and
// ZPrzecinkiem. For example, 1234.5 prints as "1.23e+03" and is read back as 1230.
std::string Liczba(double v) {
    char bufor[40];
    std::snprintf(bufor, sizeof bufor, "%.3g", v);
    return ZPrzecinkiem(TekstP(std::strtod(bufor, nullptr)));
}

/// Lays the report out page after page. Without a painter it only measures: the first pass counts the
/// pages, the second paints them numbered "Strona i z n". Both take the same decisions from the same
/// font metrics.
class Skladacz {
public:
    // stron_ is the total page count shown in footers; it is 0 in the measuring pass. wys_ keeps
    // 10 mm at the bottom of the printable height for the footer.
    Skladacz(QPdfWriter& pdf, QPainter* p, int stron, std::string stopka)
        : pdf_(pdf), p_(p), stron_(stron), stopka_(std::move(stopka)), szer_(pdf.width()),
          wys_(pdf.height() - Mm(10)) {}

    // Returns the number of the page the content ended on, which is the page count. The measuring
    // pass's result becomes stron_ of the painting pass.
    int Rysuj(const TrescRaportu& t) {
        Paragraf(Q(t.Tytul), Czcionka(17, true), kTekst, 0, szer_);
        y_ += Mm(1.5);
        // Only drawing depends on p_. Every change of y_ happens in both passes, which keeps their
        // page breaks identical.
        if (p_) {
            p_->setPen(QPen(kLinia, Mm(0.3)));
            p_->drawLine(QPointF(0, y_), QPointF(szer_, y_));
        }
        y_ += Mm(3);
        for (std::size_t i = 0; i < t.Bloki.size(); ++i) {
            // A heading goes to the next page unless the start of what it heads fits under it.
            if (std::holds_alternative<NaglowekRaportu>(t.Bloki[i]))
                nastepny_ = i + 1 < t.Bloki.size() ? Poczatek(t.Bloki[i + 1]) : 0;
            // Dispatches to the Blok overload for the block's alternative. A heading reads
            // nastepny_, which was set just above.
            std::visit([this](const auto& blok) { Blok(blok); }, t.Bloki[i]);
        }
        // The last page's footer; NowaStrona draws the footers of earlier pages.
        Stopka();
        return strona_;
    }

private:
    void Blok(const NaglowekRaportu& n) {
        const QFont f = Czcionka(12.5, true);
        double h = 0;
        // Measured only for its height h; Paragraf lays the text out again to draw it.
        Uloz(Q(n.Tekst), f, szer_, &pdf_, h);
        // Never the last thing on a page.
        y_ += Mm(3);
        // Breaks unless the heading fits with at least 20 mm under it, or more when the next block
        // needs it. For example, a chart after a heading needs its title plus 52 mm.
        if (y_ + h + std::max(Mm(20), nastepny_) > wys_)
            NowaStrona();
        Paragraf(Q(n.Tekst), f, kTekst, 0, szer_);
        y_ += Mm(1.5);
    }

    void Blok(const AkapitRaportu& a) {
        // Small print is 8 pt grey; normal text is 9.5 pt in the text colour.
        Paragraf(Q(a.Tekst), Czcionka(a.Drobny ? 8 : 9.5), a.Drobny ? kSzary : kTekst, 0, szer_);
        y_ += Mm(a.Drobny ? 1.5 : 2);
    }

    void Blok(const PolaRaportu& pola) {
        const QFont etykieta = Czcionka(9, true), wartosc = Czcionka(9);
        // Labels take a 40 mm column, the last 2 mm of it a gap; values wrap in the rest of the
        // width.
        const double kolumna = Mm(40);
        for (const auto& [e, v] : pola.Pola) {
            double he = 0, hv = 0;
            auto ue = Uloz(Q(e) + QLatin1Char(':'), etykieta, kolumna - Mm(2), &pdf_, he);
            auto uv = Uloz(Q(v), wartosc, szer_ - kolumna, &pdf_, hv);
            // A field is as tall as the taller of its label and value, and moves whole to the next
            // page when it does not fit.
            const double h = std::max(he, hv);
            if (y_ + h > wys_)
                NowaStrona();
            if (p_) {
                p_->setPen(kTekst);
                ue->draw(p_, QPointF(0, y_));
                uv->draw(p_, QPointF(kolumna, y_));
            }
            y_ += h + Mm(0.8);
        }
        y_ += Mm(1.5);
    }

    void Blok(const TabelaRaportu& t) {
        const QFont f = Czcionka(8), fn = Czcionka(8, true);
        const QFontMetricsF m(f, &pdf_);
        // A row is 1.45 font heights tall, and margines pads each cell on every side.
        const double wiersz = m.height() * 1.45, margines = Mm(1);
        double suma = 0;
        for (const double s : t.Szerokosci)
            suma += s;
        std::vector<double> x = {0};
        // Column edges are proportional to the relative widths: Szerokosci {1, 3} puts the inner
        // edge at a quarter of the width. x holds one more edge than there are columns.
        for (const double s : t.Szerokosci)
            x.push_back(x.back() + szer_ * s / suma);
        // The header wraps within its column; the cells are one line, elided.
        double naglowek = 0;
        for (std::size_t c = 0; c < t.Naglowki.size(); ++c) {
            double h = 0;
            // Each header is measured only for its height; the tallest one sets the height of the
            // header band.
            Uloz(Q(t.Naglowki[c]), fn, x[c + 1] - x[c] - 2 * margines, &pdf_, h);
            naglowek = std::max(naglowek, h);
        }
        naglowek += 2 * margines;
        // Draws the header band at y_. It is called again after each page break inside the table,
        // so every page's part of the table carries it.
        const auto Naglowek = [&] {
            if (p_) {
                p_->fillRect(QRectF(0, y_, szer_, naglowek), QColor(232, 232, 232));
                p_->setPen(kTekst);
                for (std::size_t c = 0; c < t.Naglowki.size(); ++c) {
                    double h = 0;
                    auto u = Uloz(Q(t.Naglowki[c]), fn, x[c + 1] - x[c] - 2 * margines, &pdf_, h);
                    u->draw(p_, QPointF(x[c] + margines, y_ + margines));
                }
            }
            y_ += naglowek;
        };
        // The header never stands alone at the bottom: it moves to the next page unless two plain
        // rows fit under it.
        if (y_ + naglowek + 2 * wiersz > wys_)
            NowaStrona();
        Naglowek();
        for (std::size_t r = 0; r < t.Wiersze.size(); ++r) {
            // A wrapping table's row is as tall as its tallest cell.
            double h = wiersz;
            if (t.Zawijaj)
                for (std::size_t c = 0; c < t.Wiersze[r].size() && c + 1 < x.size(); ++c) {
                    double hc = 0;
                    Uloz(Q(t.Wiersze[r][c]), f, x[c + 1] - x[c] - 2 * margines, &pdf_, hc);
                    h = std::max(h, hc + 2 * margines);
                }
            // A row that does not fit what is left of the page moves whole to a new page, under a
            // repeated header.
            if (y_ + h > wys_) {
                NowaStrona();
                Naglowek();
            }
            if (p_) {
                // Wyroznione may be shorter than Wiersze; rows without an entry are not
                // highlighted.
                if (r < t.Wyroznione.size() && t.Wyroznione[r])
                    p_->fillRect(QRectF(0, y_, szer_, h), kWyrozniony);
                p_->setFont(f);
                p_->setPen(kTekst);
                for (std::size_t c = 0; c < t.Wiersze[r].size() && c + 1 < x.size(); ++c) {
                    const double w = x[c + 1] - x[c] - 2 * margines;
                    // Liczbowe marks right-aligned columns; columns beyond its length are
                    // left-aligned.
                    const bool prawo = c < t.Liczbowe.size() && t.Liczbowe[c];
                    if (t.Zawijaj) {
                        double hc = 0;
                        auto u =
                            Uloz(Q(t.Wiersze[r][c]), f, w, &pdf_, hc, prawo ? Qt::AlignRight : Qt::AlignLeft);
                        u->draw(p_, QPointF(x[c] + margines, y_ + margines));
                    } else {
                        // Cells that do not wrap are cut with an ellipsis at the column width and
                        // centred vertically in the row.
                        const QString tekst = m.elidedText(Q(t.Wiersze[r][c]), Qt::ElideRight, w);
                        p_->drawText(QRectF(x[c] + margines, y_, w, h),
                                     Qt::AlignVCenter | (prawo ? Qt::AlignRight : Qt::AlignLeft), tekst);
                    }
                }
                p_->setPen(QPen(kLinia, Mm(0.15)));
                p_->drawLine(QPointF(0, y_ + h), QPointF(szer_, y_ + h));
            }
            y_ += h;
        }
        y_ += Mm(1.5);
        // The caption is drawn as small print, which adds its own spacing after it.
        if (!t.Podpis.empty())
            Blok(AkapitRaportu{t.Podpis, true});
        y_ += Mm(1);
    }

    /// A chart's frame: its fonts, its title set (on a new page when the chart would not fit below it), and
    /// the plot area within the height of a chart, with room for the axes' labels.
    struct UkladWykresu {
        QFont f;
        QFontMetricsF m;
        // wysokosc is the whole chart's height. lewy is the room left of the plot for the y
        // labels. gora is the band above the plot, measured from y_, that holds the axis title and
        // the legend.
        double wysokosc, lewy, gora;
        QRectF pole;
    };

    // Breaks before the title when the title and the whole chart do not fit, so after Paragraf y_
    // is the chart's top. Under the plot, 2.6 text lines are kept for the tick labels and the x
    // caption.
    UkladWykresu RozpocznijWykres(const std::string& tytul) {
        const QFont f = Czcionka(7.5), ft = Czcionka(9.5, true);
        const QFontMetricsF m(f, &pdf_);
        double ht = 0;
        Uloz(Q(tytul), ft, szer_, &pdf_, ht);
        const double wysokosc = kWysokoscWykresu, lewy = Mm(16), dol = m.height() * 2.6,
                     gora = m.height() * 1.6;
        if (y_ + ht + wysokosc > wys_)
            NowaStrona();
        Paragraf(Q(tytul), ft, kTekst, 0, szer_);
        return {f,    m,    wysokosc,
                lewy, gora, QRectF(lewy, y_ + gora, szer_ - lewy - Mm(2), wysokosc - gora - dol)};
    }

    void Blok(const WykresRaportu& w) {
        const UkladWykresu u = RozpocznijWykres(w.Tytul);
        const QFont& f = u.f;
        const QFontMetricsF& m = u.m;
        const double wysokosc = u.wysokosc, lewy = u.lewy, gora = u.gora;
        const QRectF pole = u.pole;
        // Only the painting pass draws, and only when there are values. y_ still advances by the
        // chart's height in every case, so both passes stay aligned.
        if (p_ && !w.Wartosci.empty()) {
            const auto n = static_cast<double>(w.Wartosci.size());
            const double najwyzszy = *std::max_element(w.Wartosci.begin(), w.Wartosci.end());
            const double krok_y = KrokOsi(najwyzszy, 4);
            // The axis top is the maximum rounded up to a whole step, and at least one step. A
            // maximum of 37 with step 10 gives 40; all values at or below zero give step 1 and top
            // 1.
            const double gora_osi = std::max(krok_y, std::ceil(najwyzszy / krok_y) * krok_y);
            const double slupek = pole.width() / n;
            // Bar i is centred (i + 0.5) slot widths from the plot's left edge.
            const auto X = [&](double i) { return pole.left() + (i + 0.5) * slupek; };
            const auto Y = [&](double v) { return pole.bottom() - v / gora_osi * pole.height(); };
            p_->setFont(f);
            // The vertical scale and its grid.
            for (double v = 0; v <= gora_osi * (1 + 1e-9); v += krok_y) {
                p_->setPen(QPen(QColor(225, 225, 225), Mm(0.15)));
                p_->drawLine(QPointF(pole.left(), Y(v)), QPointF(pole.right(), Y(v)));
                p_->setPen(kSzary);
                p_->drawText(QRectF(0, Y(v) - m.height(), lewy - Mm(1.5), 2 * m.height()),
                             Qt::AlignRight | Qt::AlignVCenter, Q(Liczba(v)));
            }
            // The y-axis title goes in the band above the plot: probability for an exact
            // distribution, relative frequency otherwise.
            p_->drawText(QRectF(0, y_, szer_, gora), Qt::AlignLeft | Qt::AlignTop,
                         w.Dokladny ? QStringLiteral("prawdopodobieństwo")
                                    : QStringLiteral("częstość względna"));
            // The bars, with a gap between them while they are wide enough for one.
            const double przerwa = slupek > Mm(1.2) ? slupek * 0.15 : 0;
            for (std::size_t i = 0; i < w.Wartosci.size(); ++i) {
                const double v = w.Wartosci[i];
                // Zero or negative values draw no bar.
                if (v <= 0)
                    continue;
                p_->fillRect(QRectF(pole.left() + static_cast<double>(i) * slupek + przerwa / 2, Y(v),
                                    std::max(slupek - przerwa, Mm(0.1)), pole.bottom() - Y(v)),
                             kSlupek);
            }
            p_->setPen(QPen(kTekst, Mm(0.2)));
            p_->drawLine(pole.bottomLeft(), pole.bottomRight());
            p_->drawLine(pole.bottomLeft(), pole.topLeft());
            // The horizontal scale: whole numbers at steps of 1, 2 or 5 times a power of ten.
            const double krok_x = std::max(1.0, KrokOsi(n, 8));
            // The first tick is the first multiple of the step at or after Od. Ticks run up to the
            // last bar, Od + n − 1, and each sits at its bar's centre.
            const double pierwszy = std::ceil(static_cast<double>(w.Od) / krok_x) * krok_x;
            p_->setPen(kSzary);
            for (double x = pierwszy; x <= static_cast<double>(w.Od) + n - 1; x += krok_x) {
                const double px = X(x - static_cast<double>(w.Od));
                p_->drawLine(QPointF(px, pole.bottom()), QPointF(px, pole.bottom() + Mm(1)));
                p_->drawText(QRectF(px - Mm(10), pole.bottom() + Mm(1), Mm(20), m.height()), Qt::AlignCenter,
                             QString::number(static_cast<long long>(x)));
            }
            p_->drawText(QRectF(pole.left(), pole.bottom() + m.height() * 1.3, pole.width(), m.height()),
                         Qt::AlignCenter, Q(w.OpisX));
            // The observed value.
            const double po = X(static_cast<double>(w.Obserwowana - w.Od));
            QPen pioro(kObserwowana, Mm(0.45));
            pioro.setStyle(Qt::DashLine);
            p_->setPen(pioro);
            p_->drawLine(QPointF(po, pole.top()), QPointF(po, pole.bottom()));
            const QString opis = QStringLiteral("obserwowana: ") + QString::number(w.Obserwowana);
            const double szer_opisu = m.horizontalAdvance(opis) + Mm(2);
            // The label goes right of the line while it fits before the plot's right edge;
            // otherwise it goes to the line's left, right-aligned.
            const bool na_prawo = po + szer_opisu < pole.right();
            p_->setPen(kObserwowana);
            p_->drawText(
                QRectF(na_prawo ? po + Mm(1) : po - szer_opisu, pole.top(), szer_opisu - Mm(1), m.height()),
                (na_prawo ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, opis);
        }
        y_ += wysokosc;
        if (!w.Podpis.empty())
            Blok(AkapitRaportu{w.Podpis, true});
        y_ += Mm(2);
    }

    void Blok(const WykresXYRaportu& w) {
        const UkladWykresu u = RozpocznijWykres(w.Tytul);
        const QFont& f = u.f;
        const QFontMetricsF& m = u.m;
        const double wysokosc = u.wysokosc, lewy = u.lewy, gora = u.gora;
        const QRectF pole = u.pole;
        if (p_) {
            // A zero or reversed range falls back to a span of 1, so the mappings below never
            // divide by zero.
            const double zx = w.DoX > w.OdX ? w.DoX - w.OdX : 1, zy = w.DoY > w.OdY ? w.DoY - w.OdY : 1;
            const auto X = [&](double v) { return pole.left() + (v - w.OdX) / zx * pole.width(); };
            const auto Y = [&](double v) { return pole.bottom() - (v - w.OdY) / zy * pole.height(); };
            p_->setFont(f);
            // The vertical scale and its grid.
            const double krok_y = KrokOsi(zy, 4);
            // Gridlines start at the first multiple of the step at or above OdY. The 1e-9
            // tolerances keep rounding noise from skipping the first or last one.
            for (double v = std::ceil(w.OdY / krok_y - 1e-9) * krok_y; v <= w.DoY + krok_y * 1e-9;
                 v += krok_y) {
                p_->setPen(QPen(QColor(225, 225, 225), Mm(0.15)));
                p_->drawLine(QPointF(pole.left(), Y(v)), QPointF(pole.right(), Y(v)));
                p_->setPen(kSzary);
                p_->drawText(QRectF(0, Y(v) - m.height(), lewy - Mm(1.5), 2 * m.height()),
                             Qt::AlignRight | Qt::AlignVCenter,
                             Q(Liczba(std::abs(v) < krok_y * 1e-9 ? 0 : v)));
            }
            // The y title takes the left half of the band above the plot; the legend uses the
            // right.
            p_->drawText(QRectF(0, y_, szer_ / 2, gora), Qt::AlignLeft | Qt::AlignTop, Q(w.OpisY));
            // The horizontal scale: numbers at steps of 1, 2 or 5 times a power of ten, or dates.
            p_->setPen(kSzary);
            const auto Kreska = [&](double x, const QString& opis) {
                const double px = X(x);
                p_->drawLine(QPointF(px, pole.bottom()), QPointF(px, pole.bottom() + Mm(1)));
                p_->drawText(QRectF(px - Mm(10), pole.bottom() + Mm(1), Mm(20), m.height()), Qt::AlignCenter,
                             opis);
            };
            std::vector<std::pair<double, QString>> kreski;
            if (w.CzasX) {
                // OdX and DoX are read as seconds since the epoch, in UTC.
                const QDate od = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(w.OdX), Qt::UTC).date();
                const QDate doo = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(w.DoX), Qt::UTC).date();
                // Months at a step that gives at most about eight ticks, from the first whole one.
                const int miesiecy = (doo.year() - od.year()) * 12 + doo.month() - od.month() + 1;
                int krok = 1;
                // Takes the first step that gives at most eight ticks. Thirty months fail with 3
                // (24 < 30) and pass with 6 (48 ≥ 30). Past 960 months the step stays at 120.
                for (const int k : {1, 2, 3, 6, 12, 24, 60, 120})
                    if ((krok = k) * 8 >= miesiecy)
                        break;
                // Ticks are aligned from January of the start year. d moves to the last aligned
                // date at or before the start, and ticks before OdX are dropped. For example, a
                // start on 10 May with step 3 gives d = 1 April, which is skipped, so the first
                // tick is 1 July.
                QDate d(od.year(), 1, 1);
                while (d.addMonths(krok) <= od)
                    d = d.addMonths(krok);
                for (; d <= doo; d = d.addMonths(krok)) {
                    const double s =
                        static_cast<double>(QDateTime(d, QTime(0, 0), Qt::UTC).toSecsSinceEpoch());
                    if (s >= w.OdX)
                        kreski.emplace_back(
                            s, d.toString(krok >= 12 ? QStringLiteral("yyyy") : QStringLiteral("yyyy-MM")));
                }
            }
            // Numbers, also for times too close together for two dates (a file's day numbers read as
            // seconds): the values as the file gives them.
            if (kreski.size() < 2) {
                // Fewer than two date ticks cannot show a scale, so they are replaced by numeric
                // ticks over the same range.
                kreski.clear();
                const double krok_x = KrokOsi(zx, 8);
                for (double x = std::ceil(w.OdX / krok_x - 1e-9) * krok_x; x <= w.DoX + krok_x * 1e-9;
                     x += krok_x)
                    kreski.emplace_back(x, Q(Liczba(std::abs(x) < krok_x * 1e-9 ? 0 : x)));
            }
            for (const auto& [x, opis] : kreski)
                Kreska(x, opis);
            p_->drawText(QRectF(pole.left(), pole.bottom() + m.height() * 1.3, pole.width(), m.height()),
                         Qt::AlignCenter, m.elidedText(Q(w.OpisX), Qt::ElideRight, pole.width()));
            // The series, within the plot.
            p_->save();
            p_->setClipRect(pole.adjusted(-Mm(1), -Mm(1), Mm(1), Mm(1)));
            // Highlighted series are red and dashed ones light grey. Plain lines are dark when
            // more than two series share the chart; otherwise they are blue, like bars and points.
            const auto Kolor = [&](const SeriaWykresu& s) {
                if (s.Wyrozniona)
                    return kObserwowana;
                if (s.Przerywana)
                    return kLinia;
                return s.Ksztalt == SeriaWykresu::Rodzaj::Linia && w.Serie.size() > 2 ? kTekst : kSlupek;
            };
            for (const auto& s : w.Serie) {
                const QColor kolor = Kolor(s);
                switch (s.Ksztalt) {
                case SeriaWykresu::Rodzaj::Slupki: {
                    // A bar's pixel width comes from its width in x units. Each bar starts at its
                    // x, so x is the bar's left edge.
                    const double szer = X(w.OdX + s.Szerokosc) - X(w.OdX);
                    const double przerwa = szer > Mm(1.2) ? szer * 0.12 : 0;
                    // Bars rise from OdY; values at or below OdY are not drawn.
                    for (const auto& [x, v] : s.Punkty)
                        if (v > w.OdY)
                            p_->fillRect(QRectF(X(x) + przerwa / 2, Y(v), std::max(szer - przerwa, Mm(0.1)),
                                                Y(w.OdY) - Y(v)),
                                         kolor);
                    break;
                }
                case SeriaWykresu::Rodzaj::Punkty: {
                    QColor wypelnienie = kolor;
                    // Plain points are partly transparent so that overlaps show; highlighted
                    // points are opaque and larger.
                    wypelnienie.setAlpha(s.Wyrozniona ? 255 : 170);
                    p_->setPen(Qt::NoPen);
                    p_->setBrush(wypelnienie);
                    const double r = s.Wyrozniona ? Mm(0.8) : Mm(0.65);
                    for (const auto& [x, v] : s.Punkty)
                        p_->drawEllipse(QPointF(X(x), Y(v)), r, r);
                    p_->setBrush(Qt::NoBrush);
                    break;
                }
                case SeriaWykresu::Rodzaj::Linia: {
                    QPen pioro(kolor, Mm(s.Przerywana ? 0.25 : 0.4));
                    if (s.Przerywana)
                        pioro.setStyle(Qt::DashLine);
                    p_->setPen(pioro);
                    QPolygonF linia;
                    for (const auto& [x, v] : s.Punkty)
                        linia << QPointF(X(x), Y(v));
                    p_->drawPolyline(linia);
                    break;
                }
                }
            }
            p_->restore();
            p_->setPen(QPen(kTekst, Mm(0.2)));
            p_->drawLine(pole.bottomLeft(), pole.bottomRight());
            p_->drawLine(pole.bottomLeft(), pole.topLeft());
            // The marks, their names in rows at the top so that near ones do not cover each other; a long
            // name keeps its start and its end, where the names of one file differ.
            std::vector<std::vector<std::pair<double, double>>> rzedy(3);
            for (const auto& z : w.Znaczniki) {
                // Marks outside the x range are drawn at the nearer edge.
                const double px = X(std::clamp(z.X, w.OdX, w.DoX));
                QPen pioro(kObserwowana, Mm(0.35));
                pioro.setStyle(Qt::DashLine);
                p_->setPen(pioro);
                p_->drawLine(QPointF(px, pole.top()), QPointF(px, pole.bottom()));
                // Names wider than 30 mm keep both ends, with an ellipsis in the middle.
                const QString opis = m.elidedText(Q(z.Opis), Qt::ElideMiddle, Mm(30));
                const double szer_opisu = m.horizontalAdvance(opis) + Mm(1.5);
                const bool na_prawo = px + szer_opisu < pole.right();
                const double a = na_prawo ? px + Mm(0.5) : px - szer_opisu, b = a + szer_opisu;
                for (std::size_t r = 0; r < rzedy.size(); ++r) {
                    // A row is free when the new span [a, b) overlaps none of the spans already
                    // taken in it.
                    const bool wolny =
                        std::none_of(rzedy[r].begin(), rzedy[r].end(), [&](const auto& zajety) {
                            return a < zajety.second && zajety.first < b;
                        });
                    if (!wolny)
                        continue;
                    rzedy[r].emplace_back(a, b);
                    // On a light ground, so that the bars under it do not hide the name.
                    const QRectF miejsce(a, pole.top() + static_cast<double>(r) * m.height(), szer_opisu,
                                         m.height());
                    p_->fillRect(miejsce.adjusted(Mm(0.3), 0, -Mm(0.3), 0), QColor(255, 255, 255, 215));
                    p_->setPen(kObserwowana);
                    p_->drawText(miejsce, (na_prawo ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                                 opis);
                    break;
                }
            }
            // The legend, right-aligned above the plot.
            double lx = pole.right();
            for (auto s = w.Serie.rbegin(); s != w.Serie.rend(); ++s) {
                if (s->Nazwa.empty())
                    continue;
                const QString nazwa = Q(s->Nazwa);
                const double szer_nazwy = m.horizontalAdvance(nazwa);
                lx -= szer_nazwy;
                p_->setPen(kSzary);
                p_->drawText(QRectF(lx, y_, szer_nazwy + Mm(0.5), gora), Qt::AlignLeft | Qt::AlignTop, nazwa);
                // The 5 mm before the name hold a 4 mm swatch and a 1 mm gap; the further 4 mm at
                // the end separate this entry from the previous one.
                lx -= Mm(5);
                const double ly = y_ + m.height() / 2;
                const QColor kolor = Kolor(*s);
                // Line series show a short stroke in their own style; bars and points show a dot.
                if (s->Ksztalt == SeriaWykresu::Rodzaj::Linia) {
                    QPen pioro(kolor, Mm(s->Przerywana ? 0.25 : 0.4));
                    if (s->Przerywana)
                        pioro.setStyle(Qt::DashLine);
                    p_->setPen(pioro);
                    p_->drawLine(QPointF(lx, ly), QPointF(lx + Mm(4), ly));
                } else {
                    p_->setPen(Qt::NoPen);
                    p_->setBrush(kolor);
                    p_->drawEllipse(QPointF(lx + Mm(2), ly), Mm(0.8), Mm(0.8));
                    p_->setBrush(Qt::NoBrush);
                }
                lx -= Mm(4);
            }
        }
        y_ += wysokosc;
        if (!w.Podpis.empty())
            Blok(AkapitRaportu{w.Podpis, true});
        y_ += Mm(2);
    }

    void Blok(const MapaRaportu& mapa) {
        const auto n = mapa.Mapa.Rozmiar();
        // Names are shown only up to kNazwNaMapie objects. Above that the label margin is dropped,
        // and the map may use the full width.
        const bool nazwy = n <= kNazwNaMapie;
        const double etykiety = nazwy ? kEtykietyMapy : 0, legenda = kLegendaMapy;
        // The map's side is at most 120 mm and never wider than the page minus the label margin.
        const double bok = std::min(szer_ - etykiety, kBokMapy);
        // The map, its labels and its legend move together to a new page when they do not fit.
        if (y_ + etykiety + bok + legenda > wys_)
            NowaStrona();
        // The map is centred in the width left after the labels, which sit to its left and above
        // it.
        const double x0 = (szer_ - etykiety - bok) / 2 + etykiety, y0 = y_ + etykiety;
        const double komorka = n > 0 ? bok / static_cast<double>(n) : bok;
        if (p_ && n > 0) {
            // Up to 150 rows the cells are drawn as rectangles, each 0.5 px oversized to hide
            // seams. Beyond that the map becomes one image with a pixel per cell, scaled to the
            // side.
            if (n <= 150) {
                // Cells as shapes while there are few, so that any viewer shows them sharp.
                for (std::size_t r = 0; r < n; ++r)
                    for (std::size_t c = 0; c < n; ++c)
                        p_->fillRect(QRectF(x0 + static_cast<double>(c) * komorka,
                                            y0 + static_cast<double>(r) * komorka, komorka + 0.5,
                                            komorka + 0.5),
                                     r == c ? KolorPrzekatnej()
                                            : KolorRoznicy(mapa.Mapa.Roznica(r, c), mapa.Mapa.Skala));
            } else {
                // Smoothing is switched off so the scaled pixels stay hard-edged square cells.
                p_->setRenderHint(QPainter::SmoothPixmapTransform, false);
                p_->drawImage(QRectF(x0, y0, bok, bok), ObrazMapy(mapa.Mapa));
            }
            p_->setPen(QPen(kSzary, Mm(0.2)));
            p_->drawRect(QRectF(x0, y0, bok, bok));
            if (nazwy) {
                // The name size follows the cell: 70 % of its height, converted from pixels to
                // points (72 per inch), kept between 3 and 7.5 pt. A 40 px cell gives 6.72 pt.
                const double pt = std::clamp(komorka * 0.7 * 72 / kDpi, 3.0, 7.5);
                const QFont f = Czcionka(pt);
                const QFontMetricsF m(f, &pdf_);
                p_->setFont(f);
                p_->setPen(kTekst);
                for (std::size_t i = 0; i < n; ++i) {
                    // Each name is drawn right-aligned left of its row, and again rotated a
                    // quarter turn counter-clockwise above its column.
                    const QString nazwa = m.elidedText(Q(mapa.Nazwy[i]), Qt::ElideRight, etykiety - Mm(1.5));
                    const double srodek = static_cast<double>(i) * komorka + komorka / 2;
                    p_->drawText(QRectF(x0 - etykiety, y0 + srodek - komorka / 2, etykiety - Mm(1), komorka),
                                 Qt::AlignRight | Qt::AlignVCenter, nazwa);
                    p_->save();
                    p_->translate(x0 + srodek, y0 - Mm(1));
                    p_->rotate(-90);
                    p_->drawText(QRectF(0, -komorka / 2, etykiety - Mm(1), komorka),
                                 Qt::AlignLeft | Qt::AlignVCenter, nazwa);
                    p_->restore();
                }
            }
            // The legend: the scale from -S to +S under the map.
            const QFont f = Czcionka(7.5);
            const QFontMetricsF m(f, &pdf_);
            p_->setFont(f);
            const double lx = x0 + bok * 0.15, lw = bok * 0.7, ly = y0 + bok + Mm(3), lh = Mm(3.5);
            constexpr int kPaski = 120;
            for (int i = 0; i < kPaski; ++i) {
                // 120 strips sample −S to +S at their centres: strip 0 shows −S × 119/120 and
                // strip 60 shows +S/120.
                const float v = mapa.Mapa.Skala * (2.0f * (static_cast<float>(i) + 0.5f) / kPaski - 1.0f);
                p_->fillRect(QRectF(lx + lw * i / kPaski, ly, lw / kPaski + 0.5, lh),
                             KolorRoznicy(v, mapa.Mapa.Skala));
            }
            p_->setPen(QPen(kSzary, Mm(0.15)));
            p_->drawRect(QRectF(lx, ly, lw, lh));
            p_->setPen(kTekst);
            const QString s = Q(ZPrzecinkiem(TekstP(static_cast<double>(mapa.Mapa.Skala))));
            const double ty = ly + lh + Mm(0.5);
            p_->drawText(QRectF(lx - Mm(15), ty, Mm(30), m.height()), Qt::AlignCenter,
                         QStringLiteral("−") + s);
            p_->drawText(QRectF(lx + lw / 2 - Mm(15), ty, Mm(30), m.height()), Qt::AlignCenter,
                         QStringLiteral("0"));
            p_->drawText(QRectF(lx + lw - Mm(15), ty, Mm(30), m.height()), Qt::AlignCenter,
                         QStringLiteral("+") + s);
            p_->setPen(kSzary);
            p_->drawText(QRectF(lx, ty + m.height(), lw / 2, m.height()), Qt::AlignLeft,
                         QStringLiteral("mniej wspólnych, niż oczekiwano"));
            p_->drawText(QRectF(lx + lw / 2, ty + m.height(), lw / 2, m.height()), Qt::AlignRight,
                         QStringLiteral("więcej, niż oczekiwano"));
        }
        // The cursor is set below the reserved legend band whether or not anything was drawn, so
        // both passes land in the same place.
        y_ = y0 + bok + legenda;
        if (!mapa.Podpis.empty())
            Blok(AkapitRaportu{mapa.Podpis, true});
    }

    /// The height a block needs on the page it starts on: all of a chart or a map, a table's header and two
    /// rows, two lines of text.
    double Poczatek(const BlokRaportu& b) {
        if (const auto* w = std::get_if<WykresRaportu>(&b)) {
            double h = 0;
            Uloz(Q(w->Tytul), Czcionka(9.5, true), szer_, &pdf_, h);
            return h + kWysokoscWykresu;
        }
        if (const auto* w = std::get_if<WykresXYRaportu>(&b)) {
            double h = 0;
            Uloz(Q(w->Tytul), Czcionka(9.5, true), szer_, &pdf_, h);
            return h + kWysokoscWykresu;
        }
        if (const auto* m = std::get_if<MapaRaportu>(&b)) {
            const double e = m->Mapa.Rozmiar() <= kNazwNaMapie ? kEtykietyMapy : 0;
            return e + std::min(szer_ - e, kBokMapy) + kLegendaMapy;
        }
        // Tables, fields and text get a flat 20 mm, which is also the least a heading keeps under
        // itself.
        return Mm(20);
    }

    /// Running text from the current line, continued on the next page line by line where it does not fit.
    void Paragraf(const QString& tekst, const QFont& f, const QColor& kolor, double x, double szerokosc) {
        double h = 0;
        auto u = Uloz(tekst, f, szerokosc, &pdf_, h);
        double poczatek = y_; // where the layout's top lies on the page
        for (int i = 0; i < u->lineCount(); ++i) {
            const QTextLine l = u->lineAt(i);
            // A line that would cross the bottom moves to the next page, and the layout's origin
            // is shifted so that this line starts at the top. A line that already starts at the
            // top of a page is never moved, so no blank page is made.
            if (poczatek + l.y() + l.height() > wys_ && poczatek + l.y() > 0) {
                NowaStrona();
                poczatek = y_ - l.y();
            }
            if (p_) {
                p_->setPen(kolor);
                p_->setFont(f);
                l.draw(p_, QPointF(x, poczatek));
            }
        }
        // y_ ends under the last line, measured from the shifted origin.
        y_ = poczatek + h;
    }

    // The footer sits in the 10 mm kept free under wys_. It holds a rule, the footer text elided
    // in the middle, and the page text from TekstStrony on the right. The measuring pass draws
    // nothing.
    void Stopka() {
        if (!p_)
            return;
        const QFont f = Czcionka(7);
        const QFontMetricsF m(f, &pdf_);
        const double y = pdf_.height() - m.height();
        p_->setPen(QPen(kLinia, Mm(0.2)));
        p_->drawLine(QPointF(0, y - Mm(1.5)), QPointF(szer_, y - Mm(1.5)));
        p_->setFont(f);
        p_->setPen(kSzary);
        const QString strona = Q(TekstStrony(strona_, stron_));
        const double szer_strony = m.horizontalAdvance(strona) + Mm(2);
        p_->drawText(QRectF(szer_ - szer_strony, y, szer_strony, m.height()), Qt::AlignRight, strona);
        p_->drawText(QRectF(0, y, szer_ - szer_strony - Mm(4), m.height()), Qt::AlignLeft,
                     m.elidedText(Q(stopka_), Qt::ElideMiddle, szer_ - szer_strony - Mm(4)));
    }

    // Draws the finished page's footer before moving on. Only the painting pass adds a PDF page,
    // but both passes count it.
    void NowaStrona() {
        Stopka();
        if (p_)
            pdf_.newPage();
        ++strona_;
        y_ = 0;
    }

    QPdfWriter& pdf_;
    QPainter* p_;
    int stron_;
    std::string stopka_;
    double szer_, wys_;
    double y_ = 0;
    int strona_ = 1;
    double nastepny_ = 0; // what the last heading's block needs on its first page

    // A chart's full height including its axis labels; the title is added on top of it.
    static constexpr double kWysokoscWykresu = Mm(52);
    static constexpr double kEtykietyMapy = Mm(34);
    static constexpr double kBokMapy = Mm(120);
    static constexpr double kLegendaMapy = Mm(16);
};

// A4 portrait at 300 dpi, with margins of 18 mm at the sides, 15 mm at the top and 12 mm at the
// bottom. Both passes need identical settings to get identical metrics.
void Ustaw(QPdfWriter& pdf, const TrescRaportu& t) {
    pdf.setResolution(kDpi);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 15, 18, 12),
                                  QPageLayout::Millimeter));
    pdf.setTitle(Q(t.Tytul));
    pdf.setCreator(QStringLiteral("zmowy"));
}

} // namespace

// The first writer goes to a throwaway buffer only so its page size and metrics match the real
// one; its output is dropped at the end of the scope. strony, when given, receives the painting
// pass's page count.
QByteArray RysujRaportPdf(const TrescRaportu& tresc, int* strony) {
    int liczba = 0;
    {
        QBuffer nic;
        nic.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&nic);
        Ustaw(pdf, tresc);
        liczba = Skladacz(pdf, nullptr, 0, tresc.Stopka).Rysuj(tresc);
    }
    QByteArray bajty;
    {
        QBuffer bufor(&bajty);
        bufor.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&bufor);
        Ustaw(pdf, tresc);
        QPainter p(&pdf);
        p.setRenderHint(QPainter::Antialiasing);
        const int narysowane = Skladacz(pdf, &p, liczba, tresc.Stopka).Rysuj(tresc);
        // The painter is ended while the buffer still exists, so the finished PDF lands in bajty.
        p.end();
        if (strony)
            *strony = narysowane;
    }
    return bajty;
}

bool ZapiszRaportPdf(const TrescRaportu& tresc, const QString& sciezka, QString& powod, int* strony) {
    const QByteArray bajty = RysujRaportPdf(tresc, strony);
    QSaveFile plik(sciezka);
    // Opens, writes every byte and commits. A short write or any failure stops the chain, and
    // powod gets the file's error before the pending write is cancelled.
    const bool zapisany =
        plik.open(QIODevice::WriteOnly) && plik.write(bajty) == bajty.size() && plik.commit();
    if (!zapisany) {
        powod = plik.errorString();
        plik.cancelWriting();
    }
    return zapisany;
}

// The local time to the minute, followed by the time zone's abbreviation in parentheses.
std::string DataRaportu() {
    const QDateTime teraz = QDateTime::currentDateTime();
    return teraz.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString() + " (" +
           teraz.timeZoneAbbreviation().toStdString() + ")";
}

bool ZapiszRaport(const FormularzAnalizy& formularz, const QString& sciezka, QString& powod, int* strony) {
    // Raport yields nothing when there is no analysis result; then nothing is written and powod
    // says so.
    const auto tresc = formularz.Raport(DataRaportu());
    if (!tresc) {
        powod = QStringLiteral("brak wyniku analizy");
        return false;
    }
    return ZapiszRaportPdf(*tresc, sciezka, powod, strony);
}

} // namespace zmowy
