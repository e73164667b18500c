#include "forms/tlabelededit.hpp"

#include "forms/etykiety.hpp"
#include "behaviour/uklad.hpp"

#include <QEvent>
#include <QLabel>

namespace zmowy {

TLabeledEdit::TLabeledEdit(QWidget* parent) : QLineEdit(parent), EditLabel_(new QLabel(parent)) {
    EditLabel_->setObjectName(QStringLiteral("EditLabel"));
    EditLabel_->setTextFormat(Qt::PlainText);
    // The caption names the box for a screen reader too.
    EditLabel_->setBuddy(this);
    EditLabel_->resize(EditLabel_->width(), kWysokoscEtykiety);
    UlozPodpis();
}

TLabeledEdit::~TLabeledEdit() {
    // The label lives in the parent, not in the box: it goes with the box.
    delete EditLabel_.data();
}

QString TLabeledEdit::podpis() const {
    return EditLabel_ ? EditLabel_->text() : QString();
}

void TLabeledEdit::setPodpis(const QString& tekst) {
    if (!EditLabel_)
        return;
    EditLabel_->setText(tekst);
    DopasujDoTekstu(*EditLabel_);
    UlozPodpis();
}

void TLabeledEdit::UlozPodpis() {
    if (!EditLabel_)
        return;
    EditLabel_->move(x(), y() - uklad::kOdstepPodpisu - EditLabel_->height());
}

void TLabeledEdit::moveEvent(QMoveEvent* event) {
    QLineEdit::moveEvent(event);
    UlozPodpis();
}

void TLabeledEdit::showEvent(QShowEvent* event) {
    QLineEdit::showEvent(event);
    // Without a parent the caption would open as a window of its own.
    if (EditLabel_ && EditLabel_->parentWidget() != nullptr)
        EditLabel_->show();
}

void TLabeledEdit::hideEvent(QHideEvent* event) {
    QLineEdit::hideEvent(event);
    if (EditLabel_ && isHidden())
        EditLabel_->hide();
}

void TLabeledEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::ParentChange && EditLabel_) {
        const bool widoczna = !EditLabel_->isHidden();
        EditLabel_->setParent(parentWidget());
        EditLabel_->setVisible(widoczna);
        UlozPodpis();
    }
}

} // namespace zmowy
