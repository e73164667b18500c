#pragma once
// The "Firmy i grupy" view: the groups of firms drawn as a graph (a colour per group, names on hover),
// the tables of groups and firms, and the tenders of the group chosen in its table, over the Qt-free
// ZachowanieWidokuFirm. A widget of its own, for a window to hold.

#include "behaviour/widok_firm.hpp"

#include <QWidget>

#include <memory>

namespace Ui {
class WidokFirm;
}

namespace zmowy {

/// The graph: nodes and edges of the behaviour, scaled to the widget; the node under the pointer's name and
/// numbers in a tooltip.
class GrafFirm : public QWidget {
    Q_OBJECT

public:
    explicit GrafFirm(QWidget* rodzic = nullptr);
    void UstawZachowanie(const ZachowanieWidokuFirm* z);
    /// The node under a point of the widget; -1 when none.
    int Wezel(QPointF punkt) const;
    QSize sizeHint() const override { return {420, 420}; }

protected:
    void paintEvent(QPaintEvent* zdarzenie) override;
    bool event(QEvent* zdarzenie) override;

private:
    QPointF Punkt(const WezelFirmy& w) const;
    const ZachowanieWidokuFirm* z_ = nullptr;
};

class WidokFirm : public QWidget {
    Q_OBJECT

public:
    explicit WidokFirm(QWidget* rodzic = nullptr);
    ~WidokFirm() override;

    /// Shows the rings of `tabela` (both kept by the caller while shown).
    void Pokaz(const TabelaPrzetargow& tabela, const WynikPierscieni& wynik);

private:
    void WybranoGrupe();

    std::unique_ptr<Ui::WidokFirm> ui_;
    std::unique_ptr<ZachowanieWidokuFirm> z_;
    GrafFirm* graf_ = nullptr;
};

} // namespace zmowy
