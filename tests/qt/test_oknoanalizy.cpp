// The analysis window's wiring: its captions, opening a file by dialog and by drop, a run with the same
// answer as the behaviour over an in-memory view, the pair table's numeric sorting and marks, a stopped
// run, saving through QSaveFile, and the main window's menu entry.

#include "behaviour/formularz_analizy.hpp"
#include "behaviour/teksty_analizy.hpp"
#include "forms/oknoanalizy.hpp"
#include "forms/oknocen.hpp"
#include "forms/oknorynkow.hpp"
#include "forms/widokfirm.hpp"
#include "forms/tform1.hpp"
#include "forms/widokmapypar.hpp"
#include "numbers/czytelne.hpp"
#include "numbers/liczby.hpp"
#include "ui_OknoAnalizy.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <QTableView>
#include <QTextBrowser>
#include <QTranslator>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <numeric>
#include <random>
#include <string>
#include <vector>

using zmowy::OknoAnalizy;

namespace {

// Converts text from the behaviour layer for comparison with widget texts; fromStdString reads the
// bytes as UTF-8, so Polish letters such as "ż" compare equal to what the window shows.
QString Q(const std::string& t) {
    return QString::fromStdString(t);
}

/// Two large bidders splitting 40 areas between them, and five small ones bidding at random in 6 .. 10
/// areas: a long-form CSV with a few suspicious pairs and small exact tails.
QByteArray Dane() {
    // Fixed seed 1, so every call returns the same bytes; the digest check compares Dane() with
    // the file written from an earlier call and depends on this.
    std::mt19937 g(1);
    // Header row of the long form: one row per bidder and area.
    QByteArray csv = "oferent;obszar\n";
    for (int a = 0; a < 40; ++a)
        csv += (a < 20 ? "Duży 1;Obszar " : "Duży 2;Obszar ") + QByteArray::number(a) + "\n";
    // Firm f draws 6 + f distinct areas: firm 0 bids in 6 and firm 4 in 10, giving 7 bidders in
    // all with the two large ones.
    for (int f = 0; f < 5; ++f) {
        // A fresh list 0 .. 39 for each firm, so one firm's draw does not shape the next firm's
        // pool.
        std::vector<int> obszary(40);
        std::iota(obszary.begin(), obszary.end(), 0);
        for (int j = 0; j < 6 + f; ++j) {
            // A partial Fisher–Yates step: position j swaps with a random position in j .. 39, so
            // the first j + 1 entries stay distinct. For example, at j = 0 the offset is g() % 40,
            // and at j = 5 it is g() % 35.
            std::swap(obszary[static_cast<std::size_t>(j)],
                      obszary[static_cast<std::size_t>(j) + g() % (40 - j)]);
            csv += "Firma " + QByteArray::number(f) + ";Obszar " +
                   QByteArray::number(obszary[static_cast<std::size_t>(j)]) + "\n";
        }
    }
    // About 40 + 6 + 7 + 8 + 9 + 10 = 80 data rows after the header.
    return csv;
}

/// The window with its messages recorded and its file dialogs answered from `odpowiedz`.
struct Okno {
    // The window under test; every check goes through it or its generated form.
    OknoAnalizy w;
    // Texts of every message the window would have shown in a box; tests count them to tell a
    // refusal from a silent success.
    QStringList komunikaty;
    // What the stubbed file chooser returns; an empty string acts as a cancelled dialog.
    QString odpowiedz;
    // Holds the data files, the saved outputs and the settings file. It is removed with the Okno,
    // so no test leaves files behind.
    QTemporaryDir katalog;

    // Swaps the message box and the file dialog for lambdas, so no test ever blocks on a modal
    // window.
    Okno() {
        // Only the third argument, the message text, is kept; the parent and caption are ignored.
        w.UstawOknoKomunikatu([this](QWidget*, const QString&, const QString& t) { komunikaty << t; });
        w.UstawWyborPliku([this](QWidget*, const QString&, const QString&, bool, const QString& p) {
            // Records the path the window suggested (the fifth argument), so tests can check the
            // proposed name and folder.
            proponowana = p;
            return odpowiedz;
        });
        // The folders and recent files in a file of the test's own, not the user's.
        w.UstawUstawienia(std::make_unique<QSettings>(katalog.filePath(QStringLiteral("ustawienia.ini")),
                                                      QSettings::IniFormat));
    }
    // Last suggested path from the file chooser; empty until the window asks for a file.
    QString proponowana;
    // Writes the bytes to a file in the temporary folder and returns its full path. The path
    // serves both for OtworzPlik and as the answer to the stubbed dialog.
    QString Plik(const QString& nazwa, const QByteArray& tresc) {
        const QString sciezka = katalog.filePath(nazwa);
        QFile f(sciezka);
        f.open(QIODevice::WriteOnly);
        f.write(tresc);
        return sciezka;
    }
    // Reads a whole file back as UTF-8, so saved JSON can be compared with Formularz().Json().
    QString Czytaj(const QString& sciezka) {
        QFile f(sciezka);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    // The generated form of the window, giving tests its widgets by name.
    Ui::OknoAnalizy& ui() { return w.Ui_(); }
};

} // namespace

// Qt Test runs each private slot as a test. initTestCase runs first although it is declared
// second, and `_data` slots feed the rows of their namesake test.
class TestOknoAnalizy : public QObject {
    Q_OBJECT

private slots:
    void the_views_menu_opens_the_file_in_the_other_windows() {
        // Covers the views menu before and after a tender file is read.
        Okno o;
        // Nothing read yet: the firms view says so.
        o.w.findChild<QAction*>(QStringLiteral("AkcjaFirmy"))->trigger();
        QCOMPARE(o.komunikaty.size(), 1);
        // A wide tender file with the columns tender, bidder, amount, winner and region.
        QByteArray csv = "przetarg;oferent;kwota;zwycięzca;region\n";
        // 8 tenders with 4 bids each. The bidder is F((t + f) % 6), so the names run F0 .. F5. The
        // amount is 1000 + 37f + t; for t = 2 and f = 3 it is 1113. Only f = 0 wins, and tenders 0
        // .. 3 are in Północ.
        for (int t = 0; t < 8; ++t)
            for (int f = 0; f < 4; ++f)
                csv += "T" + QByteArray::number(t) + ";F" + QByteArray::number((t + f) % 6) + ";" +
                       QByteArray::number(1000 + 37 * f + t) + ";" + (f == 0 ? "1" : "0") + ";" +
                       (t < 4 ? "Północ" : "Południe") + "\n";
        QVERIFY(o.w.OtworzPlik(o.Plik(QStringLiteral("przetargi.csv"), csv)));
        // The price window is made a child of the analysis window, which is why findChild reaches
        // it.
        o.w.findChild<QAction*>(QStringLiteral("AkcjaEkrany"))->trigger();
        auto* ceny = o.w.findChild<zmowy::OknoCen*>();
        QVERIFY(ceny);
        // One row per tender: 8.
        QCOMPARE(ceny->Formularz().Wiersze().size(), std::size_t{8});
        o.w.findChild<QAction*>(QStringLiteral("AkcjaRynki"))->trigger();
        auto* rynki = o.w.findChild<zmowy::OknoRynkow*>();
        QVERIFY(rynki);
        QVERIFY(rynki->Formularz().MaDane());
        // With data read, the firms action adds no message; the count stays at the first one.
        o.w.findChild<QAction*>(QStringLiteral("AkcjaFirmy"))->trigger();
        QCOMPARE(o.komunikaty.size(), 1);
        QVERIFY(o.w.findChild<zmowy::WidokFirm*>());
    }

