#include "forms/praca_w_tle.hpp"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <thread>

namespace zmowy {

void PokazEtap(QProgressDialog& dialog, const QString& naglowek, const EtapPostepu& etap,
               std::optional<double> calosc) {
    const QString tekst = QString::fromStdString(TekstPostepuEtapu(etap, calosc));
    dialog.setLabelText(naglowek.isEmpty() ? tekst : naglowek + QLatin1Char('\n') + tekst);
    // The dialog's range is thousandths (PracujWTle).
    dialog.setValue(static_cast<int>(1000.0 * std::clamp(calosc.value_or(etap.Udzial), 0.0, 1.0)));
}

std::exception_ptr PracujWTle(QWidget* rodzic, const OpisPostepu& opis,
                              const std::function<void(const std::atomic<bool>& stop)>& praca,
                              const std::function<void(QProgressDialog&)>& odswiez, const bool& przerwij) {
    std::atomic<bool> stop{false}, gotowe{false};
    std::exception_ptr blad;
    std::thread watek([&] {
        try {
            praca(stop);
        } catch (...) {
            blad = std::current_exception();
        }
        gotowe = true;
    });

    std::unique_ptr<QProgressDialog> dialog;
    QElapsedTimer od_startu;
    od_startu.start();
    QEventLoop petla;
    QTimer zegar;
    QObject::connect(&zegar, &QTimer::timeout, &petla, [&] {
        if (gotowe) {
            petla.quit();
            return;
        }
        if (!dialog && od_startu.elapsed() >= opis.ProgMs) {
            dialog = std::make_unique<QProgressDialog>(rodzic);
            dialog->setObjectName(opis.Nazwa);
            dialog->setWindowTitle(opis.Tytul);
            dialog->setWindowModality(Qt::WindowModal);
            dialog->setLabelText(opis.Etykieta);
            dialog->setCancelButtonText(opis.Przerwij);
            dialog->setAutoClose(false);
            dialog->setAutoReset(false);
            dialog->setMinimumDuration(0);
            dialog->setMinimumWidth(360);
            // Thousandths, whatever the work counts: its counts may exceed an int.
            dialog->setRange(0, 1000);
            QObject::connect(dialog.get(), &QDialog::rejected, dialog.get(), &QProgressDialog::cancel);
            dialog->show();
        }
        if (dialog)
            odswiez(*dialog);
        if (przerwij || (dialog && dialog->wasCanceled()))
            stop = true;
    });
    zegar.start(opis.CoIleMs);
    petla.exec();
    stop = true; // the loop also ends when the application quits
    watek.join();
    return blad;
}

} // namespace zmowy
