#pragma once
// Self-sizing labels: a label takes the width of its text and keeps the one-line height of the layout.

#include <QLabel>

namespace zmowy {

/// The height of a one-line label in the layout.
inline constexpr int kWysokoscEtykiety = 16;

/// Gives the label the width of its current text; its left and top edges and its height stay.
inline void DopasujDoTekstu(QLabel& etykieta) {
    etykieta.resize(etykieta.sizeHint().width(), etykieta.height());
}

} // namespace zmowy
