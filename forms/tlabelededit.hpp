#pragma once
// An edit box with its own caption label above it.

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace zmowy {

/// A QLineEdit that owns its caption `EditLabel`: the label stands in the edit box's parent, its left
/// edge on the box's left edge and its bottom edge kOdstepPodpisu pixels above the box's top edge, and it
/// follows the box when the box moves, is shown or hidden, or changes parent.
class TLabeledEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString podpis READ podpis WRITE setPodpis)

public:
    explicit TLabeledEdit(QWidget* parent = nullptr);
    ~TLabeledEdit() override;

    /// The caption label.
    QLabel* EditLabel() const { return EditLabel_; }

    QString podpis() const;
    /// Sets the caption; the label takes the width of its text.
    void setPodpis(const QString& tekst);

protected:
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void UlozPodpis();

    QPointer<QLabel> EditLabel_;
};

} // namespace zmowy
