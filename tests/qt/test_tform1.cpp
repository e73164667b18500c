// The main window driven through its widgets: layout, handlers, failures, the error box, the grid and
// long batches.

#include "behaviour/formularz.hpp"
#include "behaviour/teksty_okna.hpp"
#include "behaviour/teksty_rozkladu.hpp"
#include "behaviour/teksty_analizy.hpp"
#include "behaviour/uklad.hpp"
#include "behaviour/widok_pamieci.hpp"
#include "model/symulacja.hpp"
#include "tests/qt/okno_testowe.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QProcess>
#include <QProgressDialog>
#include <QScrollBar>
#include <QSignalSpy>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using zmowy::TForm1;
using zmowy::testy::GdyOknoModalne;
using zmowy::testy::OczekiwanyTytul;
using zmowy::testy::Okno;
using zmowy::testy::Q;

namespace {

QString TekstBledu(const char* komunikat) {
    return Q(zmowy::TekstBleduAplikacji(komunikat));
}

/// Every cell of the grid as text, column by column.
std::vector<QString> Siatka(const Okno& o) {
    std::vector<QString> teksty;
    for (int c = 0; c < o.Kolumny(); ++c)
        for (int r = 0; r < 5; ++r)
            teksty.push_back(o.Komorka(c, r));
    return teksty;
}

using Sprawdzenie = std::function<void(const Okno&)>;

void TylkoUkryte(const Okno& o, std::initializer_list<int> widoczne) {
    for (const int e : {4, 5, 6, 8}) {
        const bool ma_byc = std::find(widoczne.begin(), widoczne.end(), e) != widoczne.end();
        QCOMPARE(o.w.Label(e)->isVisible(), ma_byc);
    }
}

void WszystkieZero(const std::vector<std::int32_t>& tally) {
    QVERIFY(std::all_of(tally.begin(), tally.end(), [](std::int32_t v) { return v == 0; }));
}

} // namespace

Q_DECLARE_METATYPE(Sprawdzenie)

class TestTForm1 : public QObject {
    Q_OBJECT

private slots:
    void init() { zmowy::UstawSeparatorDziesietny("."); }

    void kontrolki_data();
    void kontrolki();
    void podpisyPol_data();
    void podpisyPol();
    void oknoIMenu();
    void siatkaNaStarcie();
    void kolejnoscTab();
    void zmianaRozmiaru();

    void potwierdzenie_data();
    void potwierdzenie();
    void partia_data();
    void partia();
    void partiaJakWRdzeniu();
    void partiaZOstatnichPotwierdzonych();
    void bledy_data();
    void bledy();
    void partiaPoOdrzuconymPotwierdzeniu();
    void okButOkGoesOn();
    void cancelEndsTheProcess();
    void prawdziweOknoBledu();
    void anulowanieKonczyProces();

    void enterIEscapeNicNieRobia();
    void siatkaBezEdycji();
    void menuPokazujeKomunikat();
    void prawdziweOknoKomunikatu();
    void przewijanieSiatki();
    void siatkaCzytelnaPrzyKazdejSzerokosci_data();
    void siatkaCzytelnaPrzyKazdejSzerokosci();
    void duzaSiatka();

    void przerwanaPartia_data();
    void przerwanaPartia();
    void krotkaPartiaBezPostepu_data();
    void krotkaPartiaBezPostepu();

    void dostepnosc();
    void wartosciCzytaneJakNaEkranie_data();
    void wartosciCzytaneJakNaEkranie();
    void jednaCzcionka();
};

// ------------------------------------------------------------------------------------------ layout

void TestTForm1::kontrolki_data() {
    QTest::addColumn<int>("indeks");
    for (std::size_t i = 0; i < zmowy::uklad::kKontrolki.size(); ++i)
        QTest::newRow(zmowy::uklad::kKontrolki[i].nazwa.data()) << static_cast<int>(i);
}

void TestTForm1::kontrolki() {
    QFETCH(int, indeks);
    const auto& k = zmowy::uklad::kKontrolki[static_cast<std::size_t>(indeks)];
    Okno o;
    auto* w = o.w.findChild<QWidget*>(Q(k.nazwa));
    QVERIFY(w != nullptr);
    QCOMPARE(w->parentWidget(), o.w.centralWidget());
    QCOMPARE(w->pos(), QPoint(k.lewa, k.gora));
    QCOMPARE(w->isVisible(), k.widoczna);
    QCOMPARE(w->focusPolicy() != Qt::NoFocus, k.kolejnosc_tab >= 0);

    if (k.klasa == "TLabel") {
        auto* l = qobject_cast<QLabel*>(w);
        QVERIFY(l != nullptr);
        QCOMPARE(l->text(), Q(k.tekst));
        // Self-sizing: the width of its text, the layout's height.
        QCOMPARE(l->width(), l->sizeHint().width());
        QCOMPARE(l->height(), k.wysokosc);
    } else if (k.klasa == "TLabeledEdit") {
        auto* e = qobject_cast<zmowy::TLabeledEdit*>(w);
        QVERIFY(e != nullptr);
        QCOMPARE(e->text(), Q(k.tekst));
        QCOMPARE(e->size(), QSize(k.szerokosc, k.wysokosc));
        QVERIFY(!e->isReadOnly());
    } else if (k.klasa == "TButton") {
        auto* b = qobject_cast<QPushButton*>(w);
        QVERIFY(b != nullptr);
        QCOMPARE(b->text(), Q(k.tekst));
        QCOMPARE(b->size(), QSize(k.szerokosc, k.wysokosc));
        QVERIFY(!b->isDefault());
        QVERIFY(!b->autoDefault());
    } else {
        QVERIFY(k.klasa == "TStringGrid");
        QVERIFY(qobject_cast<zmowy::TStringGrid*>(w) != nullptr);
        QCOMPARE(w->geometry(), QRect(k.lewa, k.gora, k.szerokosc, k.wysokosc));
    }
}

void TestTForm1::podpisyPol_data() {
    QTest::addColumn<int>("indeks");
    for (std::size_t i = 0; i < zmowy::uklad::kPodpisyPol.size(); ++i)
        QTest::newRow(zmowy::uklad::kPodpisyPol[i].pole.data()) << static_cast<int>(i);
}

void TestTForm1::podpisyPol() {
    QFETCH(int, indeks);
    const auto& p = zmowy::uklad::kPodpisyPol[static_cast<std::size_t>(indeks)];
    Okno o;
    auto* e = o.w.findChild<zmowy::TLabeledEdit*>(Q(p.pole));
    QVERIFY(e != nullptr);
    QLabel* l = e->EditLabel();
    QCOMPARE(l->objectName(), QStringLiteral("EditLabel"));
    QCOMPARE(l->parentWidget(), e->parentWidget());
    QVERIFY(l->isVisible());
    QCOMPARE(l->text(), Q(p.tekst));
    QCOMPARE(l->geometry().topLeft(), QPoint(p.lewa, p.gora));
    QCOMPARE(l->height(), p.wysokosc);
    QCOMPARE(l->width(), l->sizeHint().width());

    // The caption follows its box: left edges together, 3 pixels between caption and box.
    e->move(e->x() + 31, e->y() + 57);
    QCOMPARE(l->x(), e->x());
    QCOMPARE(l->geometry().bottom() + 1 + zmowy::uklad::kOdstepPodpisu, e->y());
    e->hide();
    QVERIFY(l->isHidden());
    e->show();
    QVERIFY(l->isVisible());
}

