#include "forms/kursor_wykresu.hpp"

#include <QAccessible>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QGraphicsLineItem>
#include <QKeyEvent>
#include <QPen>
#include <QToolTip>

#include <algorithm>

namespace zmowy {

KursorWykresu::KursorWykresu(QChartView* widok)
    : QObject(widok), widok_(widok), opis_widoku_(widok->accessibleDescription()) {
    widok_->setFocusPolicy(Qt::StrongFocus);
    widok_->installEventFilter(this);
}

void KursorWykresu::Ustaw(std::size_t od, std::size_t doo, bool slupki, double gora,
                          std::optional<std::size_t> poczatek, OpisPunktu opis) {
    od_ = od;
    doo_ = std::max(od, doo);
    slupki_ = slupki;
    gora_ = gora;
    poczatek_ = poczatek && *poczatek >= od_ && *poczatek <= doo_ ? poczatek : std::nullopt;
    opis_ = std::move(opis);
    pozycja_.reset();
    // The chart is new: its line goes with the old one, and the drawing follows the plot area's changes.
    QChart* wykres = widok_->chart();
    linia_ = new QGraphicsLineItem(wykres);
    linia_->setPen(QPen(QColor(20, 20, 20), 1.5, Qt::DotLine));
    linia_->setZValue(10);
    linia_->setVisible(false);
    connect(wykres, &QChart::plotAreaChanged, this, [this] { Rysuj(); });
    widok_->setAccessibleDescription(opis_widoku_);
    if (widok_->hasFocus())
        Przesun(poczatek_.value_or(od_));
}

void KursorWykresu::Wyczysc() {
    opis_ = nullptr;
    linia_ = nullptr;
    pozycja_.reset();
    widok_->setAccessibleDescription(opis_widoku_);
}

void KursorWykresu::Przesun(std::size_t i) {
    if (!opis_)
        return;
    pozycja_ = std::clamp(i, od_, doo_);
    const QString tekst = opis_(*pozycja_);
    widok_->setAccessibleDescription(tekst);
    QAccessibleEvent zmiana(widok_, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&zmiana);
    Rysuj();
    if (linia_ && widok_->isVisible()) {
        const QPointF gora = widok_->chart()->mapToPosition(
            QPointF(slupki_ ? static_cast<double>(*pozycja_ - od_) : static_cast<double>(*pozycja_), gora_));
        QToolTip::showText(widok_->mapToGlobal(widok_->mapFromScene(gora)), tekst, widok_);
    }
}

void KursorWykresu::Rysuj() {
    if (!linia_ || !pozycja_)
        return;
    const double x = slupki_ ? static_cast<double>(*pozycja_ - od_) : static_cast<double>(*pozycja_);
    QChart* wykres = widok_->chart();
    linia_->setLine(QLineF(wykres->mapToPosition(QPointF(x, 0.0)), wykres->mapToPosition(QPointF(x, gora_))));
    linia_->setVisible(true);
}

bool KursorWykresu::eventFilter(QObject* obiekt, QEvent* zdarzenie) {
    if (obiekt != widok_ || !opis_)
        return QObject::eventFilter(obiekt, zdarzenie);
    if (zdarzenie->type() == QEvent::FocusIn) {
        // The cursor shows only on the chart with the focus; it comes back where it was.
        if (pozycja_)
            Rysuj();
        else
            Przesun(poczatek_.value_or(od_));
        return false;
    }
    if (zdarzenie->type() == QEvent::FocusOut) {
        QToolTip::hideText();
        if (linia_)
            linia_->setVisible(false);
        return false;
    }
    if (zdarzenie->type() != QEvent::KeyPress)
        return QObject::eventFilter(obiekt, zdarzenie);
    const std::size_t tu = pozycja_.value_or(poczatek_.value_or(od_));
    const std::size_t skok = std::max<std::size_t>(1, (doo_ - od_ + 1) / 10);
    switch (static_cast<QKeyEvent*>(zdarzenie)->key()) {
    case Qt::Key_Left:
        Przesun(tu > od_ ? tu - 1 : od_);
        return true;
    case Qt::Key_Right:
        Przesun(tu + 1);
        return true;
    case Qt::Key_PageDown:
        Przesun(tu > od_ + skok ? tu - skok : od_);
        return true;
    case Qt::Key_PageUp:
        Przesun(tu + skok);
        return true;
    case Qt::Key_Home:
        Przesun(od_);
        return true;
    case Qt::Key_End:
        Przesun(doo_);
        return true;
    default:
        return QObject::eventFilter(obiekt, zdarzenie);
    }
}

} // namespace zmowy
