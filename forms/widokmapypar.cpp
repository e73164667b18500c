#include "forms/widokmapypar.hpp"

#include "behaviour/teksty_analizy.hpp"
#include "numbers/czytelne.hpp"
#include "report/mapa_obraz.hpp"

#include <QAccessible>
#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace zmowy {

namespace {

/// The names' type: at most this size, at least the smaller one; cells too small for the smaller one are
/// drawn without names (the tooltip and the cursor's line still give them).
constexpr double kCzcionkaNazw = 9.0;
constexpr double kNajmniejszaCzcionka = 6.5;
/// The names' room along the edges at most, in pixels; a longer name is shortened, whole in the tooltip.
constexpr double kMiejsceNaNazwy = 170;
constexpr double kLegenda = 54;
constexpr double kMargines = 6;
/// Cells at most this many per side are drawn one by one (sharp in SVG); a bigger map as its image.
constexpr std::size_t kKomorkiOsobno = 250;
/// A saved map's cells at least this side.
constexpr double kBokZapisu = 18;
constexpr double kKrokPowiekszenia = 1.25;
constexpr double kNajwiekszyBok = 80;

std::size_t Trojkat(std::size_t i, std::size_t j, std::size_t n) {
    // Pairs (i, j), i < j, numbered row after row: row i starts after the (n - 1) + ... + (n - i) before it.
    return i * (2 * n - i - 1) / 2 + (j - i - 1);
}

} // namespace

WidokMapyPar::WidokMapyPar(QWidget* rodzic) : QWidget(rodzic) {
    setMouseTracking(true);
    setMinimumSize(200, 120);
    setFocusPolicy(Qt::StrongFocus);
}

void WidokMapyPar::Odswiez() {
    const WynikAnalizy* w = formularz_ ? formularz_->Wynik() : nullptr;
    obraz_ = QImage();
    indeks_par_.clear();
    kursor_ = {-1, -1};
    szerokosc_nazw_ = 0;
    if (w && w->Mapa) {
        obraz_ = ObrazMapy(*w->Mapa);
        const std::size_t n = w->Mapa->Rozmiar();
        indeks_par_.assign(n * (n - (n > 0 ? 1 : 0)) / 2, 0);
        for (std::size_t p = 0; p < w->Pary.size(); ++p)
            indeks_par_[Trojkat(w->Pary[p].a, w->Pary[p].b, n)] = static_cast<std::uint32_t>(p);
        QFont f = font();
        f.setPointSizeF(kCzcionkaNazw);
        const QFontMetricsF m(f);
        for (const auto i : w->Mapa->Kolejnosc)
            szerokosc_nazw_ =
                std::max(szerokosc_nazw_,
                         m.horizontalAdvance(QString::fromStdString(formularz_->Tabela()->Oferenci[i])));
        szerokosc_nazw_ = std::min(kMiejsceNaNazwy, szerokosc_nazw_);
    }
    Dopasuj();
}

WidokMapyPar::Uklad WidokMapyPar::Rozmiesc(QSizeF rozmiar, double bok) const {
    Uklad u;
    const WynikAnalizy* w = formularz_ ? formularz_->Wynik() : nullptr;
    if (!w || !w->Mapa || w->Mapa->Rozmiar() == 0)
        return u;
    const auto n = static_cast<double>(w->Mapa->Rozmiar());
    // The names' type follows the cell, within its bounds; the names' room shrinks with it.
    const auto Nazwy = [&](double b, double& czcionka) {
        czcionka = std::min(kCzcionkaNazw, b * 0.62);
        // The type's width follows its size, give or take the hinting the padding covers.
        return czcionka >= kNajmniejszaCzcionka ? szerokosc_nazw_ * czcionka / kCzcionkaNazw + 12 : 0.0;
    };
    const auto Wolne = [&](double nazwy) {
        return std::max(0.0, std::min(rozmiar.width() - nazwy - 2 * kMargines,
                                      rozmiar.height() - nazwy - kLegenda - 2 * kMargines));
    };
    if (bok <= 0) {
        // Fit: the largest type (in quarter points) whose names' room leaves cells tall enough for it;
        // without one, the cells take everything and go unnamed.
        bok = Wolne(0) / n;
        u.Nazwy = 0;
        for (double cz = kCzcionkaNazw; cz >= kNajmniejszaCzcionka; cz -= 0.25) {
            const double miejsce = szerokosc_nazw_ * cz / kCzcionkaNazw + 12;
            const double b = Wolne(miejsce) / n;
            if (b * 0.62 >= cz) {
                bok = b;
                u.Nazwy = miejsce;
                u.Czcionka = cz;
                break;
            }
        }
    } else {
        u.Nazwy = Nazwy(bok, u.Czcionka);
    }
    const double strona = bok * n;
    const double lewa = kMargines + u.Nazwy;
    const double wolne = rozmiar.width() - lewa - kMargines - strona;
    u.Pole = QRectF(lewa + std::max(0.0, wolne / 2), kMargines + u.Nazwy, strona, strona);
    return u;
}