void TestTForm1::oknoIMenu() {
    Okno o;
    QCOMPARE(o.w.objectName(), QStringLiteral("Form1"));
    QCOMPARE(o.w.windowTitle(), Q(zmowy::kTytulOkna));
    QCOMPARE(o.w.pos(), QPoint(zmowy::uklad::kOknoLewa, zmowy::uklad::kOknoGora));
    QCOMPARE(o.w.centralWidget()->size(),
             QSize(zmowy::uklad::kKlientSzerokosc, zmowy::uklad::kKlientWysokosc));
    QCOMPARE(o.w.centralWidget()->y(), o.w.MainMenu1()->height());

    QCOMPARE(o.w.menuBar(), o.w.MainMenu1());
    // "Rozkład dokładny", "Analiza danych przetargowych", then "O programie": top-level entries without a
    // drop-down.
    const QList<QAction*> wpisy = o.w.MainMenu1()->actions();
    QCOMPARE(wpisy.size(), 3);
    QCOMPARE(wpisy[0], o.w.MenuItem2());
    QCOMPARE(wpisy[0]->text(), QString::fromUtf8(zmowy::kTytulOknaRozkladu));
    QCOMPARE(wpisy[1], o.w.MenuItem3());
    QCOMPARE(wpisy[1]->text(), QString::fromUtf8(zmowy::kTytulOknaAnalizy));
    QCOMPARE(wpisy[2], o.w.MenuItem1());
    QCOMPARE(wpisy[2]->text(), Q(zmowy::uklad::kMenu));
    for (QAction* wpis : wpisy) {
        QVERIFY(wpis->menu() == nullptr);
        QVERIFY(wpis->shortcut().isEmpty());
        QVERIFY(wpis->isEnabled());
    }

    // Start state of what the handlers write.
    for (int p = 5; p <= 8; ++p)
        QVERIFY(o.Pole(p).isEmpty());
    TylkoUkryte(o, {});
}

void TestTForm1::siatkaNaStarcie() {
    Okno o;
    zmowy::TStringGrid* g = o.w.StringGrid1();
    QCOMPARE(o.Kolumny(), 5);
    QCOMPARE(g->RowCount(), 5);
    for (int r = 0; r < 5; ++r)
        QCOMPARE(o.Komorka(0, r), Q(zmowy::kTytulyWierszy[static_cast<std::size_t>(r)]));
    QCOMPARE(o.Komorka(0, 2), QStringLiteral("liczba obszarow konkurencyjnych"));
    for (int c = 1; c < 5; ++c)
        for (int r = 0; r < 5; ++r)
            QVERIFY(o.Komorka(c, r).isEmpty());
    QCOMPARE(g->columnWidth(0), zmowy::uklad::kSzerokoscTytulow);
    for (int c = 1; c < 5; ++c)
        QCOMPARE(g->columnWidth(c), zmowy::uklad::kSzerokoscKolumny);
    QCOMPARE(g->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(!g->horizontalScrollBar()->isVisible());
    // Row height: a line of the grid's font plus 7 pixels.
    QCOMPARE(g->rowHeight(0), g->fontMetrics().height() + 7);
    // Fixed cells are drawn as such and cannot be selected.
    for (const auto& [c, r] : {std::pair{0, 0}, {0, 3}, {2, 0}}) {
        const QModelIndex i = g->model()->index(r, c);
        QVERIFY(!(g->model()->flags(i) & Qt::ItemIsSelectable));
        QVERIFY(g->model()->data(i, Qt::BackgroundRole).isValid());
    }
    QVERIFY(g->model()->flags(g->model()->index(1, 1)) & Qt::ItemIsSelectable);
    // The cursor waits in the first count cell, and nothing is painted as selected before anything ran.
    QCOMPARE(g->currentIndex(), g->model()->index(1, 1));
    QVERIFY(!g->selectionModel()->hasSelection());
    o.Wpisz(4, "10");
    o.Generuj();
    QVERIFY(!g->selectionModel()->hasSelection());
    QCOMPARE(g->currentIndex(), g->model()->index(1, 1));
}

void TestTForm1::kolejnoscTab() {
    Okno o;
    std::vector<const zmowy::uklad::Kontrolka*> kolejnosc;
    for (const auto& k : zmowy::uklad::kKontrolki)
        if (k.kolejnosc_tab >= 0)
            kolejnosc.push_back(&k);
    std::sort(kolejnosc.begin(), kolejnosc.end(),
              [](auto* a, auto* b) { return a->kolejnosc_tab < b->kolejnosc_tab; });

    QApplication::setActiveWindow(&o.w);
    QVERIFY(QTest::qWaitForWindowActive(&o.w));
    o.w.LabeledEdit(1)->setFocus();
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("LabeledEdit1"));
    for (std::size_t i = 1; i <= kolejnosc.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), Q(kolejnosc[i % kolejnosc.size()]->nazwa));
    }
}

void TestTForm1::zmianaRozmiaru() {
    Okno o;
    const QPoint button2 = o.w.Button2()->pos();
    for (const int szerokosc : {1200, 600}) {
        o.w.resize(szerokosc, o.w.height() + 40);
        QTRY_COMPARE(o.w.centralWidget()->width(), szerokosc);
        QCOMPARE(o.w.StringGrid1()->geometry(),
                 QRect(0, o.w.centralWidget()->height() - 129, szerokosc, 129));
        QCOMPARE(o.w.Button2()->pos(), button2);
    }
}

// ------------------------------------------------------------------------------------------ handlers

void TestTForm1::potwierdzenie_data() {
    QTest::addColumn<QString>("A");
    QTest::addColumn<QString>("F");
    QTest::addColumn<QString>("k");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("label8");
    QTest::addColumn<QString>("label4");
    QTest::addColumn<QString>("label5");
    QTest::addColumn<QString>("label6");
    // An empty expectation is not checked.
    QTest::newRow("4 2 2") << "4"
                           << "2"
                           << "2"
                           << "."
                           << "36"
                           << "0.16666666666666"
                           << "2"
                           << "2";
    QTest::newRow("4 2 2 comma") << "4"
                                 << "2"
                                 << "2"
                                 << ","
                                 << "36"
                                 << "0,16666666666666"
                                 << "2"
                                 << "2";
    QTest::newRow("3 2 3") << "3"
                           << "2"
                           << "3"
                           << "."
                           << "1"
                           << "0"
                           << "3"
                           << "3";
    QTest::newRow("F k = 9 gives 4") << "9"
                                     << "3"
                                     << "3"
                                     << "."
                                     << ""
                                     << ""
                                     << ""
                                     << "4";
    QTest::newRow("F k = 11 gives 6") << "11"
                                      << "11"
                                      << "1"
                                      << "."
                                      << ""
                                      << ""
                                      << ""
                                      << "6";
    QTest::newRow("F k = 10 gives 5") << "10"
                                      << "5"
                                      << "2"
                                      << "."
                                      << ""
                                      << ""
                                      << ""
                                      << "5";
    QTest::newRow("hexadecimal") << "$4"
                                 << "0x2"
                                 << "%10"
                                 << "."
                                 << "36"
                                 << "0.16666666666666"
                                 << "2"
                                 << "2";
}

