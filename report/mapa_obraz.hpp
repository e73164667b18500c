#pragma once
// The heat map's colours, one scale for the window and the report.

#include "analysis/mapa_par.hpp"

#include <QColor>
#include <QImage>

namespace zmowy {

/// The diverging scale of s_ij - k_i k_j / A: red where a pair shares fewer areas than expected, near white
/// where it shares as many, blue where it shares more; full colour from |v| = skala on.
QColor KolorRoznicy(float v, float skala);

/// The colour of the diagonal, which is no pair.
inline QColor KolorPrzekatnej() {
    return QColor(200, 200, 200);
}

/// The map as an image of one pixel per cell, in the map's order.
QImage ObrazMapy(const MapaPar& mapa);

} // namespace zmowy
