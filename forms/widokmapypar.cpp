#include "forms/widokmapypar.hpp"

#include "behaviour/teksty_analizy.hpp"
#include "report/mapa_obraz.hpp"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace zmowy {

namespace {

/// Names along the edges up to this many bidders; beyond, the cells would be too small to name.
constexpr std::size_t kNazwyDo = 40;
constexpr int kMiejsceNaNazwy = 130;
constexpr int kLegenda = 46;

std::size_t Trojkat(std::size_t i, std::size_t j, std::size_t n) {
    // Pairs (i, j), i < j, numbered row after row: row i starts after the (n - 1) + ... + (n - i) before it.
    return i * (2 * n - i - 1) / 2 + (j - i - 1);
}

} // namespace

WidokMapyPar::WidokMapyPar(QWidget* rodzic) : QWidget(rodzic) {
    setMouseTracking(true);
    setMinimumSize(200, 200);
}

void WidokMapyPar::Odswiez() {
    const WynikAnalizy* w = formularz_ ? formularz_->Wynik() : nullptr;
    obraz_ = QImage();
    skalowany_ = QPixmap();
    indeks_par_.clear();
    if (w && w->Mapa) {
        obraz_ = ObrazMapy(*w->Mapa);
        const std::size_t n = w->Mapa->Rozmiar();
        indeks_par_.assign(n * (n - (n > 0 ? 1 : 0)) / 2, 0);
        for (std::size_t p = 0; p < w->Pary.size(); ++p)
            indeks_par_[Trojkat(w->Pary[p].a, w->Pary[p].b, n)] = static_cast<std::uint32_t>(p);
        // Room for the longest name in the widget's font (the names are drawn no larger), within a bound.
        const QFontMetricsF m(font());
        double najdluzsza = 0;
        if (n <= kNazwyDo)
            for (const auto i : w->Mapa->Kolejnosc)
                najdluzsza =
                    std::max(najdluzsza,
                             m.horizontalAdvance(QString::fromStdString(formularz_->Tabela()->Oferenci[i])));
        miejsce_na_nazwy_ = std::min<double>(kMiejsceNaNazwy, najdluzsza + 12);
    }
    update();
}

QRectF WidokMapyPar::PoleMapy() const {
    const WynikAnalizy* w = formularz_ ? formularz_->Wynik() : nullptr;
    const bool nazwy = w && w->Mapa && w->Mapa->Rozmiar() <= kNazwyDo;
    const double margines = nazwy ? miejsce_na_nazwy_ : 6;
    const double bok =
        std::max(0.0, std::min(width() - margines - 6.0, height() - margines - kLegenda - 6.0));
    return QRectF(margines + (width() - margines - 6 - bok) / 2, margines, bok, bok);
}

bool WidokMapyPar::Komorka(QPoint punkt, std::size_t& wiersz, std::size_t& kolumna) const {
    const WynikAnalizy* w = formularz_ ? formularz_->Wynik() : nullptr;
    if (!w || !w->Mapa || w->Mapa->Rozmiar() == 0)
        return false;
    const QRectF pole = PoleMapy();
    if (!pole.contains(punkt) || pole.width() <= 0)
        return false;
    const auto n = static_cast<double>(w->Mapa->Rozmiar());
    wiersz = std::min(w->Mapa->Rozmiar() - 1,
                      static_cast<std::size_t>((punkt.y() - pole.top()) / pole.height() * n));
    kolumna = std::min(w->Mapa->Rozmiar() - 1,
                       static_cast<std::size_t>((punkt.x() - pole.left()) / pole.width() * n));
    return true;
}

QString WidokMapyPar::TekstKomorki(std::size_t wiersz, std::size_t kolumna) const {
    const WynikAnalizy* w = formularz_ ? formularz_->Wynik() : nullptr;
    if (!w || !w->Mapa || wiersz == kolumna || wiersz >= w->Mapa->Rozmiar() || kolumna >= w->Mapa->Rozmiar())
        return {};
    std::size_t i = w->Mapa->Kolejnosc[wiersz], j = w->Mapa->Kolejnosc[kolumna];
    if (i > j)
        std::swap(i, j);
    const Para& p = w->Pary[indeks_par_[Trojkat(i, j, w->Mapa->Rozmiar())]];
    return QString::fromStdString(TekstParyNaMapie(*formularz_->Tabela(), *w, p));
}