void TestTForm1::potwierdzenie() {
    QFETCH(QString, A);
    QFETCH(QString, F);
    QFETCH(QString, k);
    QFETCH(QString, separator);
    zmowy::UstawSeparatorDziesietny(separator.toStdString());
    Okno o;
    o.Dane(A, F, k);
    o.Potwierdz();
    QCOMPARE(o.Bledy(), 0);

    QFETCH(QString, label8);
    QFETCH(QString, label4);
    QFETCH(QString, label5);
    QFETCH(QString, label6);
    struct Wartosc {
        int etykieta;
        QString tekst;
        int lewa;
    };
    for (const Wartosc& v : {Wartosc{8, label8, 188}, {4, label4, 724}, {5, label5, 204}, {6, label6, 741}}) {
        QLabel* l = o.w.Label(v.etykieta);
        QVERIFY(l->isVisible());
        QCOMPARE(l->x(), v.lewa);
        QCOMPARE(l->y(), zmowy::uklad::Etykieta(v.etykieta).gora);
        QCOMPARE(l->width(), l->sizeHint().width());
        if (!v.tekst.isEmpty())
            QCOMPARE(l->text(), v.tekst);
    }
    // Nothing of a batch is touched.
    QCOMPARE(o.Kolumny(), 5);
    QVERIFY(o.Pole(5).isEmpty());
}

void TestTForm1::partia_data() {
    QTest::addColumn<QStringList>("dane"); // A, F, k to confirm first, or empty
    QTest::addColumn<QString>("N");
    QTest::addColumn<int>("kolumny");
    QTest::addColumn<QStringList>("wiersze"); // per column 1.., the five rows joined by "|"
    QTest::addColumn<QString>("srednia");
    QTest::addColumn<QString>("przedzial");

    QTest::newRow("no confirmation") << QStringList{} << "100" << 2 << QStringList{"0|100|100|1|1"} << "0"
                                     << "[0 ; 0]";
    QTest::newRow("3 2 3") << QStringList{"3", "2", "3"} << "100" << 5
                           << QStringList{"0|0|0|0|0", "1|0|0|0|0", "2|0|0|0|0", "3|100|100|1|1"} << "3"
                           << "[3 ; 3]";
    QTest::newRow("negative N") << QStringList{"3", "2", "1"} << "-5" << 3
                                << QStringList{"0|0|0|-0|-0", "1|0|0|-0|-0"} << "0"
                                << "[0 ; 0]";
}

void TestTForm1::partia() {
    QFETCH(QStringList, dane);
    QFETCH(QString, N);
    QFETCH(int, kolumny);
    QFETCH(QStringList, wiersze);
    QFETCH(QString, srednia);
    QFETCH(QString, przedzial);
    Okno o;
    if (!dane.isEmpty()) {
        o.Dane(dane[0], dane[1], dane[2]);
        o.Potwierdz();
    }
    o.Wpisz(4, N);
    // Twice: a batch starts from zero tallies and replaces whatever the last one wrote.
    for (int raz = 0; raz < 2; ++raz) {
        o.Generuj();
        QCOMPARE(o.Bledy(), 0);
        QCOMPARE(o.Kolumny(), kolumny);
        for (int c = 1; c < kolumny; ++c) {
            const QStringList oczekiwane = wiersze.value(c - 1).split('|');
            if (oczekiwane.size() != 5)
                continue;
            for (int r = 0; r < 5; ++r)
                QCOMPARE(o.Komorka(c, r), oczekiwane[r]);
        }
        QCOMPARE(o.Pole(5), srednia);
        QCOMPARE(o.Pole(6), srednia);
        QCOMPARE(o.Pole(7), przedzial);
        QCOMPARE(o.Pole(8), przedzial);
    }
}

void TestTForm1::partiaJakWRdzeniu() {
    // The window shows cell for cell what the handlers compute with the same seed.
    for (const std::uint32_t ziarno : {1u, 20240611u}) {
        Okno o(ziarno);
        o.Dane("9", "3", "3");
        o.Potwierdz();
        o.Wpisz(4, "1000");
        o.Generuj();

        zmowy::WidokPamieci pamiec;
        zmowy::Formularz rdzen(pamiec);
        rdzen.FormCreate(ziarno);
        pamiec.UstawTekst(zmowy::Pole::LabeledEdit1, "9");
        pamiec.UstawTekst(zmowy::Pole::LabeledEdit2, "3");
        pamiec.UstawTekst(zmowy::Pole::LabeledEdit3, "3");
        pamiec.UstawTekst(zmowy::Pole::LabeledEdit4, "1000");
        rdzen.Button1Click();
        rdzen.Button2Click();

        QCOMPARE(o.Kolumny(), rdzen.Siatka().LiczbaKolumn());
        QCOMPARE(o.Kolumny(), 11);
        for (int c = 0; c < o.Kolumny(); ++c)
            for (int r = 0; r < 5; ++r)
                QCOMPARE(o.Komorka(c, r), Q(rdzen.Siatka().Komorka(c, r)));
        for (int p = 5; p <= 8; ++p)
            QCOMPARE(o.Pole(p), Q(pamiec.Tekst(static_cast<zmowy::Pole>(p - 1))));
        // Every trial lands in one column of each tally.
        int trafienia = 0;
        for (int c = 1; c < o.Kolumny(); ++c)
            trafienia += o.Komorka(c, 1).toInt();
        QCOMPARE(trafienia, 1000);

        // The same seed draws the same batch again.
        const auto pierwsza = Siatka(o);
        o.w.FormCreate(ziarno);
        o.Generuj();
        QCOMPARE(Siatka(o), pierwsza);
    }
}

void TestTForm1::partiaZOstatnichPotwierdzonych() {
    Okno o;
    o.Dane("3", "2", "3");
    o.Potwierdz();
    o.Dane("9", "4", "5"); // typed, not confirmed
    o.Generuj();
    QCOMPARE(o.Kolumny(), 5);
    QCOMPARE(o.Komorka(4, 1), QStringLiteral("100"));
    QCOMPARE(o.M().LiczbaOfert, 3);
}

// ------------------------------------------------------------------------------------------ failures