    // Comma as the decimal separator for every number text that the window and the behaviour
    // print, so both sides format numbers alike.
    void initTestCase() { zmowy::UstawSeparatorDziesietny(","); }

    void podpisyIStanPoczatkowy() {
        // Checks the captions, the initial state and the refusal to run without a file.
        Okno o;
        namespace p = zmowy::podpisy_analizy;
        QCOMPARE(o.w.windowTitle(), QString::fromUtf8(zmowy::kTytulOknaAnalizy));
        QCOMPARE(o.ui().PrzyciskOtworz->text(), QString::fromUtf8(p::kOtworz));
        QCOMPARE(o.ui().PrzyciskUruchom->text(), QString::fromUtf8(p::kUruchom));
        // Four choices of form and three of key, as the form builds them.
        QCOMPARE(o.ui().PolePostaci->count(), 4);
        QCOMPARE(o.ui().PoleKlucza->count(), 3);
        QVERIFY(o.ui().PoleProb->text().isEmpty()); // the default: the sequential rule up to 100000
        QCOMPARE(o.ui().PoleProb->placeholderText(), QString::fromUtf8(p::kDomyslnie));
        QCOMPARE(o.ui().NapisPlik->text(), QString::fromUtf8(p::kBrakPliku));
        // No result yet, so neither save is offered.
        QVERIFY(!o.ui().PrzyciskZapiszJson->isEnabled());
        QVERIFY(!o.ui().PrzyciskZapiszCsv->isEnabled());
        QVERIFY(o.w.acceptDrops());
        // Analizuj with no file says what to do.
        QTest::mouseClick(o.ui().PrzyciskUruchom, Qt::LeftButton);
        QCOMPARE(o.komunikaty.size(), 1);
    }

    void otwarcieIWynikJakWZachowaniu() {
        Okno o;
        // The chooser will answer with this path, so clicking Otworz takes the dialog path, not
        // OtworzPlik.
        o.odpowiedz = o.Plik(QStringLiteral("dane.csv"), Dane());
        QTest::mouseClick(o.ui().PrzyciskOtworz, Qt::LeftButton);
        // No message means the file was read.
        QVERIFY(o.komunikaty.isEmpty());
        // The digest of the file's bytes, checked against Qt's own SHA-256.
        QCOMPARE(
            o.ui().NapisPlik->text(),
            QStringLiteral("Plik: dane.csv\nSHA-256: ") +
                QString::fromLatin1(QCryptographicHash::hash(Dane(), QCryptographicHash::Sha256).toHex()));
        // Seven bidders: the two large ones and the five firms.
        QVERIFY(o.ui().NapisWczytane->text().contains(QStringLiteral("oferenci: 7")));
        QCOMPARE(o.ui().TabelaOferentow->rowCount(), 7);
        // Row 0 is "Duży 1" with its 20 areas.
        QCOMPARE(o.ui().TabelaOferentow->item(0, 0)->text(), QStringLiteral("Duży 1"));
        QCOMPARE(o.ui().TabelaOferentow->item(0, 1)->text(), QStringLiteral("20"));
        // The areas box is filled with 40, the distinct areas in Dane, since the large bidders
        // cover 0 .. 39.
        QCOMPARE(o.ui().PoleObszarow->text(), QStringLiteral("40"));

        // A fixed trial count and seed, so the in-memory run below draws the same numbers.
        o.ui().PoleProb->setText(QStringLiteral("3000"));
        o.ui().PoleZiarna->setText(QStringLiteral("5"));
        QTest::mouseClick(o.ui().PrzyciskUruchom, Qt::LeftButton);
        QVERIFY(o.komunikaty.isEmpty());
        QVERIFY(o.ui().PrzyciskZapiszJson->isEnabled());
        // 21 pairs = 7 · 6 / 2, one per unordered pair of bidders.
        QCOMPARE(o.w.Pary().rowCount(), 21);

        // The behaviour over an in-memory view, given the same file and boxes, shows the same.
        zmowy::WidokAnalizyPamieci widok;
        // The behaviour over an in-memory view, opened on the very file the dialog gave.
        zmowy::FormularzAnalizy f(widok);
        QVERIFY(f.Otworz(o.odpowiedz.toStdString()));
        widok.UstawTekst(zmowy::PoleAnalizy::Proby, "3000");
        widok.UstawTekst(zmowy::PoleAnalizy::Ziarno, "5");
        QVERIFY(f.Uruchom());
        // The same words; the window joins "C-score" with a no-break hyphen so that it never wraps there.
        const auto Z = [](const QLabel* l) { return l->text().replace(QChar(0x2011), QLatin1Char('-')); };
        // The window's own label really carries the no-break hyphen, so the replacement in Z is
        // not a no-op.
        QVERIFY(o.ui().NapisTestStalego->text().contains(QStringLiteral("C\u2011score")));
        QCOMPARE(Z(o.ui().NapisTestKolizji), Q(widok.Napis(zmowy::NapisAnalizy::TestKolizji)));
        QCOMPARE(Z(o.ui().NapisTestObszarow), Q(widok.Napis(zmowy::NapisAnalizy::TestObszarow)));
        QCOMPARE(Z(o.ui().NapisTestStalego), Q(widok.Napis(zmowy::NapisAnalizy::TestStalego)));
        QCOMPARE(Z(o.ui().NapisPary), Q(widok.Napis(zmowy::NapisAnalizy::Pary)));
        // Equal JSON means equal results, not just equal labels.
        QCOMPARE(o.w.Formularz().Json(), f.Json());
        // With the default model choice, the column for the fixed-margins lower q is shown.
        QVERIFY(!o.ui().TabelaPar->isColumnHidden(static_cast<int>(zmowy::KolumnaPary::QDolnyStaly)));

        // The choice of null models and the chain's boxes go the same way through both views.
        o.ui().PoleModelu->setCurrentIndex(static_cast<int>(zmowy::ModeleZerowe::Niezalezni));
        QTest::mouseClick(o.ui().PrzyciskUruchom, Qt::LeftButton);
        QVERIFY(o.ui().TabelaPar->isColumnHidden(static_cast<int>(zmowy::KolumnaPary::QDolnyStaly)));
        QCOMPARE(o.ui().NapisTestStalego->text(),
                 QString::fromUtf8("Modelu o stałych brzegach nie wybrano."));
        o.ui().PoleModelu->setCurrentIndex(static_cast<int>(zmowy::ModeleZerowe::Staly));
        // The warm-up is a valid number but the thinning is not, so the run must be refused.
        o.ui().PoleRozgrzewki->setText(QStringLiteral("100"));
        o.ui().PolePrzerzedzenia->setText(QStringLiteral("abc"));
        QTest::mouseClick(o.ui().PrzyciskUruchom, Qt::LeftButton);
        QCOMPARE(o.komunikaty.size(), 1); // refused, the last result kept
        o.ui().PolePrzerzedzenia->setText(QStringLiteral("25"));
        QTest::mouseClick(o.ui().PrzyciskUruchom, Qt::LeftButton);
        // The in-memory view gets the same model and chain boxes, so the two JSON texts must agree
        // again.
        widok.UstawModele(zmowy::ModeleZerowe::Staly);
        widok.UstawTekst(zmowy::PoleAnalizy::Rozgrzewka, "100");
        widok.UstawTekst(zmowy::PoleAnalizy::Przerzedzenie, "25");
        QVERIFY(f.Uruchom());
        QCOMPARE(o.w.Formularz().Json(), f.Json());
        QCOMPARE(o.ui().NapisTestKolizji->text(), Q(widok.Napis(zmowy::NapisAnalizy::TestKolizji)));
        // Both models with the chain boxes cleared, so the chain takes its defaults for the table
        // checks below.
        o.ui().PoleModelu->setCurrentIndex(static_cast<int>(zmowy::ModeleZerowe::Oba));
        o.ui().PoleRozgrzewki->clear();
        o.ui().PolePrzerzedzenia->clear();
        QTest::mouseClick(o.ui().PrzyciskUruchom, Qt::LeftButton);

        // The top row is the two large bidders, marked; the marks are the suspicious pairs exactly.
        for (int r = 0; r < o.w.Pary().rowCount(); ++r) {
            const auto& p = o.w.Pary().ParaWiersza(r);
            const QVariant tlo = o.w.Pary().data(o.w.Pary().index(r, 0), Qt::BackgroundRole);
            QCOMPARE(tlo.isValid(), zmowy::PodejrzanaWWyniku(*o.w.Formularz().Wynik(), p));
        }
        // Row 0 is suspicious and its second bidder is "Duży 2", i.e. the pair of the two large
        // bidders.
        QVERIFY(zmowy::Podejrzana(o.w.Pary().ParaWiersza(0)));
        QCOMPARE(o.w.Pary().data(o.w.Pary().index(0, 1)).toString(), QStringLiteral("Duży 2"));
    }

