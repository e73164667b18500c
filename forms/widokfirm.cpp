#include "forms/widokfirm.hpp"

#include "ui_WidokFirm.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QTableWidget>
#include <QToolTip>

#include <cmath>

namespace zmowy {

namespace {

QColor KolorGrupy(std::uint32_t g) {
    // Hues spread by the golden angle, so that neighbouring groups differ.
    return QColor::fromHsvF(static_cast<float>(std::fmod(0.08 + 0.381966 * g, 1.0)), 0.65f, 0.85f);
}

void Wypelnij(QTableWidget* t, const std::vector<std::string>& naglowki,
              const std::vector<std::vector<std::string>>& wiersze) {
    t->clear();
    t->setColumnCount(static_cast<int>(naglowki.size()));
    QStringList n;
    for (const auto& s : naglowki)
        n << QString::fromStdString(s);
    t->setHorizontalHeaderLabels(n);
    t->setRowCount(static_cast<int>(wiersze.size()));
    for (std::size_t r = 0; r < wiersze.size(); ++r)
        for (std::size_t c = 0; c < wiersze[r].size(); ++c)
            t->setItem(static_cast<int>(r), static_cast<int>(c),
                       new QTableWidgetItem(QString::fromStdString(wiersze[r][c])));
    t->resizeColumnsToContents();
}

} // namespace

GrafFirm::GrafFirm(QWidget* rodzic) : QWidget(rodzic) {
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Graf grup firm"));
    setMinimumSize(300, 300);
}

void GrafFirm::UstawZachowanie(const ZachowanieWidokuFirm* z) {
    z_ = z;
    update();
}

QPointF GrafFirm::Punkt(const WezelFirmy& w) const {
    const double m = 16;
    return {m + w.X * (width() - 2 * m), m + w.Y * (height() - 2 * m)};
}

int GrafFirm::Wezel(QPointF punkt) const {
    if (!z_)
        return -1;
    const auto& w = z_->Wezly();
    for (std::size_t i = 0; i < w.size(); ++i) {
        const QPointF d = Punkt(w[i]) - punkt;
        if (d.x() * d.x() + d.y() * d.y() <= 64)
            return static_cast<int>(i);
    }
    return -1;
}

void GrafFirm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().base());
    if (!z_)
        return;
    const auto& w = z_->Wezly();
    for (const auto& k : z_->Krawedzie()) {
        QColor c = KolorGrupy(w[k.A].Grupa);
        c.setAlphaF(0.6f);
        p.setPen(QPen(c, 1 + std::min(4.0, std::log2(1.0 + k.Wspolne) / 2)));
        p.drawLine(Punkt(w[k.A]), Punkt(w[k.B]));
    }
    p.setPen(QPen(palette().text().color(), 1));
    for (const auto& n : w) {
        p.setBrush(KolorGrupy(n.Grupa));
        p.drawEllipse(Punkt(n), 6, 6);
    }
}

bool GrafFirm::event(QEvent* zdarzenie) {
    if (zdarzenie->type() == QEvent::ToolTip) {
        auto* h = static_cast<QHelpEvent*>(zdarzenie);
        const int i = Wezel(h->pos());
        if (i >= 0)
            QToolTip::showText(h->globalPos(),
                               QString::fromStdString(z_->Wezly()[static_cast<std::size_t>(i)].Opis), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(zdarzenie);
}

WidokFirm::WidokFirm(QWidget* rodzic) : QWidget(rodzic), ui_(std::make_unique<Ui::WidokFirm>()) {
    ui_->setupUi(this);
    graf_ = new GrafFirm(ui_->miejsceGrafu);
    ui_->ukladGrafu->addWidget(graf_);
    ui_->podzial->setSizes({420, 680});
    connect(ui_->tabelaGrup, &QTableWidget::itemSelectionChanged, this, &WidokFirm::WybranoGrupe);
}

WidokFirm::~WidokFirm() = default;

void WidokFirm::Pokaz(const TabelaPrzetargow& tabela, const WynikPierscieni& wynik) {
    z_ = std::make_unique<ZachowanieWidokuFirm>(tabela, wynik);
    ui_->opis->setText(QString::fromStdString(z_->Opis()));
    graf_->UstawZachowanie(z_.get());
    Wypelnij(ui_->tabelaGrup, ZachowanieWidokuFirm::NaglowkiGrup(), z_->WierszeGrup());
    Wypelnij(ui_->tabelaFirm, ZachowanieWidokuFirm::NaglowkiFirm(), z_->WierszeFirm());
    Wypelnij(ui_->tabelaPar, z_->NaglowkiPar(), z_->WierszePar());
    Wypelnij(ui_->tabelaPrzetargow, ZachowanieWidokuFirm::NaglowkiPrzetargow(), {});
    if (ui_->tabelaGrup->rowCount() > 0)
        ui_->tabelaGrup->selectRow(0);
}

void WidokFirm::WybranoGrupe() {
    if (!z_)
        return;
    const auto wybrane = ui_->tabelaGrup->selectionModel()->selectedRows();
    const std::size_t g =
        wybrane.isEmpty() ? static_cast<std::size_t>(-1) : static_cast<std::size_t>(wybrane.front().row());
    Wypelnij(ui_->tabelaPrzetargow, ZachowanieWidokuFirm::NaglowkiPrzetargow(), z_->WierszePrzetargow(g));
}

} // namespace zmowy