void TestTForm1::bledy_data() {
    QTest::addColumn<QStringList>("przed"); // A, F, k confirmed and N run first, or empty
    QTest::addColumn<QStringList>("wpisy"); // texts of LabeledEdit1..4 typed next
    QTest::addColumn<int>("przycisk");      // 1 or 2
    QTest::addColumn<QString>("komunikat");
    QTest::addColumn<Sprawdzenie>("stan");

    QTest::newRow("LabeledEdit1 refused") << QStringList{} << QStringList{"1x", "2", "2", "100"} << 1
                                          << "\"1x\" is an invalid integer" << Sprawdzenie([](const Okno& o) {
                                                 QCOMPARE(o.M().LiczbaOfert, 0);
                                                 TylkoUkryte(o, {});
                                             });
    QTest::newRow("LabeledEdit2 refused")
        << QStringList{"4", "2", "2", "100"} << QStringList{"7", " 3 ", "2", "100"} << 1
        << "\" 3 \" is an invalid integer" << Sprawdzenie([](const Okno& o) {
               QCOMPARE(o.M().LiczbaOfert, 7);
               QCOMPARE(o.M().LiczbaFirm, 2);
               QCOMPARE(o.M().Omega, 36.0);
               QCOMPARE(o.Napis(8), QStringLiteral("36"));
           });
    QTest::newRow("LabeledEdit3 refused") << QStringList{} << QStringList{"5", "4", "", "100"} << 1
                                          << "\"\" is an invalid integer" << Sprawdzenie([](const Okno& o) {
                                                 QCOMPARE(o.M().LiczbaOfert, 5);
                                                 QCOMPARE(o.M().LiczbaFirm, 4);
                                                 QCOMPARE(o.M().OfertNaFirme, 0);
                                                 TylkoUkryte(o, {});
                                             });
    QTest::newRow("negative F refused") << QStringList{} << QStringList{"5", "-1", "2", "100"} << 1
                                        << "Liczba oferentów musi być liczbą od 0 do 2147483647; podano -1."
                                        << Sprawdzenie([](const Okno& o) {
                                               QCOMPARE(o.M().LiczbaOfert, 5);
                                               QCOMPARE(o.M().LiczbaFirm, 0);
                                               TylkoUkryte(o, {});
                                           });
    QTest::newRow("F = 0, k > A") << QStringList{} << QStringList{"2", "0", "3", "100"} << 1
                                  << "Invalid argument" << Sprawdzenie([](const Okno& o) {
                                         QCOMPARE(o.M().LiczbaOfert, 2);
                                         QCOMPARE(o.M().LiczbaFirm, 0);
                                         QCOMPARE(o.M().OfertNaFirme, 3);
                                         TylkoUkryte(o, {});
                                     });
    QTest::newRow("Omega overflows") << QStringList{} << QStringList{"1000", "1000", "500", "100"} << 1
                                     << "Floating point overflow" << Sprawdzenie([](const Okno& o) {
                                            QCOMPARE(o.M().OfertNaFirme, 500);
                                            TylkoUkryte(o, {});
                                        });
    QTest::newRow("k > A, first confirmation")
        << QStringList{} << QStringList{"2", "1", "3", "100"} << 1 << "Invalid floating point operation"
        << Sprawdzenie([](const Okno& o) {
               TylkoUkryte(o, {4});
               QCOMPARE(o.w.Label(4)->x(), 724);
               QCOMPARE(o.Napis(4), QStringLiteral("Label4"));
               QCOMPARE(o.M().Omega, 0.0);
               QCOMPARE(o.M().OfertNaFirme, 3);
           });
    QTest::newRow("k > A after a confirmation")
        << QStringList{"4", "2", "2", "100"} << QStringList{"2", "1", "3", "100"} << 1
        << "Invalid floating point operation" << Sprawdzenie([](const Okno& o) {
               TylkoUkryte(o, {4, 5, 6, 8});
               QCOMPARE(o.Napis(4), QStringLiteral("0.16666666666666"));
               QCOMPARE(o.Napis(8), QStringLiteral("36"));
               QCOMPARE(o.M().LiczbaKolizji, 2.0);
           });
    QTest::newRow("N refused") << QStringList{"9", "3", "3", "100"} << QStringList{"3", "2", "3", "1e3"} << 2
                               << "\"1e3\" is an invalid integer" << Sprawdzenie([](const Okno& o) {
                                      // R + 2 columns of the last confirmation (9 3 3: R = 9); the old cells
                                      // stay.
                                      QCOMPARE(o.Kolumny(), 11);
                                      QCOMPARE(o.Komorka(10, 0), QStringLiteral("9"));
                                      QVERIFY(!o.Komorka(1, 1).isEmpty());
                                      WszystkieZero(o.M().Kolizje);
                                      WszystkieZero(o.M().ObszaryKonkurencyjne);
                                      QCOMPARE(o.M().LiczbaPowtorzen, 100);
                                      QVERIFY(!o.Pole(5).isEmpty());
                                  });
    QTest::newRow("N = 0") << QStringList{"3", "2", "3", "7"} << QStringList{"3", "2", "3", "0"} << 2
                           << "Invalid floating point operation" << Sprawdzenie([](const Okno& o) {
                                  QCOMPARE(o.Kolumny(), 5);
                                  QCOMPARE(o.Komorka(1, 0), QStringLiteral("0"));
                                  QCOMPARE(o.Komorka(1, 1), QStringLiteral("0"));
                                  QCOMPARE(o.Komorka(1, 2), QStringLiteral("0"));
                                  // Rows 3 and 4 of column 1 and the other columns keep the previous batch.
                                  QCOMPARE(o.Komorka(1, 3), QStringLiteral("0"));
                                  QCOMPARE(o.Komorka(4, 1), QStringLiteral("7"));
                                  QCOMPARE(o.Komorka(4, 3), QStringLiteral("1"));
                                  QCOMPARE(o.M().LiczbaPowtorzen, 0);
                                  WszystkieZero(o.M().Kolizje);
                                  QCOMPARE(o.Pole(5), QStringLiteral("3"));
                                  QCOMPARE(o.Pole(7), QStringLiteral("[3 ; 3]"));
                              });
}

void TestTForm1::bledy() {
    QFETCH(QStringList, przed);
    QFETCH(QStringList, wpisy);
    QFETCH(int, przycisk);
    QFETCH(QString, komunikat);
    QFETCH(Sprawdzenie, stan);
    Okno o;
    if (!przed.isEmpty()) {
        o.Dane(przed[0], przed[1], przed[2]);
        o.Potwierdz();
        o.Wpisz(4, przed[3]);
        o.Generuj();
        QCOMPARE(o.Bledy(), 0);
    }
    for (int p = 1; p <= 4; ++p)
        o.Wpisz(p, wpisy[p - 1]);
    if (przycisk == 1)
        o.Potwierdz();
    else
        o.Generuj();

    zmowy::testy::JedenKomunikat(o.bledy, OczekiwanyTytul(),
                                 Q(zmowy::TekstBleduAplikacji(komunikat.toStdString())));
    QVERIFY(o.bledy[0].tekst.endsWith(QStringLiteral(
        ".\r\rPress OK to ignore and risk data corruption.\rPress Cancel to kill the program.")));
    QVERIFY(!o.bledy[0].tekst.contains(QStringLiteral("..")));
    QCOMPARE(o.zakonczenia, 0);
    stan(o);
}

void TestTForm1::partiaPoOdrzuconymPotwierdzeniu() {
    // A confirmation stopped at k > A stores A, F, k but no largest collision count: the batch that
    // follows asks for 2 columns and refuses to draw k distinct areas out of fewer.
    Okno o;
    o.Dane("2", "1", "3");
    o.Potwierdz();
    o.Wpisz(4, "10");
    o.Generuj();
    QCOMPARE(o.Bledy(), 2);
    QCOMPARE(o.Kolumny(), 2);
    QVERIFY(o.bledy[1].tekst != o.bledy[0].tekst);
    QVERIFY(o.Pole(5).isEmpty());
    QCOMPARE(o.M().LiczbaPowtorzen, 10);
    WszystkieZero(o.M().Kolizje);
}

void TestTForm1::okButOkGoesOn() {
    Okno o;
    o.Dane("4", "2", "x");
    o.Potwierdz();
    QCOMPARE(o.Bledy(), 1);
    // The window keeps working after OK.
    o.Wpisz(3, "2");
    o.Potwierdz();
    QCOMPARE(o.Bledy(), 1);
    QCOMPARE(o.Napis(8), QStringLiteral("36"));
    QCOMPARE(o.zakonczenia, 0);
}

