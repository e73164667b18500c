#pragma once
// What the window tests share: a main window whose boxes are recorded instead of shown, the texts it is
// compared with, and the start-up every window test makes as the program does.

#include "behaviour/teksty_okna.hpp"
#include "forms/tform1.hpp"
#include "forms/tlabelededit.hpp"
#include "forms/tstringgrid.hpp"
#include "numbers/liczby.hpp"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <clocale>
#include <exception>
#include <functional>
#include <string_view>
#include <vector>

namespace zmowy::testy {

/// A window whose error box, message window and end of the process are recorded instead of shown.
struct Okno {
    struct Okienko {
        QString tytul;
        QString tekst;
    };

    TForm1 w;
    std::vector<Okienko> bledy;
    std::vector<Okienko> komunikaty;
    int zakonczenia = 0;
    QMessageBox::StandardButton odpowiedz = QMessageBox::Ok;

    explicit Okno(std::uint32_t ziarno = 1) {
        w.UstawOknoBledu([this](QWidget*, const QString& tytul, const QString& tekst) {
            bledy.push_back({tytul, tekst});
            return odpowiedz;
        });
        w.UstawOknoKomunikatu([this](QWidget*, const QString& tytul, const QString& tekst) {
            komunikaty.push_back({tytul, tekst});
        });
        w.UstawZakonczenie([this] { ++zakonczenia; });
        w.FormCreate(ziarno);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }

    void Wpisz(int pole, const QString& tekst) {
        TLabeledEdit* e = w.LabeledEdit(pole);
        e->selectAll();
        e->del();
        QTest::keyClicks(e, tekst);
    }
    void Dane(const QString& A, const QString& F, const QString& k) {
        Wpisz(1, A);
        Wpisz(2, F);
        Wpisz(3, k);
    }
    void Potwierdz() { QTest::mouseClick(w.Button1(), Qt::LeftButton); }
    void Generuj() { QTest::mouseClick(w.Button2(), Qt::LeftButton); }

    int Bledy() const { return static_cast<int>(bledy.size()); }
    QString Napis(int etykieta) const { return w.Label(etykieta)->text(); }
    QString Pole(int pole) const { return w.LabeledEdit(pole)->text(); }
    QString Komorka(int kolumna, int wiersz) const { return w.StringGrid1()->Cells(kolumna, wiersz); }
    int Kolumny() const { return static_cast<int>(w.StringGrid1()->ColCount()); }
    const ModelZmowy& M() const { return w.Formularz_().Model(); }
};

inline QString Q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

inline QString OczekiwanyTytul() {
    return Q(TytulAplikacji(QCoreApplication::applicationFilePath().toStdString()));
}

/// The message of the error `dzialanie` raises; a test failure and "" when it raises none.
inline QString Blad(const std::function<void()>& dzialanie) {
    try {
        dzialanie();
    } catch (const std::exception& blad) {
        return QString::fromUtf8(blad.what());
    }
    QTest::qFail("no error", __FILE__, __LINE__);
    return {};
}

/// Expects exactly one recorded box (an error box or a message), with this title and text.
inline void JedenKomunikat(const std::vector<Okno::Okienko>& okienka, const QString& tytul,
                           const QString& tekst) {
    QCOMPARE(static_cast<int>(okienka.size()), 1);
    QCOMPARE(okienka[0].tytul, tytul);
    QCOMPARE(okienka[0].tekst, tekst);
}

/// Calls `dzialanie` on the application's modal box as soon as it is open.
inline void GdyOknoModalne(std::function<void(QMessageBox&)> dzialanie) {
    auto* zegar = new QTimer;
    QObject::connect(zegar, &QTimer::timeout, [zegar, dzialanie] {
        if (auto* okno = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            zegar->stop();
            zegar->deleteLater();
            dzialanie(*okno);
        }
    });
    zegar->start(10);
}

/// What a screen reader reads for a widget: its accessible name and description.
inline void SprawdzDostepnosc(QWidget* w, const QString& nazwa = {}) {
    QVERIFY(w != nullptr);
    QAccessibleInterface* dostep = QAccessible::queryAccessibleInterface(w);
    QVERIFY2(dostep != nullptr, qPrintable(w->objectName()));
    const QString czytana = dostep->text(QAccessible::Name);
    QVERIFY2(!czytana.isEmpty(), qPrintable(w->objectName()));
    if (!nazwa.isEmpty())
        QCOMPARE(czytana, nazwa);
    QVERIFY2(!dostep->text(QAccessible::Description).isEmpty(), qPrintable(w->objectName()));
}

/// The start-up of the window program, for a test's main.
inline void PrzygotujAplikacje() {
    std::setlocale(LC_NUMERIC, "C");
    UstawSeparatorDziesietny(".");
    UstawCzcionkeAplikacji();
}

} // namespace zmowy::testy
