#pragma once
// Long work of a window on a thread of its own, with the window's progress dialog and its stop.

#include "behaviour/teksty_rozkladu.hpp"

#include <QString>

#include <atomic>
#include <exception>
#include <functional>

class QProgressDialog;
class QWidget;

namespace zmowy {

/// How the progress dialog of a piece of work looks and when it shows.
struct OpisPostepu {
    QString Nazwa;    ///< the dialog's object name (tests find it by it)
    QString Tytul;    ///< its window title
    QString Etykieta; ///< its label, until `odswiez` sets another
    QString Przerwij; ///< the caption of its cancel button
    int ProgMs = 500; ///< the dialog shows once the work has run this long
    int CoIleMs = 50; ///< how often the progress is looked at
};

/// Shows a stage of the work in `dialog`: `naglowek` over the stage and both shares (TekstPostepuEtapu), the
/// bar at the whole run's share when it is known (`calosc`), else at the stage's.
void PokazEtap(QProgressDialog& dialog, const QString& naglowek, const EtapPostepu& etap,
               std::optional<double> calosc);

/// Runs `praca` on a thread of its own while this thread takes events. Once it has run `opis.ProgMs`, a
/// window-modal progress dialog over `rodzic` (range 0 .. 1000) shows; every `opis.CoIleMs` `odswiez` is
/// called with it, when shown, to set its value and label. The stop flag `praca` receives is raised when the
/// dialog is cancelled, when `przerwij` turns true (the window is closing), and when the event loop ends
/// (the application quits); `praca` is always waited for. Returns what `praca` threw, or null.
std::exception_ptr PracujWTle(QWidget* rodzic, const OpisPostepu& opis,
                              const std::function<void(const std::atomic<bool>& stop)>& praca,
                              const std::function<void(QProgressDialog&)>& odswiez, const bool& przerwij);

} // namespace zmowy