void TestTForm1::cancelEndsTheProcess() {
    Okno o;
    o.odpowiedz = QMessageBox::Cancel;
    o.Wpisz(4, "abc");
    o.Generuj();
    QCOMPARE(o.Bledy(), 1);
    QCOMPARE(o.zakonczenia, 1);
}

void TestTForm1::prawdziweOknoBledu() {
    QMessageBox::StandardButton wynik = QMessageBox::NoButton;
    bool sprawdzone = false;
    GdyOknoModalne([&](QMessageBox& okno) {
        QCOMPARE(okno.windowTitle(), QStringLiteral("zmowy"));
        QCOMPARE(okno.text(), TekstBledu("Invalid argument").replace('\r', '\n'));
        QCOMPARE(okno.icon(), QMessageBox::Critical);
        QCOMPARE(okno.standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(okno.buttons().size(), 2);
        QVERIFY(okno.isModal());
        sprawdzone = true;
        okno.button(QMessageBox::Ok)->click();
    });
    wynik = zmowy::PokazBladAplikacji(nullptr, QStringLiteral("zmowy"), TekstBledu("Invalid argument"));
    QVERIFY(sprawdzone);
    QCOMPARE(wynik, QMessageBox::Ok);
}

void TestTForm1::anulowanieKonczyProces() {
    // The real box and the real end: a child process of this test presses Cancel.
    QProcess dziecko;
    dziecko.setProgram(QCoreApplication::applicationFilePath());
    dziecko.setArguments({QStringLiteral("--anuluj-blad")});
    dziecko.start();
    QVERIFY(dziecko.waitForFinished(30000));
    QCOMPARE(dziecko.exitStatus(), QProcess::NormalExit);
    QCOMPARE(dziecko.exitCode(), 0);
    const QString wyjscie = QString::fromUtf8(dziecko.readAllStandardOutput());
    QVERIFY2(wyjscie.contains(QStringLiteral("okno bledu")), qPrintable(wyjscie));
    QVERIFY2(!wyjscie.contains(QStringLiteral("po oknie")), qPrintable(wyjscie));
}

// ------------------------------------------------------------------------------------------ input

void TestTForm1::enterIEscapeNicNieRobia() {
    Okno o;
    QApplication::setActiveWindow(&o.w);
    QVERIFY(QTest::qWaitForWindowActive(&o.w));
    QSignalSpy klik1(o.w.Button1(), &QAbstractButton::clicked);
    QSignalSpy klik2(o.w.Button2(), &QAbstractButton::clicked);
    for (const int p : {1, 4, 5}) {
        o.w.LabeledEdit(p)->setFocus();
        for (const auto klawisz : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(o.w.LabeledEdit(p), klawisz);
    }
    for (QWidget* przycisk : {static_cast<QWidget*>(o.w.Button1()), static_cast<QWidget*>(o.w.Button2())}) {
        przycisk->setFocus();
        for (const auto klawisz : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(przycisk, klawisz);
    }
    QCOMPARE(klik1.count(), 0);
    QCOMPARE(klik2.count(), 0);
    TylkoUkryte(o, {});
    QVERIFY(o.Komorka(1, 1).isEmpty());
    QVERIFY(o.w.isVisible());

    // A result box takes typing, and nothing reads it.
    QTest::keyClicks(o.w.LabeledEdit(5), QStringLiteral("abc"));
    QCOMPARE(o.Pole(5), QStringLiteral("abc"));
    QVERIFY(o.bledy.empty());
}

void TestTForm1::siatkaBezEdycji() {
    Okno o;
    o.Wpisz(4, "10");
    o.Generuj();
    zmowy::TStringGrid* g = o.w.StringGrid1();
    QCOMPARE(g->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!(g->model()->flags(g->model()->index(1, 1)) & Qt::ItemIsEditable));
    const QRect komorka = g->visualRect(g->model()->index(1, 1));
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, komorka.center());
    QTest::keyClicks(g, QStringLiteral("77"));
    QTest::keyClick(g, Qt::Key_F2);
    QTest::keyClicks(g, QStringLiteral("5"));
    QTest::keyClick(g, Qt::Key_Return);
    QCOMPARE(o.Komorka(1, 1), QStringLiteral("10"));
    QVERIFY(g->findChild<QLineEdit*>() == nullptr || !g->findChild<QLineEdit*>()->isVisible());
}

void TestTForm1::menuPokazujeKomunikat() {
    Okno o;
    // A click on the menu bar's entry runs the handler at once, without a drop-down.
    const QRect wpis = o.w.MainMenu1()->actionGeometry(o.w.MenuItem1());
    QVERIFY(wpis.isValid());
    QTest::mouseClick(o.w.MainMenu1(), Qt::LeftButton, {}, wpis.center());
    zmowy::testy::JedenKomunikat(o.komunikaty, OczekiwanyTytul(), Q(zmowy::TekstOProgramie()));
    QVERIFY(QApplication::activePopupWidget() == nullptr);
    QVERIFY(o.bledy.empty());
}

void TestTForm1::prawdziweOknoKomunikatu() {
    bool sprawdzone = false;
    GdyOknoModalne([&](QMessageBox& okno) {
        QCOMPARE(okno.windowTitle(), OczekiwanyTytul());
        QCOMPARE(okno.text(), Q(zmowy::TekstOProgramie()));
        QCOMPARE(okno.standardButtons(), QMessageBox::Ok);
        QCOMPARE(okno.buttons().size(), 1);
        sprawdzone = true;
        okno.button(QMessageBox::Ok)->click();
    });
    TForm1 w;
    w.MenuItem1()->trigger();
    QVERIFY(sprawdzone);
}

// ------------------------------------------------------------------------------------------ scrolling

void TestTForm1::przewijanieSiatki() {
    Okno o;
    zmowy::TStringGrid* g = o.w.StringGrid1();
    // 20 columns are wider than the grid: a horizontal scroll bar, never a vertical one.
    o.Dane("12", "4", "3");
    o.Potwierdz();
    o.Generuj();
    QCOMPARE(o.Kolumny(), 20);
    QTRY_VERIFY(g->horizontalScrollBar()->isVisible());
    QVERIFY(!g->verticalScrollBar()->isVisible());

    // The title column stays in view over the scrolled columns.
    QTableView* tytuly = g->KolumnaTytulow();
    g->horizontalScrollBar()->setValue(g->horizontalScrollBar()->maximum());
    QCOMPARE(tytuly->geometry().topLeft(), QPoint(g->frameWidth(), g->frameWidth()));
    QCOMPARE(tytuly->width(), zmowy::uklad::kSzerokoscTytulow);
    QVERIFY(tytuly->isVisible());
    QCOMPARE(tytuly->model()->data(tytuly->model()->index(3, 0)).toString(), Q(zmowy::kTytulyWierszy[3]));
    QCOMPARE(g->childAt(g->frameWidth() + 10, g->frameWidth() + 10)->parentWidget(), tytuly);
    QVERIFY(g->visualRect(g->model()->index(1, 19)).right() < g->viewport()->width());

    // Moving the cursor left brings a column hidden under the titles back out beside them.
    g->setFocus();
    g->setCurrentIndex(g->model()->index(1, 19));
    for (int i = 0; i < 18; ++i)
        QTest::keyClick(g, Qt::Key_Left);
    QCOMPARE(g->currentIndex().column(), 1);
    QCOMPARE(g->visualRect(g->currentIndex()).left(), zmowy::uklad::kSzerokoscTytulow);
    QTest::keyClick(g, Qt::Key_Left);
    QTest::keyClick(g, Qt::Key_Up);
    QCOMPARE(g->currentIndex(), g->model()->index(1, 1)); // not into the fixed cells

    // Every position, however reached, starts a whole column at the titles' edge: no column slides
    // half under them and shows as a strip without its text.
    const int kolumna = zmowy::uklad::kSzerokoscKolumny;
    for (const int wartosc : {1, 30, 63, 64, 65, 100, g->horizontalScrollBar()->maximum() - 1}) {
        g->horizontalScrollBar()->setValue(wartosc);
        const int przewiniecie = g->horizontalScrollBar()->value();
        QCOMPARE(przewiniecie % kolumna, 0);
        QVERIFY(przewiniecie >= wartosc && przewiniecie < wartosc + kolumna);
        const int pierwsza = g->columnAt(zmowy::uklad::kSzerokoscTytulow);
        QCOMPARE(g->columnViewportPosition(pierwsza), zmowy::uklad::kSzerokoscTytulow);
    }
    QTest::keyClick(g->horizontalScrollBar(), Qt::Key_End);
    QVERIFY(g->visualRect(g->model()->index(1, 19)).right() < g->viewport()->width());

    // Back to 5 columns: no scroll bar.
    o.Dane("3", "2", "3");
    o.Potwierdz();
    o.Generuj();
    QTRY_VERIFY(!g->horizontalScrollBar()->isVisible());
}

void TestTForm1::duzaSiatka() {
    // R in the hundreds of thousands: no loop over the columns, the far end reachable and painted.
    Okno o;
    o.w.Formularz_().UstawParametry("1000", "800", "1");
    o.Wpisz(4, "20");
    o.Generuj();
    QCOMPARE(o.Bledy(), 0);
    QCOMPARE(o.Kolumny(), 319602);
    zmowy::TStringGrid* g = o.w.StringGrid1();
    QCOMPARE(g->columnWidth(319601), zmowy::uklad::kSzerokoscKolumny);
    g->horizontalScrollBar()->setValue(g->horizontalScrollBar()->maximum());
    // The far end: the smallest whole-column position that shows the last column in full.
    const int bez_wyrownania =
        zmowy::uklad::kSzerokoscTytulow + 319601 * zmowy::uklad::kSzerokoscKolumny - g->viewport()->width();
    const int koniec = g->horizontalScrollBar()->maximum();
    QCOMPARE(koniec % zmowy::uklad::kSzerokoscKolumny, 0);
    QVERIFY(koniec >= bez_wyrownania && koniec < bez_wyrownania + zmowy::uklad::kSzerokoscKolumny);
    QVERIFY(g->visualRect(g->model()->index(1, 319601)).right() < g->viewport()->width());
    QCOMPARE(o.Komorka(319601, 0), QStringLiteral("319600"));
    QCOMPARE(o.Komorka(319601, 1), QStringLiteral("0"));
    QVERIFY(g->grab().width() > 0); // paints the far end
    // Smaller again, then larger again.
    o.Wpisz(4, "5");
    o.Generuj();
    o.w.Formularz_().UstawParametry("3", "2", "3");
    o.Generuj();
    QCOMPARE(o.Kolumny(), 5);
}

// ------------------------------------------------------------------------------------------ long batches

namespace {

/// Watches the application for batch progress dialogs: counts those shown and runs `przy_pokazaniu` on
/// the first one from the event loop the batch keeps turning.
class ObserwatorPostepu : public QObject {
public:
    std::function<void(QProgressDialog&)> przy_pokazaniu;
    int pokazane = 0;

    ObserwatorPostepu() { QCoreApplication::instance()->installEventFilter(this); }
    ~ObserwatorPostepu() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* obiekt, QEvent* zdarzenie) override {
        if (zdarzenie->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QProgressDialog*>(obiekt)) {
                if (++pokazane == 1 && przy_pokazaniu)
                    QTimer::singleShot(0, dialog, [this, dialog] { przy_pokazaniu(*dialog); });
            }
        return false;
    }
};

/// The handlers without widgets, run with the same seed and data as a window.
struct Rdzen {
    zmowy::WidokPamieci widok;
    zmowy::Formularz f{widok};

    Rdzen(std::uint32_t ziarno, const QStringList& dane, std::int64_t N) {
        f.FormCreate(ziarno);
        for (int p = 0; p < 3; ++p)
            widok.UstawTekst(static_cast<zmowy::Pole>(p), dane[p].toStdString());
        widok.UstawTekst(zmowy::Pole::LabeledEdit4, std::to_string(N));
        f.Button1Click();
        f.Button2Click();
    }
};

/// The sum of a grid row over the count columns.
long long SumaWiersza(const Okno& o, int wiersz) {
    long long suma = 0;
    for (int c = 1; c < o.Kolumny(); ++c)
        suma += o.Komorka(c, wiersz).toLongLong();
    return suma;
}

QMessageBox* NotaPrzerwania(const Okno& o) {
    return o.w.findChild<QMessageBox*>(QStringLiteral("NotaPrzerwania"));
}

} // namespace

void TestTForm1::przerwanaPartia_data() {
    QTest::addColumn<QString>("jak");
    QTest::newRow("Przerwij") << "Przerwij";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("window closed") << "zamknij";
}

void TestTForm1::przerwanaPartia() {
    // A batch of two billion trials, stopped as soon as its progress dialog shows.
    QFETCH(QString, jak);
    const QStringList dane{"9", "3", "3"};
    Okno o(7);
    o.Dane(dane[0], dane[1], dane[2]);
    o.Potwierdz();
    o.Wpisz(4, "2000000000");
    const QString przed_partia = o.Pole(5);

    QElapsedTimer zegar;
    qint64 pokazany_po = -1;
    bool sprawdzony = false;
    ObserwatorPostepu obserwator;
    obserwator.przy_pokazaniu = [&](QProgressDialog& dialog) {
        pokazany_po = zegar.elapsed();
        QCOMPARE(dialog.objectName(), QStringLiteral("PostepPartii"));
        QCOMPARE(dialog.windowModality(), Qt::WindowModal);
        QVERIFY(dialog.labelText().startsWith(QStringLiteral("Losowanie prób…")));
        QVERIFY(dialog.labelText().contains(QStringLiteral(" z 2000000000 prób.")));
        QCOMPARE(dialog.maximum(), 2000000000);
        QVERIFY(dialog.value() > 0);
        auto* przerwij = dialog.findChild<QPushButton*>();
        QVERIFY(przerwij != nullptr);
        QCOMPARE(przerwij->text(), QStringLiteral("Przerwij"));
        // Nothing in the main window starts another handler meanwhile.
        QVERIFY(o.w.PartiaTrwa());
        QVERIFY(!o.w.Button1()->isEnabled());
        QVERIFY(!o.w.Button2()->isEnabled());
        QVERIFY(!o.w.MainMenu1()->isEnabled());
        QSignalSpy klik(o.w.Button2(), &QAbstractButton::clicked);
        QTest::mouseClick(o.w.Button2(), Qt::LeftButton);
        o.w.Button2Click();
        o.w.Button1Click();
        o.w.MenuItem1Click();
        o.w.MenuItem2Click();
        QCOMPARE(klik.count(), 0);
        QVERIFY(o.komunikaty.empty());
        QVERIFY(o.w.OknoRozkladu_() == nullptr);
        sprawdzony = true;
        if (jak == "Przerwij")
            przerwij->click();
        else if (jak == "Escape")
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            o.w.close();
    };
    // The window keeps taking its events, but not after every piece.
    int tykniecia = 0;
    qint64 w_partii_ms = 0;
    QTimer zegar_zdarzen;
    QObject::connect(&zegar_zdarzen, &QTimer::timeout, [&] {
        if (o.w.PartiaTrwa())
            ++tykniecia;
    });
    zegar_zdarzen.start(2);

    // Should the stop go unnoticed, closing the window ends the batch and the test fails below.
    QTimer awaryjny;
    awaryjny.setSingleShot(true);
    QObject::connect(&awaryjny, &QTimer::timeout, [&] { o.w.close(); });
    awaryjny.start(20000);

    zegar.start();
    o.Generuj();
    w_partii_ms = zegar.elapsed();
    zegar_zdarzen.stop();
    QVERIFY2(awaryjny.isActive(), "the batch did not stop");
    awaryjny.stop();

    QVERIFY(sprawdzony);
    QCOMPARE(obserwator.pokazane, 1);
    QVERIFY2(pokazany_po >= TForm1::kProgPostepuMs, qPrintable(QString::number(pokazany_po)));
    // However slow the machine: at least the turn that showed the dialog, at most one per half interval.
    QVERIFY2(tykniecia >= 1 && tykniecia <= w_partii_ms / (TForm1::kCoIleZdarzenMs / 2) + 2,
             qPrintable(QStringLiteral("%1 in %2 ms").arg(tykniecia).arg(w_partii_ms)));
    QCOMPARE(o.Bledy(), 0);
    QVERIFY(!o.w.PartiaTrwa());
    QVERIFY(o.w.findChild<QProgressDialog*>() == nullptr);
    QVERIFY(o.w.Button1()->isEnabled());
    QVERIFY(o.w.Button2()->isEnabled());
    QVERIFY(o.w.MainMenu1()->isEnabled());

    // What the grid and the boxes describe: exactly the trials that ran, and the window says how many.
    const std::int64_t wykonane = o.w.Formularz_().PrzerwanaPo();
    QVERIFY(wykonane > 0 && wykonane < 2000000000);
    QCOMPARE(wykonane % zmowy::LiczbaProbKawalka(zmowy::Rynek(9, 3, 3)), 0); // a stop comes between pieces
    QCOMPARE(o.M().LiczbaPowtorzen, wykonane);
    QCOMPARE(o.Pole(4), QString::number(wykonane));
    QCOMPARE(SumaWiersza(o, 1), wykonane);
    QCOMPARE(SumaWiersza(o, 2), wykonane);
    QVERIFY(o.Pole(5) != przed_partia);

    Rdzen rdzen(7, dane, wykonane);
    QCOMPARE(rdzen.f.PrzerwanaPo(), -1);
    QCOMPARE(o.Kolumny(), rdzen.f.Siatka().LiczbaKolumn());
    for (int c = 0; c < o.Kolumny(); ++c)
        for (int r = 0; r < 5; ++r)
            QCOMPARE(o.Komorka(c, r), Q(rdzen.f.Siatka().Komorka(c, r)));
    for (int p = 5; p <= 8; ++p)
        QCOMPARE(o.Pole(p), Q(rdzen.widok.Tekst(static_cast<zmowy::Pole>(p - 1))));

    QMessageBox* nota = NotaPrzerwania(o);
    if (jak == "zamknij") {
        QVERIFY(nota == nullptr); // nobody is there to read it
    } else {
        QVERIFY(nota != nullptr);
        QVERIFY(nota->isVisible());
        QVERIFY(!nota->isModal());
        QCOMPARE(nota->text(), Q(zmowy::TekstPrzerwanejPartii(wykonane, 2000000000)));
        QVERIFY(nota->text().contains(QString::number(wykonane)));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        nota->close();
    }
}

void TestTForm1::krotkaPartiaBezPostepu_data() {
    QTest::addColumn<QStringList>("dane");
    QTest::addColumn<QString>("N");
    QTest::newRow("one piece") << QStringList{"9", "3", "3"} << "1000";
    QTest::newRow("several pieces") << QStringList{"9", "3", "3"} << "20000";
    QTest::newRow("a piece and a bit") << QStringList{"4", "2", "2"} << "4097";
}

void TestTForm1::krotkaPartiaBezPostepu() {
    // Well below half a second: no dialog before the threshold, no note, the box keeps what was typed,
    // the grid what the handlers compute.
    QFETCH(QStringList, dane);
    QFETCH(QString, N);
    Okno o(11);
    o.Dane(dane[0], dane[1], dane[2]);
    o.Potwierdz();
    o.Wpisz(4, N);
    ObserwatorPostepu obserwator;
    QElapsedTimer zegar;
    zegar.start();
    o.Generuj();
    // A loaded machine may take longer than the threshold; then a dialog is allowed.
    if (zegar.elapsed() < TForm1::kProgPostepuMs)
        QCOMPARE(obserwator.pokazane, 0);
    QCOMPARE(o.Bledy(), 0);
    QCOMPARE(o.w.Formularz_().PrzerwanaPo(), -1);
    QCOMPARE(o.Pole(4), N);
    QVERIFY(NotaPrzerwania(o) == nullptr);
    QVERIFY(o.w.Button2()->isEnabled());
    QCOMPARE(SumaWiersza(o, 1), N.toLongLong());

    Rdzen rdzen(11, dane, N.toLongLong());
    for (int c = 0; c < o.Kolumny(); ++c)
        for (int r = 0; r < 5; ++r)
            QCOMPARE(o.Komorka(c, r), Q(rdzen.f.Siatka().Komorka(c, r)));
}

// ------------------------------------------------------------------------------------------ readable

void TestTForm1::siatkaCzytelnaPrzyKazdejSzerokosci_data() {
    QTest::addColumn<QStringList>("dane"); // A, F, k confirmed before a batch of 10
    QTest::addColumn<int>("szerokosc");
    for (const int szerokosc : {300, 600, 929, 1400, 1600}) {
        QTest::addRow("5 columns, %d", szerokosc) << QStringList{"3", "2", "3"} << szerokosc;
        QTest::addRow("20 columns, %d", szerokosc) << QStringList{"12", "4", "3"} << szerokosc;
    }
}

void TestTForm1::siatkaCzytelnaPrzyKazdejSzerokosci() {
    // With a scroll bar or without: all five rows, titles and numbers, above it and in full.
    QFETCH(QStringList, dane);
    QFETCH(int, szerokosc);
    Okno o;
    o.Dane(dane[0], dane[1], dane[2]);
    o.Potwierdz();
    o.Wpisz(4, "10");
    o.Generuj();
    o.w.resize(szerokosc, o.w.height());
    QTRY_COMPARE(o.w.centralWidget()->width(), szerokosc);
    zmowy::TStringGrid* g = o.w.StringGrid1();
    const bool pasek = zmowy::uklad::kSzerokoscTytulow + (o.Kolumny() - 1) * zmowy::uklad::kSzerokoscKolumny >
                       g->viewport()->width();
    QTRY_COMPARE(g->horizontalScrollBar()->isVisible(), pasek);
    for (int r = 0; r < 5; ++r) {
        QVERIFY2(g->rowViewportPosition(r) + g->rowHeight(r) <= g->viewport()->height(),
                 qPrintable(QString::number(r)));
        QVERIFY(g->KolumnaTytulow()->geometry().bottom() >=
                g->viewport()->geometry().top() + g->rowViewportPosition(4) + g->rowHeight(4) - 1);
    }
    if (pasek)
        QVERIFY(g->horizontalScrollBar()->mapTo(g, QPoint(0, 0)).y() > g->viewport()->geometry().bottom());
    // Still on the bottom edge, the full width, never over the boxes above it.
    QCOMPARE(g->geometry().bottom(), o.w.centralWidget()->height() - 1);
    QCOMPARE(g->width(), szerokosc);
    QVERIFY(g->geometry().top() > o.w.LabeledEdit(8)->geometry().bottom());
    QVERIFY(g->height() >= zmowy::uklad::Kontrolka_("StringGrid1").wysokosc);
    // Without a scroll bar the layout's height.
    if (!pasek)
        QCOMPARE(g->height(), zmowy::uklad::Kontrolka_("StringGrid1").wysokosc);
}

// ------------------------------------------------------------------------------------------ accessibility

void TestTForm1::dostepnosc() {
    // A screen reader reads a name and a description for every control; the edit boxes are named after
    // their captions, the value labels after what they show (not after their start text "Label4").
    Okno o;
    using zmowy::testy::SprawdzDostepnosc;
    for (const auto& k : zmowy::uklad::kKontrolki) {
        auto* w = o.w.findChild<QWidget*>(Q(k.nazwa));
        SprawdzDostepnosc(w);
    }
    const QString naglowek = Q(zmowy::uklad::Kontrolka_("Label9").tekst);
    for (const auto& p : zmowy::uklad::kPodpisyPol) {
        auto* e = o.w.findChild<zmowy::TLabeledEdit*>(Q(p.pole));
        const bool przedzial = p.pole == "LabeledEdit7" || p.pole == "LabeledEdit8";
        SprawdzDostepnosc(e, przedzial ? naglowek + " " + Q(p.tekst) : Q(p.tekst));
        QCOMPARE(e->EditLabel()->buddy(), e);
    }
    // The visible name is part of the read name.
    QVERIFY(o.w.Button2()->accessibleName().startsWith(o.w.Button2()->text()));
    SprawdzDostepnosc(&o.w);
    SprawdzDostepnosc(o.w.MainMenu1());
    SprawdzDostepnosc(o.w.StringGrid1()->KolumnaTytulow());
}

void TestTForm1::wartosciCzytaneJakNaEkranie_data() {
    QTest::addColumn<QString>("separator");
    QTest::newRow("kropka") << ".";
    QTest::newRow("przecinek") << ",";
}

void TestTForm1::wartosciCzytaneJakNaEkranie() {
    // A value label is read as the value it shows, after every confirmation and batch; what the value is
    // comes in its description and from its caption label. (That it tells a screen reader of each change
    // is checked through the accessibility bus, tests/dostepnosc: the offscreen platform sends no events.)
    QFETCH(QString, separator);
    zmowy::UstawSeparatorDziesietny(separator.toStdString());
    Okno o;
    struct Wartosc {
        int etykieta;
        int podpis;
        const char* co;
    };
    const std::vector<Wartosc> wartosci{{8, 7, "Liczba zdarzeń elementarnych: "},
                                        {4, 1, "Prawdopodobieństwo niewystąpienia kolizji: "},
                                        {5, 2, "Maksymalna liczba kolizji: "},
                                        {6, 3, "Maksymalna liczba obszarów konkurencyjnych: "}};
    const auto Sprawdz = [&](const std::vector<QString>& oczekiwane) {
        for (std::size_t i = 0; i < wartosci.size(); ++i) {
            const Wartosc& v = wartosci[i];
            QLabel* l = o.w.Label(v.etykieta);
            QAccessibleInterface* dostep = QAccessible::queryAccessibleInterface(l);
            QVERIFY(dostep != nullptr);
            QCOMPARE(l->text(), oczekiwane[i]);
            QCOMPARE(dostep->text(QAccessible::Name), oczekiwane[i]);
            QVERIFY2(dostep->text(QAccessible::Description).startsWith(QString::fromUtf8(v.co)),
                     qPrintable(dostep->text(QAccessible::Description)));
            QVERIFY(!dostep->state().invisible);
            // Linked both ways: the caption labels the value, the value is labelled by the caption.
            const auto podpisy = dostep->relations(QAccessible::Label);
            QCOMPARE(podpisy.size(), 1);
            QCOMPARE(podpisy[0].first->object(), o.w.Label(v.podpis));
            const auto opisane =
                QAccessible::queryAccessibleInterface(o.w.Label(v.podpis))->relations(QAccessible::Labelled);
            QCOMPARE(opisane.size(), 1);
            QCOMPARE(opisane[0].first->object(), l);
        }
    };
    // Hidden before the first confirmation: a screen reader skips them.
    for (const Wartosc& v : wartosci)
        QVERIFY(QAccessible::queryAccessibleInterface(o.w.Label(v.etykieta))->state().invisible);

    o.Dane("4", "2", "2");
    o.Potwierdz();
    Sprawdz({"36", "0" + separator + "16666666666666", "2", "2"});
    o.Dane("3", "2", "3");
    o.Potwierdz();
    Sprawdz({"1", "0", "3", "3"});
    o.w.LabeledEdit(4)->setText(QStringLiteral("100"));
    o.Generuj();
    QCOMPARE(o.Pole(5), QStringLiteral("3"));
    Sprawdz({"1", "0", "3", "3"});
    QCOMPARE(o.Bledy(), 0);
}

void TestTForm1::jednaCzcionka() {
    // The message boxes use the main window's font, not the platform's own for message boxes.
    Okno o;
    const QFont czcionka = o.w.Label(1)->font();
    QCOMPARE(czcionka, QApplication::font());
#ifndef Q_OS_WIN
    QCOMPARE(czcionka.pointSize(), 9);
#endif
    bool sprawdzone = false;
    GdyOknoModalne([&](QMessageBox& okno) {
        auto* tekst = okno.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(tekst != nullptr);
        QCOMPARE(tekst->font(), czcionka);
        QCOMPARE(okno.button(QMessageBox::Ok)->font(), czcionka);
        sprawdzone = true;
        okno.button(QMessageBox::Ok)->click();
    });
    zmowy::PokazBladAplikacji(&o.w, OczekiwanyTytul(), TekstBledu("Invalid argument"));
    QVERIFY(sprawdzone);
}

namespace {

/// The child of anulowanieKonczyProces: one failing confirmation, the real box, Cancel pressed.
int AnulujBlad() {
    TForm1 w;
    w.show();
    w.LabeledEdit(1)->setText(QStringLiteral("x"));
    GdyOknoModalne([](QMessageBox& okno) {
        std::printf("okno bledu: %s\n", okno.windowTitle().toUtf8().constData());
        std::fflush(stdout);
        okno.button(QMessageBox::Cancel)->click();
    });
    w.Button1()->click();
    std::printf("po oknie\n");
    return 3;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication aplikacja(argc, argv);
    zmowy::testy::PrzygotujAplikacje();
    if (argc > 1 && QByteArray(argv[1]) == "--anuluj-blad")
        return AnulujBlad();
    TestTForm1 test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_tform1.moc"