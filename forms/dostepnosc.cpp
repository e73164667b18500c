#include "forms/dostepnosc.hpp"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace zmowy {

namespace {

/// QAccessibleWidget is its own action interface: the list opens by "showMenu" or "press".
class DostepnePoleWyboru : public QAccessibleWidget {
public:
    explicit DostepnePoleWyboru(QComboBox* pole) : QAccessibleWidget(pole, QAccessible::ComboBox) {}

    QComboBox* Pole() const { return static_cast<QComboBox*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return Pole()->currentText();
        // Without a name of its own a list is named by its choice, as Qt names it.
        if (t == QAccessible::Name && Pole()->accessibleName().isEmpty())
            return Pole()->currentText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = Pole()->view() && Pole()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& nazwa) override {
        if (nazwa == showMenuAction() || nazwa == pressAction())
            Pole()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* Fabryka(const QString& klasa, QObject* obiekt) {
    if (klasa != QLatin1String("QComboBox"))
        return nullptr;
    // The interface is made (and kept) at the list's first change, often before its name is set, so the
    // name is read when asked for.
    auto* pole = qobject_cast<QComboBox*>(obiekt);
    return pole && !pole->isEditable() ? new DostepnePoleWyboru(pole) : nullptr;
}

} // namespace

void ZainstalujDostepnePolaWyboru() {
    static const bool zainstalowane = [] {
        QAccessible::installFactory(Fabryka);
        return true;
    }();
    (void)zainstalowane;
}

} // namespace zmowy