bool WidokMapyPar::event(QEvent* zdarzenie) {
    if (zdarzenie->type() == QEvent::ToolTip) {
        const auto* pomoc = static_cast<QHelpEvent*>(zdarzenie);
        std::size_t r = 0, c = 0;
        const QString tekst = Komorka(pomoc->pos(), r, c) ? TekstKomorki(r, c) : QString();
        if (tekst.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(pomoc->globalPos(), tekst, this);
        return true;
    }
    return QWidget::event(zdarzenie);
}

void WidokMapyPar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const WynikAnalizy* w = formularz_ ? formularz_->Wynik() : nullptr;
    if (!w || !w->Mapa || obraz_.isNull()) {
        p.setPen(palette().text().color());
        p.drawText(rect().adjusted(10, 10, -10, -10), Qt::AlignCenter | Qt::TextWordWrap,
                   QString::fromUtf8(w ? podpisy_analizy::kBezMapy : podpisy_analizy::kMapaPoAnalizie));
        return;
    }
    const MapaPar& mapa = *w->Mapa;
    const QRectF pole = PoleMapy();
    const QSize rozmiar = pole.size().toSize();
    // Scaled once per size: nearest cells while each has a pixel or more, an average when shrinking.
    if (skalowany_.size() != rozmiar && !rozmiar.isEmpty())
        skalowany_ = QPixmap::fromImage(obraz_.scaled(
            rozmiar, Qt::IgnoreAspectRatio,
            obraz_.width() > rozmiar.width() ? Qt::SmoothTransformation : Qt::FastTransformation));
    p.drawPixmap(pole.topLeft(), skalowany_);
    p.setPen(palette().mid().color());
    p.drawRect(pole);

    const std::size_t n = mapa.Rozmiar();
    if (n <= kNazwyDo) {
        const double komorka = pole.height() / static_cast<double>(n);
        QFont f = font();
        f.setPointSizeF(std::clamp(komorka * 0.55, 5.0, 9.0));
        p.setFont(f);
        const QFontMetricsF m(f);
        p.setPen(palette().text().color());
        for (std::size_t i = 0; i < n; ++i) {
            const QString nazwa =
                m.elidedText(QString::fromStdString(formularz_->Tabela()->Oferenci[mapa.Kolejnosc[i]]),
                             Qt::ElideRight, miejsce_na_nazwy_ - 8);
            const double srodek = static_cast<double>(i) * komorka + komorka / 2;
            p.drawText(QRectF(0, pole.top() + srodek - komorka / 2, pole.left() - 4, komorka),
                       Qt::AlignRight | Qt::AlignVCenter, nazwa);
            p.save();
            p.translate(pole.left() + srodek, pole.top() - 4);
            p.rotate(-90);
            p.drawText(QRectF(0, -komorka / 2, miejsce_na_nazwy_ - 8, komorka),
                       Qt::AlignLeft | Qt::AlignVCenter, nazwa);
            p.restore();
        }
    }

    // The legend under the map: the scale from -S to +S with its ends named beside it, what the colours
    // mean on the line below.
    QFont f = font();
    f.setPointSizeF(std::max(6.0, f.pointSizeF() - 1));
    p.setFont(f);
    const QFontMetricsF m(f);
    const QString s = QString::fromStdString(TekstP(static_cast<double>(mapa.Skala)));
    const QString lewy = QStringLiteral("−") + s, prawy = QStringLiteral("+") + s;
    const double szer_konca = std::max(m.horizontalAdvance(lewy), m.horizontalAdvance(prawy)) + 6;
    const double szer_paska = std::max(40.0, std::min(pole.width(), 360.0) - 2 * szer_konca);
    const QRectF pasek(pole.center().x() - szer_paska / 2, pole.bottom() + 8, szer_paska, 10);
    for (int x = 0; x < static_cast<int>(pasek.width()); ++x) {
        const float v =
            mapa.Skala * (2.0f * static_cast<float>(x) / static_cast<float>(pasek.width()) - 1.0f);
        p.fillRect(QRectF(pasek.left() + x, pasek.top(), 1.5, pasek.height()), KolorRoznicy(v, mapa.Skala));
    }
    p.setPen(palette().mid().color());
    p.drawRect(pasek);
    p.setPen(palette().text().color());
    p.drawText(QRectF(pasek.left() - szer_konca, pasek.top() - 4, szer_konca - 3, pasek.height() + 8),
               Qt::AlignRight | Qt::AlignVCenter, lewy);
    p.drawText(QRectF(pasek.right() + 3, pasek.top() - 4, szer_konca, pasek.height() + 8),
               Qt::AlignLeft | Qt::AlignVCenter, prawy);
    p.drawText(QRectF(0, pasek.bottom() + 3, width(), m.height() + 2), Qt::AlignHCenter | Qt::AlignTop,
               QString::fromUtf8(podpisy_analizy::kLegendaMapy));
}

} // namespace zmowy