    void sortowaniePoLiczbie_data() {
        // Four numeric columns in two orders: 8 rows, named like "<column number> rosnąco".
        QTest::addColumn<int>("kolumna");
        QTest::addColumn<int>("kolejnosc");
        for (const auto k : {zmowy::KolumnaPary::Wspolne, zmowy::KolumnaPary::PDolny,
                             zmowy::KolumnaPary::QDolny, zmowy::KolumnaPary::PDolnyStaly})
            for (const auto kol : {Qt::AscendingOrder, Qt::DescendingOrder})
                QTest::newRow((std::to_string(static_cast<int>(k)) +
                               (kol == Qt::AscendingOrder ? " rosnąco" : " malejąco"))
                                  .c_str())
                    << static_cast<int>(k) << static_cast<int>(kol);
    }
    // Sorts the view by one column and checks the numeric order and that each row's text still
    // belongs to its own pair.
    void sortowaniePoLiczbie() {
        QFETCH(int, kolumna);
        QFETCH(int, kolejnosc);
        Okno o;
        QVERIFY(o.w.OtworzPlik(o.Plik(QStringLiteral("dane.csv"), Dane())));
        o.ui().PoleProb->setText(QStringLiteral("100"));
        o.ui().PoleZiarna->setText(QStringLiteral("1"));
        // Uruchom directly, without the button; it returns once the run is over.
        o.w.Uruchom();
        // Sorting through the view reorders the window's pair model m, which the loop then reads.
        o.ui().TabelaPar->sortByColumn(kolumna, static_cast<Qt::SortOrder>(kolejnosc));
        auto& m = o.w.Pary();
        QCOMPARE(m.rowCount(), 21);
        // By number, not by text ("10" before "9" as text).
        bool roznica = false;
        for (int r = 1; r < m.rowCount(); ++r) {
            // Qt::UserRole carries the raw number behind each cell; the display text is the
            // formatted one.
            const double a = m.data(m.index(r - 1, kolumna), Qt::UserRole).toDouble();
            const double b = m.data(m.index(r, kolumna), Qt::UserRole).toDouble();
            if (kolejnosc == Qt::AscendingOrder)
                QVERIFY(a <= b);
            else
                QVERIFY(a >= b);
            // At least one step must differ; a column of equal values would pass the order check
            // without showing anything.
            roznica = roznica || a != b;
            // After sorting, a row's display text is still TekstKomorkiPary of the pair now at
            // that row, so the row-to-pair mapping follows the sort.
            QCOMPARE(m.data(m.index(r, kolumna)).toString(),
                     Q(zmowy::TekstKomorkiPary(*o.w.Formularz().Tabela(), *o.w.Formularz().Wynik(),
                                               m.ParaWiersza(r), static_cast<zmowy::KolumnaPary>(kolumna))));
        }
        QVERIFY(roznica);
    }

    void upuszczeniePliku() {
        // Covers opening a file by drag and drop, and refusing a drop that has no file.
        Okno o;
        // Three bidders, with A and C sharing area x.
        const QString sciezka = o.Plik(QStringLiteral("upuszczony.csv"), "A;x\nB;y\nC;x\n");
        QMimeData dane;
        dane.setUrls({QUrl::fromLocalFile(sciezka)});
        // A drag carrying a local file URL must be accepted on entry.
        QDragEnterEvent wejscie(QPoint(5, 5), Qt::CopyAction, &dane, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&o.w, &wejscie);
        QVERIFY(wejscie.isAccepted());
        // The drop itself opens the file, as the label and the table show.
        QDropEvent upuszczenie(QPointF(5, 5), Qt::CopyAction, &dane, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&o.w, &upuszczenie);
        QVERIFY(o.ui().NapisPlik->text().startsWith(QStringLiteral("Plik: upuszczony.csv\nSHA-256: ")));
        // One row per bidder: 3.
        QCOMPARE(o.ui().TabelaOferentow->rowCount(), 3);

        // Text without a file is refused.
        QMimeData tekst;
        tekst.setText(QStringLiteral("nie plik"));
        QDragEnterEvent zly(QPoint(5, 5), Qt::CopyAction, &tekst, Qt::LeftButton, Qt::NoModifier);
        // A QEvent starts out accepted, so the flag is cleared first; only then does the check
        // measure the window's own choice.
        zly.setAccepted(false);
        QApplication::sendEvent(&o.w, &zly);
        QVERIFY(!zly.isAccepted());
    }

