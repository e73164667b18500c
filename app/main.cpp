// The window program: one window, the event loop until it is closed, nothing saved.

#include "numbers/liczby.hpp"
#include "forms/tform1.hpp"

#include <QApplication>
#include <QIcon>

#include <clocale>

int main(int argc, char* argv[]) {
    QApplication aplikacja(argc, argv);
    // Qt takes the user's locale for the C library; the number texts keep their own separator.
    std::setlocale(LC_NUMERIC, "C");
    zmowy::WczytajSeparatorDziesietny();
    zmowy::UstawCzcionkeAplikacji();

    QIcon ikona;
    for (const int rozmiar : {16, 32, 48, 64, 128, 256})
        ikona.addFile(QStringLiteral(":/ikona/zmowy-%1.png").arg(rozmiar), QSize(rozmiar, rozmiar));
    QApplication::setWindowIcon(ikona);

    zmowy::TForm1 Form1; // FormCreate runs here, before the window is shown
    Form1.show();
    return QApplication::exec();
}
