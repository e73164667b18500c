/*
 * Turns a pair map's differences into colours. KolorRoznicy blends from the white middle toward
 * red for negative values and toward blue for positive ones, in proportion to |v| / skala.
 * ObrazMapy then paints one pixel per cell with that colour and gives the diagonal its own grey.
 */
#include "report/mapa_obraz.hpp"

#include <algorithm>
#include <cmath>

namespace zmowy {

QColor KolorRoznicy(float v, float skala) {
    // The ends and the middle of a red-white-blue scale readable in print and by most colour-blind readers.
    constexpr int kBialy[3] = {247, 247, 247};
    constexpr int kCzerwony[3] = {178, 24, 43};
    constexpr int kNiebieski[3] = {33, 102, 172};
    // t runs from 0 to 1. With skala 2, v = -1 gives t = 0.5, so red's first channel is 247 + 0.5
    // × (178 − 247) = 212.5, rounded to 213. A non-positive skala leaves every cell white.
    const float t = skala > 0 ? std::clamp(std::fabs(v) / skala, 0.0f, 1.0f) : 0.0f;
    const int* koniec = v < 0 ? kCzerwony : kNiebieski;
    int rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = static_cast<int>(
            std::lround(static_cast<float>(kBialy[i]) + t * static_cast<float>(koniec[i] - kBialy[i])));
    return QColor(rgb[0], rgb[1], rgb[2]);
}

QImage ObrazMapy(const MapaPar& mapa) {
    const int n = static_cast<int>(mapa.Rozmiar());
    // An empty map still yields a 1×1 image, filled with the diagonal's grey.
    QImage obraz(std::max(n, 1), std::max(n, 1), QImage::Format_RGB32);
    obraz.fill(KolorPrzekatnej());
    for (int r = 0; r < n; ++r) {
        auto* wiersz = reinterpret_cast<QRgb*>(obraz.scanLine(r));
        for (int c = 0; c < n; ++c)
            wiersz[c] =
                r == c ? KolorPrzekatnej().rgb()
                       : KolorRoznicy(mapa.Roznica(static_cast<std::size_t>(r), static_cast<std::size_t>(c)),
                                      mapa.Skala)
                             .rgb();
    }
    return obraz;
}

} // namespace zmowy