    void plikNieczytelny() {
        // Covers a failed open after a good one.
        Okno o;
        QVERIFY(o.w.OtworzPlik(o.Plik(QStringLiteral("dobry.csv"), "A;x\nB;y\n")));
        // A missing file returns false and gives one message naming it.
        QVERIFY(!o.w.OtworzPlik(o.katalog.filePath(QStringLiteral("nie_ma.csv"))));
        QCOMPARE(o.komunikaty.size(), 1);
        QVERIFY(o.komunikaty[0].contains(QStringLiteral("nie_ma.csv")));
        // The failed open leaves the label on the previous file.
        QVERIFY(
            o.ui().NapisPlik->text().startsWith(QStringLiteral("Plik: dobry.csv\n"))); // the last file stays
    }

    void przerwanieZachowujeOknoZywe() {
        // Covers stopping a run from its progress dialog and the state afterwards.
        Okno o;
        // Shown, so the progress dialog is real and the event loop delivers to it.
        o.w.show();
        QVERIFY(o.w.OtworzPlik(o.Plik(QStringLiteral("maly.csv"), "A;x\nA;y\nB;y\nC;z\n")));
        // 2,000,000,000 trials, so the run lasts until the timer stops it.
        o.ui().PoleProb->setText(QStringLiteral("2000000000"));
        o.ui().PoleZiarna->setText(QStringLiteral("3"));
        // Set if the run button was ever seen disabled at a tick, i.e. locked while the run went
        // on.
        bool zablokowany = false;
        QTimer zegar;
        // The timer's own firing shows that the window takes its events during the run.
        QObject::connect(&zegar, &QTimer::timeout, [&] {
            zablokowany = zablokowany || !o.ui().PrzyciskUruchom->isEnabled();
            // The progress dialog is found by its object name. Its button must read kPrzerwij, and
            // cancelling it stops the run.
            if (auto* dialog = o.w.findChild<QProgressDialog*>(QStringLiteral("PostepAnalizy"))) {
                QCOMPARE(dialog->findChild<QPushButton*>()->text(),
                         QString::fromUtf8(zmowy::podpisy_analizy::kPrzerwij));
                dialog->cancel();
            }
        });
        zegar.start(100);
        // Returns only once the run ends; the ticks that fire meanwhile prove that events are
        // served during the run.
        o.w.Uruchom();
        zegar.stop();
        QVERIFY(zablokowany);
        QVERIFY(o.ui().PrzyciskUruchom->isEnabled());
        QVERIFY(!o.w.AnalizaTrwa());
        // A stopped run still leaves a result marked Przerwana, with a note of how far it got, and
        // it can be saved.
        QVERIFY(o.w.Formularz().Wynik()->Przerwana);
        QVERIFY(o.ui().NapisUwagi->text().contains(QStringLiteral("Losowanie przerwano po ")));
        QVERIFY(o.ui().PrzyciskZapiszJson->isEnabled());

        // The chain of the fixed-margins null stops the same way, on its worker thread.
        o.ui().PoleModelu->setCurrentIndex(static_cast<int>(zmowy::ModeleZerowe::Staly));
        zablokowany = false;
        zegar.start(100);
        o.w.Uruchom();
        zegar.stop();
        QVERIFY(zablokowany);
        QVERIFY(o.w.Formularz().Wynik()->Przerwana);
        QVERIFY(o.w.Formularz().Wynik()->Staly);
        QVERIFY(o.ui().NapisUwagi->text().contains(
            QString::fromUtf8("Łańcuch modelu o stałych brzegach przerwano po ")));

        // And the exact tails, before any trial: 30 bidders of 10 areas of 300, each sharing 4 with the
        // next (116 collisions, seconds of exact work). The dialog says what runs; a stop there ends the run
        // without a message, and the last result stays.
        QByteArray rynek("oferent;obszar\n");
        // Firm i takes areas 6i .. 6i + 9, so neighbours overlap in four areas (F0 has O0 .. O9
        // and F1 has O6 .. O15, sharing O6 .. O9). The highest area is 6 · 29 + 9 = 183, under
        // 300.
        for (int i = 0; i < 30; ++i)
            for (int j = 0; j < 10; ++j)
                rynek += "F" + QByteArray::number(i) + ";O" + QByteArray::number(6 * i + j) + "\n";
        QVERIFY(o.w.OtworzPlik(o.Plik(QStringLiteral("dokladny.csv"), rynek)));
        // 300 areas, more than are seen in the file.
        o.ui().PoleObszarow->setText(QStringLiteral("300"));
        o.ui().PoleModelu->setCurrentIndex(static_cast<int>(zmowy::ModeleZerowe::Niezalezni));
        o.ui().PoleProb->setText(QStringLiteral("1000"));
        // The message count before the run; a stop at this stage must add none.
        const auto komunikaty = o.komunikaty.size();
        QString etykieta;
        // Drops the first lambda, so only the new one answers the timer.
        QObject::disconnect(&zegar, nullptr, nullptr, nullptr);
        QObject::connect(&zegar, &QTimer::timeout, [&] {
            // Only a visible dialog is read; its label is copied before the cancel.
            if (auto* dialog = o.w.findChild<QProgressDialog*>(QStringLiteral("PostepAnalizy"));
                dialog && dialog->isVisible()) {
                etykieta = dialog->labelText();
                dialog->cancel();
            }
        });
        zegar.start(100);
        o.w.Uruchom();
        zegar.stop();
        // The stage, its share, and that the bar follows it (its share of the whole run is not known yet).
        QVERIFY2(etykieta.contains(QString::fromUtf8("\nEtap 1. Obliczenie dokładne.\nTen etap: ")),
                 qPrintable(etykieta));
        QVERIFY2(etykieta.endsWith(QString::fromUtf8(" % (pasek: ten etap).")), qPrintable(etykieta));
        QCOMPARE(o.komunikaty.size(), komunikaty);
        QVERIFY(!o.w.AnalizaTrwa());
        QVERIFY(o.ui().PrzyciskUruchom->isEnabled());
        // After opening dokladny.csv and stopping the exact stage, there is no result.
        QVERIFY(!o.w.Formularz().Wynik());
    }