double WidokMapyPar::BokKomorki() const {
    const WynikAnalizy* w = formularz_ ? formularz_->Wynik() : nullptr;
    if (!w || !w->Mapa || w->Mapa->Rozmiar() == 0)
        return 0;
    return Rozmiesc(size(), bok_).Pole.width() / static_cast<double>(w->Mapa->Rozmiar());
}

bool WidokMapyPar::NazwyWidoczne() const {
    return Rozmiesc(size(), bok_).Nazwy > 0;
}

QSize WidokMapyPar::RozmiarDla(double bok) const {
    const WynikAnalizy* w = formularz_ ? formularz_->Wynik() : nullptr;
    if (!w || !w->Mapa)
        return {200, 200};
    const Uklad u = Rozmiesc({1, 1}, bok);
    const double strona = u.Pole.width();
    return QSize(static_cast<int>(std::ceil(strona + u.Nazwy + 2 * kMargines)),
                 static_cast<int>(std::ceil(strona + u.Nazwy + kLegenda + 2 * kMargines)));
}

void WidokMapyPar::UstawBok(double bok) {
    bok_ = bok;
    setMinimumSize(bok_ > 0 ? RozmiarDla(bok_).expandedTo({200, 120}) : QSize(200, 120));
    updateGeometry();
    update();
}

void WidokMapyPar::Powieksz() {
    const double teraz = bok_ > 0 ? bok_ : BokKomorki();
    if (teraz > 0)
        UstawBok(std::min(kNajwiekszyBok, std::max(4.0, teraz * kKrokPowiekszenia)));
}

void WidokMapyPar::Pomniejsz() {
    if (bok_ <= 0)
        return;
    const double nowy = bok_ / kKrokPowiekszenia;
    // Below the fitting size the map just fits.
    const double dopasowany = Rozmiesc(parentWidget() ? parentWidget()->size() : size(), 0).Pole.width() /
                              static_cast<double>(std::max<std::size_t>(1, obraz_.width()));
    if (nowy <= dopasowany)
        Dopasuj();
    else
        UstawBok(nowy);
}

void WidokMapyPar::Dopasuj() {
    UstawBok(0);
}

bool WidokMapyPar::Komorka(QPoint punkt, std::size_t& wiersz, std::size_t& kolumna) const {
    const WynikAnalizy* w = formularz_ ? formularz_->Wynik() : nullptr;
    if (!w || !w->Mapa || w->Mapa->Rozmiar() == 0)
        return false;
    const QRectF pole = Rozmiesc(size(), bok_).Pole;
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

void WidokMapyPar::UstawKursor(int wiersz, int kolumna) {
    const int n = obraz_.isNull() ? 0 : obraz_.width();
    if (n == 0)
        return;
    kursor_ = {std::clamp(kolumna, 0, n - 1), std::clamp(wiersz, 0, n - 1)};
    const Uklad u = Rozmiesc(size(), bok_);
    const double bok = u.Pole.width() / n;
    const QRect obszar =
        QRectF(u.Pole.left() + kursor_.x() * bok, u.Pole.top() + kursor_.y() * bok, bok, bok).toAlignedRect();
    const QString tekst =
        TekstKomorki(static_cast<std::size_t>(kursor_.y()), static_cast<std::size_t>(kursor_.x()));
    // A screen reader reads the cell's pair as the map's description.
    const auto& nazwy = formularz_->Tabela()->Oferenci;
    const auto& kolejnosc = formularz_->Wynik()->Mapa->Kolejnosc;
    setAccessibleDescription(
        tekst.isEmpty() ? QString::fromStdString(nazwy[kolejnosc[static_cast<std::size_t>(kursor_.y())]]) +
                              QStringLiteral(": przekątna, nie para")
                        : tekst);
    QAccessibleEvent opis(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&opis);
    update();
    emit KomorkaWybrana(tekst, obszar);
}

void WidokMapyPar::focusInEvent(QFocusEvent* zdarzenie) {
    QWidget::focusInEvent(zdarzenie);
    if (kursor_.x() < 0 && !obraz_.isNull() && obraz_.width() > 1)
        UstawKursor(0, 1);
}

void WidokMapyPar::keyPressEvent(QKeyEvent* zdarzenie) {
    if (obraz_.isNull()) {
        QWidget::keyPressEvent(zdarzenie);
        return;
    }
    const int n = obraz_.width();
    const int r = std::max(0, kursor_.y()), c = std::max(0, kursor_.x());
    const int strona = std::max(1, static_cast<int>(height() / std::max(1.0, BokKomorki())) - 1);
    switch (zdarzenie->key()) {
    case Qt::Key_Left:
        UstawKursor(r, c - 1);
        break;
    case Qt::Key_Right:
        UstawKursor(r, c + 1);
        break;
    case Qt::Key_Up:
        UstawKursor(r - 1, c);
        break;
    case Qt::Key_Down:
        UstawKursor(r + 1, c);
        break;
    case Qt::Key_Home:
        UstawKursor(r, 0);
        break;
    case Qt::Key_End:
        UstawKursor(r, n - 1);
        break;
    case Qt::Key_PageUp:
        UstawKursor(r - strona, c);
        break;
    case Qt::Key_PageDown:
        UstawKursor(r + strona, c);
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        Powieksz();
        break;
    case Qt::Key_Minus:
        Pomniejsz();
        break;
    case Qt::Key_0:
        Dopasuj();
        break;
    default:
        QWidget::keyPressEvent(zdarzenie);
    }
}

void WidokMapyPar::wheelEvent(QWheelEvent* zdarzenie) {
    if (zdarzenie->modifiers() & Qt::ControlModifier) {
        if (zdarzenie->angleDelta().y() > 0)
            Powieksz();
        else if (zdarzenie->angleDelta().y() < 0)
            Pomniejsz();
        zdarzenie->accept();
        return;
    }
    QWidget::wheelEvent(zdarzenie);
}

void WidokMapyPar::mousePressEvent(QMouseEvent* zdarzenie) {
    std::size_t r = 0, c = 0;
    if (Komorka(zdarzenie->pos(), r, c))
        UstawKursor(static_cast<int>(r), static_cast<int>(c));
    QWidget::mousePressEvent(zdarzenie);
}

void WidokMapyPar::Rysuj(QPainter& p, const Uklad& u, QSizeF rozmiar, bool kursor) const {
    const MapaPar& mapa = *formularz_->Wynik()->Mapa;
    const std::size_t n = mapa.Rozmiar();
    const QRectF& pole = u.Pole;
    const double bok = pole.width() / static_cast<double>(n);
    if (n <= kKomorkiOsobno) {
        for (std::size_t r = 0; r < n; ++r)
            for (std::size_t c = 0; c < n; ++c)
                p.fillRect(QRectF(pole.left() + static_cast<double>(c) * bok,
                                  pole.top() + static_cast<double>(r) * bok, bok + 0.02, bok + 0.02),
                           r == c ? KolorPrzekatnej() : KolorRoznicy(mapa.Roznica(r, c), mapa.Skala));
    } else {
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform, bok < 1);
        p.drawImage(pole, obraz_);
        p.restore();
    }
    p.setPen(QColor(150, 150, 150));
    p.drawRect(pole);

    const QColor tekst(25, 25, 25);
    if (u.Nazwy > 0) {
        QFont f = font();
        f.setPointSizeF(u.Czcionka);
        p.setFont(f);
        const QFontMetricsF m(f);
        p.setPen(tekst);
        for (std::size_t i = 0; i < n; ++i) {
            const QString nazwa =
                m.elidedText(QString::fromStdString(formularz_->Tabela()->Oferenci[mapa.Kolejnosc[i]]),
                             Qt::ElideRight, u.Nazwy - 5);
            const double srodek = static_cast<double>(i) * bok + bok / 2;
            p.drawText(QRectF(0, pole.top() + srodek - bok / 2, pole.left() - 4, bok),
                       Qt::AlignRight | Qt::AlignVCenter, nazwa);
            p.save();
            p.translate(pole.left() + srodek, pole.top() - 4);
            p.rotate(-90);
            p.drawText(QRectF(0, -bok / 2, u.Nazwy - 4, bok), Qt::AlignLeft | Qt::AlignVCenter, nazwa);
            p.restore();
        }
    }
    if (kursor && kursor_.x() >= 0) {
        p.setPen(QPen(QColor(0, 0, 0), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(pole.left() + kursor_.x() * bok, pole.top() + kursor_.y() * bok, bok, bok));
        p.setPen(QPen(QColor(255, 255, 255), 1));
        p.drawRect(QRectF(pole.left() + kursor_.x() * bok + 2, pole.top() + kursor_.y() * bok + 2, bok - 4,
                          bok - 4));
    }

    // The legend under the map: the scale from -S to +S areas with its ends named, its unit and what the
    // colours mean on the lines below.
    QFont f = font();
    f.setPointSizeF(std::max(7.5, f.pointSizeF() - 0.5));
    p.setFont(f);
    const QFontMetricsF m(f);
    const QString s = QString::fromStdString(TekstCzytelnejStatystyki(static_cast<double>(mapa.Skala)));
    const QString lewy = QStringLiteral("−") + s, prawy = QStringLiteral("+") + s;
    const double szer_konca = std::max(m.horizontalAdvance(lewy), m.horizontalAdvance(prawy)) + 6;
    const double szer_paska = std::max(40.0, std::min(pole.width(), 360.0) - 2 * szer_konca);
    const double srodek =
        std::clamp(pole.center().x(), szer_paska / 2 + szer_konca,
                   std::max(szer_paska / 2 + szer_konca, rozmiar.width() - szer_paska / 2 - szer_konca));
    const QRectF pasek(srodek - szer_paska / 2, pole.bottom() + 8, szer_paska, 10);
    for (int x = 0; x < static_cast<int>(pasek.width()); ++x) {
        const float v =
            mapa.Skala * (2.0f * static_cast<float>(x) / static_cast<float>(pasek.width()) - 1.0f);
        p.fillRect(QRectF(pasek.left() + x, pasek.top(), 1.5, pasek.height()), KolorRoznicy(v, mapa.Skala));
    }
    p.setPen(QColor(150, 150, 150));
    p.drawRect(pasek);
    p.setPen(tekst);
    p.drawText(QRectF(pasek.left() - szer_konca, pasek.top() - 4, szer_konca - 3, pasek.height() + 8),
               Qt::AlignRight | Qt::AlignVCenter, lewy);
    p.drawText(QRectF(pasek.right() + 3, pasek.top() - 4, szer_konca, pasek.height() + 8),
               Qt::AlignLeft | Qt::AlignVCenter, prawy);
    p.drawText(QRectF(0, pasek.bottom() + 3, rozmiar.width(), 2 * m.height() + 4),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               QString::fromUtf8(podpisy_analizy::kJednostkaMapy) + QLatin1Char('\n') +
                   QString::fromUtf8(podpisy_analizy::kLegendaMapy));
}

void WidokMapyPar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(255, 255, 255));
    const WynikAnalizy* w = formularz_ ? formularz_->Wynik() : nullptr;
    if (!w || !w->Mapa || obraz_.isNull()) {
        p.setPen(palette().text().color());
        p.drawText(rect().adjusted(10, 10, -10, -10), Qt::AlignCenter | Qt::TextWordWrap,
                   QString::fromUtf8(w ? podpisy_analizy::kBezMapy : podpisy_analizy::kMapaPoAnalizie));
        return;
    }
    Rysuj(p, Rozmiesc(size(), bok_), size(), true);
    if (hasFocus()) {
        p.setPen(QPen(palette().highlight().color(), 2));
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

bool WidokMapyPar::ZapiszPng(const QString& sciezka, QString& powod) const {
    if (obraz_.isNull())
        return false;
    const double bok = std::max(kBokZapisu, BokKomorki());
    const QSize rozmiar = RozmiarDla(bok).expandedTo({420, 200});
    QImage obraz(rozmiar, QImage::Format_RGB32);
    obraz.fill(Qt::white);
    {
        QPainter p(&obraz);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        Rysuj(p, Rozmiesc(rozmiar, bok), rozmiar, false);
    }
    QSaveFile plik(sciezka);
    if (plik.open(QIODevice::WriteOnly) && obraz.save(&plik, "PNG") && plik.commit())
        return true;
    powod = plik.errorString();
    plik.cancelWriting();
    return false;
}

bool WidokMapyPar::ZapiszSvg(const QString& sciezka, QString& powod) const {
    if (obraz_.isNull())
        return false;
    const double bok = std::max(kBokZapisu, BokKomorki());
    const QSize rozmiar = RozmiarDla(bok).expandedTo({420, 200});
    QSaveFile plik(sciezka);
    if (!plik.open(QIODevice::WriteOnly)) {
        powod = plik.errorString();
        return false;
    }
    {
        QSvgGenerator svg;
        svg.setOutputDevice(&plik);
        svg.setSize(rozmiar);
        svg.setViewBox(QRect(QPoint(0, 0), rozmiar));
        svg.setTitle(accessibleName());
        svg.setDescription(QString::fromUtf8(podpisy_analizy::kJednostkaMapy));
        QPainter p(&svg);
        p.fillRect(QRect(QPoint(0, 0), rozmiar), Qt::white);
        Rysuj(p, Rozmiesc(rozmiar, bok), rozmiar, false);
    }
    if (plik.commit())
        return true;
    powod = plik.errorString();
    return false;
}

} // namespace zmowy