    void zapisPrzezQSaveFile() {
        // Covers saves through the window, overwriting a file, and refusals with a reason.
        Okno o;
        QVERIFY(o.w.OtworzPlik(o.Plik(QStringLiteral("dane.csv"), "A;x\nA;y\nB;y\nC;z\n")));
        o.ui().PoleProb->setText(QStringLiteral("100"));
        o.w.Uruchom();

        // An existing file with other content, so the check shows it is replaced whole.
        o.odpowiedz = o.Plik(QStringLiteral("wynik.json"), "stara treść");
        QTest::mouseClick(o.ui().PrzyciskZapiszJson, Qt::LeftButton);
        QCOMPARE(o.Czytaj(o.odpowiedz), Q(o.w.Formularz().Json()));
        // A path not yet there, for the CSV.
        o.odpowiedz = o.katalog.filePath(QStringLiteral("pary.csv"));
        QTest::mouseClick(o.ui().PrzyciskZapiszCsv, Qt::LeftButton);
        QFile csv(o.odpowiedz);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // The bytes on disk equal Formularz().Csv() exactly.
        QCOMPARE(csv.readAll(), QByteArray::fromStdString(o.w.Formularz().Csv()));
        QVERIFY(o.komunikaty.isEmpty());

        // Into a folder that does not exist, and onto a folder: a message saying why, nothing else changed.
        o.odpowiedz = o.katalog.filePath(QStringLiteral("nie/ma/wynik.json"));
        QTest::mouseClick(o.ui().PrzyciskZapiszJson, Qt::LeftButton);
        QCOMPARE(o.komunikaty.size(), 1);
        QVERIFY(o.komunikaty[0].startsWith(QStringLiteral("Nie zapisano pliku „wynik.json”: ")));
        QVERIFY(!QFile::exists(o.odpowiedz));
        // A folder named folder.csv: saving onto it fails with a second message, and the folder
        // stays a folder.
        QDir(o.katalog.path()).mkdir(QStringLiteral("folder.csv"));
        o.odpowiedz = o.katalog.filePath(QStringLiteral("folder.csv"));
        QTest::mouseClick(o.ui().PrzyciskZapiszCsv, Qt::LeftButton);
        QCOMPARE(o.komunikaty.size(), 2);
        QVERIFY(QFileInfo(o.odpowiedz).isDir());
        // A cancelled dialog saves nothing and says nothing.
        o.odpowiedz.clear();
        QTest::mouseClick(o.ui().PrzyciskZapiszJson, Qt::LeftButton);
        QCOMPARE(o.komunikaty.size(), 2);
    }

    void mapaParIRaport() {
        // Covers the pair map, its cell texts and hit-testing, and the PDF report.
        Okno o;
        QVERIFY(o.w.OtworzPlik(o.Plik(QStringLiteral("dane.csv"), Dane())));
        // Before a run, the report cannot be saved and the map has no image.
        QVERIFY(!o.ui().PrzyciskZapiszRaport->isEnabled());
        QVERIFY(o.ui().MapaPar->Obraz().isNull());
        o.ui().PoleProb->setText(QStringLiteral("500"));
        o.ui().PoleZiarna->setText(QStringLiteral("2"));
        o.w.Uruchom();
        QVERIFY(o.ui().PrzyciskZapiszRaport->isEnabled());
        // Tab 1 holds the map.
        QCOMPARE(o.ui().ZakladkiWynikow->tabText(1),
                 QString::fromUtf8(zmowy::podpisy_analizy::kZakladkaMapy));

        // The map: one pixel per pair, and each cell's tooltip the pair of the map's order.
        const auto& w = *o.w.Formularz().Wynik();
        const auto& t = *o.w.Formularz().Tabela();
        // One pixel per bidder pair: 7 × 7 for 7 bidders.
        QCOMPARE(o.ui().MapaPar->Obraz().size(), QSize(7, 7));
        // Diagonal cells have no pair and no text.
        QVERIFY(o.ui().MapaPar->TekstKomorki(3, 3).isEmpty());
        for (std::size_t r = 0; r < 7; ++r)
            for (std::size_t c = 0; c < 7; ++c) {
                if (r == c)
                    continue;
                const QString tekst = o.ui().MapaPar->TekstKomorki(r, c);
                // Kolejnosc maps a map position to a bidder index. The pairs are kept with a < b,
                // hence min and max before the lookup.
                const auto i = std::min(w.Mapa->Kolejnosc[r], w.Mapa->Kolejnosc[c]);
                const auto j = std::max(w.Mapa->Kolejnosc[r], w.Mapa->Kolejnosc[c]);
                QVERIFY(tekst.startsWith(Q(t.Oferenci[i] + " – " + t.Oferenci[j] + "\n")));
                const auto para = std::find_if(w.Pary.begin(), w.Pary.end(),
                                               [&](const zmowy::Para& p) { return p.a == i && p.b == j; });
                // The tooltip also gives the pair's shared-area count, taken from the result's own
                // pair.
                QVERIFY(tekst.contains(QStringLiteral("wspólne obszary: %1,").arg(para->Wspolne)));
            }
        // The two large bidders split the areas between them: they share none.
        o.ui().ZakladkiWynikow->setCurrentIndex(1);
        // Hit-testing needs real geometry, so the window is sized, shown and waited for.
        o.w.resize(1000, 760);
        o.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&o.w));
        // r and c start at 9, outside 0 .. 6, so the check proves that Komorka wrote them.
        std::size_t r = 9, c = 9;
        const QWidget* mapa = o.ui().MapaPar;
        // A point inside the map's picture hits a cell; the corner point (1, 1) hits none.
        QVERIFY(o.ui().MapaPar->Komorka(QPoint(mapa->width() / 2, (mapa->height() - 46) / 2 + 60), r, c));
        QVERIFY(r < 7 && c < 7);
        QVERIFY(!o.ui().MapaPar->Komorka(QPoint(1, 1), r, c));

        // The report through the dialog's path; a folder that does not exist is refused with the reason.
        o.odpowiedz = o.katalog.filePath(QStringLiteral("raport.pdf"));
        QTest::mouseClick(o.ui().PrzyciskZapiszRaport, Qt::LeftButton);
        QVERIFY(o.komunikaty.isEmpty());
        QFile pdf(o.odpowiedz);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.readAll().startsWith("%PDF-"));
        // Missing folders: one message naming r.pdf.
        o.odpowiedz = o.katalog.filePath(QStringLiteral("nie/ma/r.pdf"));
        QTest::mouseClick(o.ui().PrzyciskZapiszRaport, Qt::LeftButton);
        QCOMPARE(o.komunikaty.size(), 1);
        QVERIFY(o.komunikaty[0].startsWith(QStringLiteral("Nie zapisano pliku „r.pdf”: ")));
    }

    void dostepnosc() {
        // Covers names and roles for a screen reader, tab order, and the map's keyboard cursor.
        Okno o;
        QVERIFY(o.w.OtworzPlik(o.Plik(QStringLiteral("dane.csv"), Dane())));
        o.ui().PoleProb->setText(QStringLiteral("300"));
        o.ui().PoleZiarna->setText(QStringLiteral("4"));
        o.w.Uruchom();
        o.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&o.w));

        // The window is a window to a screen reader, named by its title.
        QAccessibleInterface* okno = QAccessible::queryAccessibleInterface(&o.w);
        QVERIFY(okno);
        // The window reports the Window role and its title as its name.
        QCOMPARE(okno->role(), QAccessible::Window);
        QCOMPARE(okno->text(QAccessible::Name), QString::fromUtf8(zmowy::kTytulOknaAnalizy));
        // Every input named after its caption (not its value), with a role of its kind.
        namespace p = zmowy::podpisy_analizy;
        // Each input paired with its caption constant; the expected name is the caption without
        // its last character.
        const struct {
            QWidget* pole;
            const char* podpis;
        } pola[] = {{o.ui().PolePostaci, p::kPostac},
                    {o.ui().PoleKlucza, p::kKlucz},
                    {o.ui().PoleCyfrCpv, p::kCyfryCpv},
                    {o.ui().PoleObszarow, p::kObszary},
                    {o.ui().PoleProb, p::kProby},
                    {o.ui().PoleZiarna, p::kZiarno},
                    {o.ui().PoleModelu, p::kModele},
                    {o.ui().PoleRozgrzewki, p::kRozgrzewka},
                    {o.ui().PolePrzerzedzenia, p::kPrzerzedzenie},
                    {o.ui().PoleFiltru, p::kFiltr}};
        for (const auto& [pole, podpis] : pola) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(pole);
            QVERIFY(a);
            QString oczekiwana = QString::fromUtf8(podpis);
            oczekiwana.chop(1); // the colon
            QCOMPARE(a->text(QAccessible::Name), oczekiwana);
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(o.ui().PoleModelu)->role(), QAccessible::ComboBox);
        // The combo's name is not its current value, so it is named after its caption.
        QVERIFY(QAccessible::queryAccessibleInterface(o.ui().PoleModelu)->text(QAccessible::Name) !=
                o.ui().PoleModelu->currentText());
        // Both tables report the Table role and a non-empty name.
        for (QWidget* tabela :
             {static_cast<QWidget*>(o.ui().TabelaOferentow), static_cast<QWidget*>(o.ui().TabelaPar)}) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(tabela);
            QCOMPARE(a->role(), QAccessible::Table);
            QVERIFY(!a->text(QAccessible::Name).isEmpty());
        }
        // The verdict is read as shown, its first line the collisions' test.
        QAccessibleInterface* werdykt = QAccessible::queryAccessibleInterface(o.ui().PanelWerdyktu);
        // The verdict panel's accessible name is exactly its shown text.
        QCOMPARE(werdykt->text(QAccessible::Name), o.ui().PanelWerdyktu->text());
        QVERIFY(
            o.ui().PanelWerdyktu->text().contains(QStringLiteral("Liczba kolizji (niezależni oferenci)")));
        // A pair's row is named by its bidders, so a reader hears whose numbers follow.
        QAccessibleTableInterface* pary =
            QAccessible::queryAccessibleInterface(o.ui().TabelaPar)->tableInterface();
        QVERIFY(pary);
        // Row 0's description holds the en dash between the two bidders.
        QVERIFY(pary->rowDescription(0).contains(QStringLiteral(" – ")));

        // Tab reaches the file, the settings, the verdict and texts, the results and the saves, in that
        // order.
        QList<QWidget*> kolejnosc;
        QWidget* w = o.ui().PrzyciskOtworz;
        for (int i = 0; i < 5000 && !kolejnosc.contains(w); ++i, w = w->nextInFocusChain())
            if (w->focusPolicy() & Qt::TabFocus)
                kolejnosc << w;
        // Each target must sit after the previous one. A target not in the chain gives -1 and
        // fails, since -1 is never above the last index.
        qsizetype poprzedni = -1;
        for (QWidget* cel :
             {static_cast<QWidget*>(o.ui().PrzyciskOtworz), static_cast<QWidget*>(o.ui().PoleObszarow),
              static_cast<QWidget*>(o.ui().PrzyciskUruchom), static_cast<QWidget*>(o.ui().PanelWerdyktu),
              static_cast<QWidget*>(o.ui().NapisOdczytu), static_cast<QWidget*>(o.ui().NapisTestKolizji),
              static_cast<QWidget*>(o.ui().TabelaPar), static_cast<QWidget*>(o.ui().MapaPar),
              static_cast<QWidget*>(o.ui().PrzyciskZapiszRaport)}) {
            const auto i = kolejnosc.indexOf(cel);
            QStringList nazwy;
            for (QWidget* k : kolejnosc)
                nazwy << k->objectName();
            // On failure, the message lists the chain by object names.
            QVERIFY2(i > poprzedni,
                     qPrintable(cel->objectName() + QLatin1Char(' ') + nazwy.join(QLatin1Char(','))));
            poprzedni = i;
        }

        // The map's cells from the keyboard: the cursor's pair under the map and as the map's description.
        o.ui().ZakladkiWynikow->setCurrentIndex(1);
        o.ui().MapaPar->setFocus();
        // The cursor starts at (1, 0), as (column, row): the first cell off the diagonal.
        QCOMPARE(o.ui().MapaPar->Kursor(), QPoint(1, 0));
        // Two Downs move from row 0 to row 2, and End moves to the last column 6, giving (6, 2).
        QTest::keyClick(o.ui().MapaPar, Qt::Key_Down);
        QTest::keyClick(o.ui().MapaPar, Qt::Key_Down);
        QTest::keyClick(o.ui().MapaPar, Qt::Key_End);
        QCOMPARE(o.ui().MapaPar->Kursor(), QPoint(6, 2));
        // TekstKomorki takes the row first, so (2, 6) here is the cursor at (6, 2).
        const QString komorka = o.ui().MapaPar->TekstKomorki(2, 6);
        QVERIFY(!komorka.isEmpty());
        QCOMPARE(o.ui().NapisKomorki->text(), komorka);
        QCOMPARE(QAccessible::queryAccessibleInterface(o.ui().MapaPar)->text(QAccessible::Description),
                 komorka);
        // Home goes to column 0 and two Rights to column 2, landing on the diagonal (2, 2), so the
        // label falls back to kKomorkaMapy.
        QTest::keyClick(o.ui().MapaPar, Qt::Key_Home);
        QTest::keyClick(o.ui().MapaPar, Qt::Key_Right);
        QTest::keyClick(o.ui().MapaPar, Qt::Key_Right);
        QCOMPARE(o.ui().MapaPar->Kursor(), QPoint(2, 2)); // the diagonal: no pair
        QCOMPARE(o.ui().NapisKomorki->text(), QString::fromUtf8(p::kKomorkaMapy));
    }

    void tabelaParKopiowanieFiltrIOpisy() {
        // Covers column tooltips, row headers, copying, and the bidder filter.
        Okno o;
        QVERIFY(o.w.OtworzPlik(o.Plik(QStringLiteral("dane.csv"), Dane())));
        o.ui().PoleProb->setText(QStringLiteral("200"));
        o.ui().PoleZiarna->setText(QStringLiteral("5"));
        o.w.Uruchom();
        const auto& wynik = *o.w.Formularz().Wynik();
        const auto& tabela = *o.w.Formularz().Tabela();
        QAbstractItemModel* model = o.ui().TabelaPar->model();
        QCOMPARE(model->rowCount(), 21);
        // Each column header's tooltip is its entry in kOpisyKolumnPar.
        for (int c = 0; c < model->columnCount(); ++c)
            QCOMPARE(model->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString(),
                     Q(zmowy::kOpisyKolumnPar[static_cast<std::size_t>(c)]));
        // The row header names the pair; a rounded cell keeps every digit in its tooltip.
        const auto& p0 = wynik.Pary[0];
        // The row header reads "1. A – B" for the first pair of the result.
        QCOMPARE(model->headerData(0, Qt::Vertical).toString(),
                 QStringLiteral("1. ") + Q(tabela.Oferenci[p0.a]) + QStringLiteral(" – ") +
                     Q(tabela.Oferenci[p0.b]));
        // The cell shows the readable, rounded p. Only when that differs from the full FloatToStr
        // text does the tooltip have to hold the full one.
        const QModelIndex p = model->index(0, static_cast<int>(zmowy::KolumnaPary::PDolny));
        QCOMPARE(model->data(p).toString(), Q(zmowy::TekstCzytelnyP(p0.PDolny)));
        if (model->data(p).toString() != Q(zmowy::FloatToStr(p0.PDolny)))
            QCOMPARE(model->data(p, Qt::ToolTipRole).toString(), Q(zmowy::FloatToStr(p0.PDolny)));

        // Ctrl+C copies the selected rows with the header as tab-separated text, every digit kept.
        o.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&o.w));
        // Rows 0 and 2 are selected, row 1 is not, so the copy shows it keeps only the selection.
        o.ui().TabelaPar->selectRow(0);
        o.ui().TabelaPar->selectionModel()->select(model->index(2, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        o.ui().TabelaPar->setFocus();
        // The clipboard is cleared first, so its text can only come from this copy.
        QApplication::clipboard()->clear();
        QTest::keyClick(o.ui().TabelaPar, Qt::Key_C, Qt::ControlModifier);
        const QString schowek = QApplication::clipboard()->text();
        QCOMPARE(schowek, o.w.TekstZaznaczonychPar());
        const QStringList linie = schowek.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The header plus the two selected rows: 3 lines.
        QCOMPARE(linie.size(), 3);
        QVERIFY(linie[0].startsWith(QStringLiteral("Oferent A\tOferent B\tk A")));
        // The seventh tab-separated field of the first copied row is row 0's full PDolny, not the
        // rounded one.
        QCOMPARE(linie[1].split(QLatin1Char('\t'))[6], Q(zmowy::FloatToStr(p0.PDolny)));

        // The filter keeps the pairs of one bidder, in the sorted order; back to all.
        const int duzy1 = static_cast<int>(
            std::find(tabela.Oferenci.begin(), tabela.Oferenci.end(), "Duży 1") - tabela.Oferenci.begin());
        o.ui().PoleFiltru->setCurrentIndex(o.ui().PoleFiltru->findData(duzy1));
        // Six pairs: "Duży 1" with each of the other six bidders.
        QCOMPARE(model->rowCount(), 6);
        for (int r = 0; r < model->rowCount(); ++r)
            QVERIFY(model->headerData(r, Qt::Vertical).toString().contains(QStringLiteral("Duży 1")));
        // Sorting keeps the filter: still 6 rows.
        o.ui().TabelaPar->sortByColumn(static_cast<int>(zmowy::KolumnaPary::Wspolne), Qt::DescendingOrder);
        QCOMPARE(model->rowCount(), 6);
        // Item 0 is "all", restoring the 21 pairs.
        o.ui().PoleFiltru->setCurrentIndex(0);
        QCOMPARE(model->rowCount(), 21);
    }

    void nieaktualnyWynikIPliki() {
        // Covers the stale-result mark, suggested names, exports, and the recent-files list.
        Okno o;
        const QString dane = o.Plik(QStringLiteral("dane.csv"), Dane());
        QVERIFY(o.w.OtworzPlik(dane));
        // An opened file goes first on the recent list, by its absolute path.
        QCOMPARE(o.w.OstatniePliki().value(0), QFileInfo(dane).absoluteFilePath());
        o.ui().PoleProb->setText(QStringLiteral("200"));
        o.ui().PoleZiarna->setText(QStringLiteral("6"));
        o.w.Uruchom();
        QVERIFY(o.w.Akcja("AkcjaZapiszRaport")->isEnabled());
        QVERIFY(o.ui().NapisNieaktualny->isHidden());

        // A name is suggested in the data's folder; a missing extension is added; the save is confirmed.
        o.odpowiedz = o.katalog.filePath(QStringLiteral("wynik"));
        o.w.Akcja("AkcjaZapiszJson")->trigger();
        // The suggestion is the data file's base name plus "_wynik.json", in the data file's
        // folder.
        QCOMPARE(QFileInfo(o.proponowana).fileName(), QStringLiteral("dane_wynik.json"));
        QCOMPARE(QFileInfo(o.proponowana).absolutePath(), QFileInfo(dane).absolutePath());
        QCOMPARE(o.Czytaj(o.odpowiedz + QStringLiteral(".json")), Q(o.w.Formularz().Json()));
        // The status bar confirms the save by the file name.
        QVERIFY(o.ui().PasekStanu->currentMessage().contains(QStringLiteral("wynik.json")));
        // The map as PNG and SVG.
        o.odpowiedz = o.katalog.filePath(QStringLiteral("mapa"));
        // The same rule for the map: "_mapa.png", with ".png" added.
        o.w.EksportujPng();
        QCOMPARE(QFileInfo(o.proponowana).fileName(), QStringLiteral("dane_mapa.png"));
        QImage png(o.odpowiedz + QStringLiteral(".png"));
        // The PNG is at least 7 · 18 = 126 pixels wide.
        QVERIFY(png.width() >= 7 * 18);
        o.w.EksportujSvg();
        QVERIFY(o.Czytaj(o.odpowiedz + QStringLiteral(".svg")).contains(QStringLiteral("<svg")));
        QVERIFY(o.komunikaty.isEmpty());

        // A changed box marks the result and refuses its saves; set back, it is whole again.
        o.ui().PoleProb->setText(QStringLiteral("201"));
        QVERIFY(!o.ui().NapisNieaktualny->isHidden());
        QVERIFY(o.ui().NapisNieaktualny->text().contains(QStringLiteral("liczba prób N")));
        QVERIFY(!o.ui().PrzyciskZapiszRaport->isEnabled());
        QVERIFY(!o.w.Akcja("AkcjaZapiszRaport")->isEnabled());
        o.odpowiedz = o.katalog.filePath(QStringLiteral("stary.json"));
        // A direct ZapiszJson is refused with PowodOdmowyZapisu as the message, and no file is
        // written.
        o.w.ZapiszJson();
        QCOMPARE(o.komunikaty.size(), 1);
        QCOMPARE(o.komunikaty[0], Q(o.w.Formularz().PowodOdmowyZapisu()));
        QVERIFY(!QFile::exists(o.odpowiedz));
        // Back to 200 the result matches its boxes again, and the mark and saves return.
        o.ui().PoleProb->setText(QStringLiteral("200"));
        QVERIFY(o.ui().NapisNieaktualny->isHidden());
        QVERIFY(o.ui().PrzyciskZapiszRaport->isEnabled());
        // A changed null model, and a refused A, mark it too.
        o.ui().PoleModelu->setCurrentIndex(2);
        QVERIFY(o.ui().NapisNieaktualny->text().contains(QStringLiteral("model zerowy")));
        o.ui().PoleModelu->setCurrentIndex(0);
        // One area is refused at run time: a second message, the mark stays, and the JSON save
        // stays off.
        o.ui().PoleObszarow->setText(QStringLiteral("1"));
        o.w.Uruchom();
        QCOMPARE(o.komunikaty.size(), 2);
        QVERIFY(!o.ui().NapisNieaktualny->isHidden());
        QVERIFY(!o.ui().PrzyciskZapiszJson->isEnabled());

        // The save folder is remembered for the next suggestion.
        Okno drugie;
        // A second window over the same settings file lists dane.csv first, so the list is kept in
        // the file, not in the window.
        drugie.w.UstawUstawienia(std::make_unique<QSettings>(
            o.katalog.filePath(QStringLiteral("ustawienia.ini")), QSettings::IniFormat));
        QCOMPARE(drugie.w.OstatniePliki().value(0), QFileInfo(dane).absoluteFilePath());
    }

    void menuPomocIOProgramie() {
        // Covers the shortcuts, the about text, and the help window.
        Okno o;
        // The standard Open and Save keys match Ctrl+O and Ctrl+S; help is on F1.
        QVERIFY(o.w.Akcja("AkcjaOtworz")->shortcut() == QKeySequence(QKeySequence::Open));
        QVERIFY(o.w.Akcja("AkcjaZapiszRaport")->shortcut() == QKeySequence(QKeySequence::Save));
        QCOMPARE(o.w.Akcja("AkcjaPomoc")->shortcut(), QKeySequence(Qt::Key_F1));
        QCOMPARE(o.w.Akcja("AkcjaOtworz")->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
        QCOMPARE(o.w.Akcja("AkcjaZapiszRaport")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        // The about text goes through the message stub, so its parts can be checked.
        o.w.Akcja("AkcjaOProgramie")->trigger();
        QCOMPARE(o.komunikaty.size(), 1);
        for (const char* co :
             {"Partia N prób", "Rozkłady dokładne", "Analiza danych przetargowych", "zmowy-cli"})
            QVERIFY2(o.komunikaty[0].contains(QString::fromUtf8(co)), co);
        QString pomoc;
        // Set before the trigger, it fires from the event loop while the help window is open. It
        // copies the window's text and closes it, letting the trigger return.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QStringLiteral("OknoPomocy")) {
                    pomoc = w->findChild<QTextBrowser*>()->toPlainText();
                    w->close();
                }
        });
        o.w.Akcja("AkcjaPomoc")->trigger();
        QVERIFY(pomoc.contains(QStringLiteral("Okno główne")));
        QVERIFY(pomoc.contains(QStringLiteral("Mapa par")));
    }

    void dialogiQtPoPolsku() {
        // Debian's Qt translations are there, and the window's own file dialog speaks Polish while the
        // rest of the program keeps Qt's texts as they were.
        QTranslator t;
        // Looks for qt_<Polish locale> in Qt's translations folder; the test needs it to be there.
        QVERIFY(t.load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qt"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        // No stubs here, so Otworz shows a real QFileDialog.
        OknoAnalizy w;
        QStringList przyciski;
        // After 200 ms, collects the button texts of any open file dialog and rejects it, so
        // Otworz returns.
        QTimer::singleShot(200, [&] {
            for (QWidget* okno : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(okno)) {
                    for (const QPushButton* b : d->findChildren<QPushButton*>())
                        przyciski << b->text();
                    d->reject();
                }
        });
        w.Otworz();
        // The window's own dialog shows the Polish "Anuluj".
        QVERIFY2(przyciski.contains(QStringLiteral("Anuluj")), qPrintable(przyciski.join(QLatin1Char(','))));
        // The application-wide translation of "Cancel" is unchanged, so the Polish texts stay
        // within this dialog.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    }

    void wpisMenuGlownegoOkna() { TForm1Okno(); }

private:
    static void TForm1Okno() {
        zmowy::TForm1 w;
        // No analysis window exists until the menu asks for one.
        QVERIFY(w.OknoAnalizy_() == nullptr);
        // The menu item creates the window, shows it, and titles it like the window itself.
        w.MenuItem3()->trigger();
        QVERIFY(w.OknoAnalizy_() != nullptr);
        QVERIFY(w.OknoAnalizy_()->isVisible());
        QCOMPARE(w.OknoAnalizy_()->windowTitle(), QString::fromUtf8(zmowy::kTytulOknaAnalizy));
        OknoAnalizy* pierwsze = w.OknoAnalizy_();
        // A second trigger brings back the same window, not a new one.
        w.MenuItem3()->trigger();
        QCOMPARE(w.OknoAnalizy_(), pierwsze); // the same window, with its file and result
    }
};

// QTEST_MAIN makes the application object and runs every slot. The moc include is needed because
// this Q_OBJECT class lives in the .cpp file.
QTEST_MAIN(TestOknoAnalizy)
#include "test_oknoanalizy.moc"
