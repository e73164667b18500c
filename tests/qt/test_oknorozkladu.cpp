// The distribution window driven through its widgets, opened from the main window as the user opens it.

#include "behaviour/formularz_rozkladu.hpp"
#include "behaviour/teksty_rozkladu.hpp"
#include "forms/oknorozkladu.hpp"
#include "model/arytmetyka.hpp"
#include "model/rozklad.hpp"
#include "tests/qt/okno_testowe.hpp"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QElapsedTimer>
#include <QGraphicsLineItem>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

using zmowy::testy::OczekiwanyTytul;
using zmowy::testy::Okno;
using zmowy::testy::Q;

namespace {

/// Opens the distribution window through the menu bar, as the user does, and waits for its whole
/// distributions (computed on a thread of their own) to come in.
void OtworzRozklad(Okno& o) {
    const QRect wpis = o.w.MainMenu1()->actionGeometry(o.w.MenuItem2());
    QVERIFY(wpis.isValid());
    QVERIFY(wpis.right() < o.w.MainMenu1()->actionGeometry(o.w.MenuItem1()).left());
    QTest::mouseClick(o.w.MainMenu1(), Qt::LeftButton, {}, wpis.center());
    zmowy::OknoRozkladu* okno = o.w.OknoRozkladu_();
    if (okno && okno->isVisible())
        QTRY_VERIFY_WITH_TIMEOUT(!okno->Formularz_().Liczone(), 120000);
}

QString TekstEtykiety(const zmowy::OknoRozkladu& okno, const char* nazwa) {
    auto* l = okno.findChild<QLabel*>(QString::fromLatin1(nazwa));
    return l ? l->text() : QStringLiteral("<brak %1>").arg(QString::fromLatin1(nazwa));
}

void WpiszObserwacje(zmowy::OknoRozkladu& okno, const QString& t, const QString& c) {
    okno.PoleKolizji()->setText(t);
    okno.PoleObszarow()->setText(c);
    QTest::mouseClick(okno.PrzyciskOblicz(), Qt::LeftButton);
}

/// The values a chart draws, exact first, then the batch's: bar sets or line and point series, with the
/// value each one gives the count i (index i - first drawn count); and the observations marked on it, each
/// as its name in the legend and the count it stands at.
struct Serie {
    bool slupki = false;
    std::int64_t od = 0;
    std::vector<std::vector<double>> wartosci;
    std::vector<std::pair<QString, double>> obserwacje;
};

Serie SerieWykresu(QChartView* widok) {
    Serie s;
    const QList<QAbstractSeries*> serie = widok->chart()->series();
    for (QAbstractSeries* seria : serie) {
        if (seria->objectName() == QStringLiteral("Obserwacja")) {
            auto* linia = qobject_cast<QLineSeries*>(seria);
            if (!linia)
                return {};
            // No point: beyond every count drawn, named in the legend only.
            if (linia->count() == 0) {
                s.obserwacje.emplace_back(seria->name(), -1.0);
                continue;
            }
            if (linia->count() != 2 || linia->at(0).x() != linia->at(1).x())
                return {};
            s.obserwacje.emplace_back(seria->name(), linia->at(0).x());
            continue;
        }
        if (auto* slupki = qobject_cast<QBarSeries*>(seria)) {
            s.slupki = true;
            auto* os = qobject_cast<QBarCategoryAxis*>(widok->chart()->axes(Qt::Horizontal).front());
            s.od = os->categories().front().toLongLong();
            for (QBarSet* zestaw : slupki->barSets()) {
                std::vector<double> w;
                for (int i = 0; i < zestaw->count(); ++i)
                    w.push_back(zestaw->at(i));
                if (static_cast<qsizetype>(w.size()) != os->categories().size())
                    return {};
                s.wartosci.push_back(w);
            }
            continue;
        }
        auto* punkty_serii = qobject_cast<QXYSeries*>(seria);
        if (!punkty_serii || s.slupki)
            return {};
        std::vector<double> w;
        const QList<QPointF> punkty = punkty_serii->points();
        s.od = static_cast<std::int64_t>(punkty.front().x());
        for (qsizetype i = 0; i < punkty.size(); ++i) {
            if (punkty[i].x() != static_cast<double>(s.od + i))
                return {};
            w.push_back(punkty[i].y());
        }
        s.wartosci.push_back(w);
    }
    // On the bars' category axis an observation stands at its category's index.
    if (s.slupki)
        for (auto& [nazwa, x] : s.obserwacje)
            x += static_cast<double>(s.od);
    return s;
}

/// The chart draws `dokladny` and, if given, tally / N, over a range that holds the bulk of `dokladny`.
void SprawdzWykres(QChartView* widok, const std::vector<long double>& dokladny,
                   const std::vector<std::int32_t>* tally, std::int64_t N, bool slupki) {
    const Serie s = SerieWykresu(widok);
    QCOMPARE(s.slupki, slupki);
    QCOMPARE(static_cast<int>(s.wartosci.size()), tally ? 2 : 1);
    if (tally)
        QCOMPARE(s.wartosci[1].size(), s.wartosci[0].size());
    double narysowane = 0.0;
    for (std::size_t j = 0; j < s.wartosci[0].size(); ++j) {
        const auto i = static_cast<std::size_t>(s.od) + j;
        QVERIFY(i < dokladny.size());
        QCOMPARE(s.wartosci[0][j], static_cast<double>(dokladny[i]));
        narysowane += s.wartosci[0][j];
        if (tally)
            QCOMPARE(s.wartosci[1][j], static_cast<double>((*tally)[i]) / static_cast<double>(N));
    }
    QVERIFY2(narysowane > 1.0 - 1e-6, qPrintable(QString::number(narysowane, 'g', 17)));
}

QString QL(long double x) {
    return Q(zmowy::FloatToStr(x));
}

} // namespace

class TestOknoRozkladu : public QObject {
    Q_OBJECT

private slots:
    void init() { zmowy::UstawSeparatorDziesietny("."); }

    void rozkladMomenty();
    void rozkladOgon_data();
    void rozkladOgon();
    void rozkladOdrzuconeObserwacje_data();
    void rozkladOdrzuconeObserwacje();
    void rozkladOdmowa_data();
    void rozkladOdmowa();
    void rozkladPozaLimitem();
    void rozkladICzestosciPartii();
    void duzyRozklad();
    void rozkladyLiczoneWTle();
    void dlugiTestPrzerwany();
    void szacunekPozaBudzetem();
    void dostepnoscICzcionka();
    void jedenRozkladPozaLimitem();
    void obserwacjeNaWykresach();
    void wykresyZKlawiatury();
    void nadazaZaDanymiOknaGlownego();
};

void TestOknoRozkladu::rozkladMomenty() {
    Okno o;
    o.Dane("4", "2", "2");
    o.Potwierdz();
    OtworzRozklad(o);
    zmowy::OknoRozkladu* okno = o.w.OknoRozkladu_();
    QVERIFY(okno != nullptr);
    QVERIFY(okno->isVisible());
    QVERIFY(okno->isWindow());
    QCOMPARE(okno->windowTitle(), QStringLiteral("Rozkład dokładny"));
    QVERIFY(o.komunikaty.empty());
    QVERIFY(o.bledy.empty());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QCOMPARE(okno->Formularz_().Rynek_().LiczbaObszarow(), 4);
    QCOMPARE(okno->Formularz_().Rynek_().LiczbaFirm(), 2);
    QCOMPARE(okno->Formularz_().Rynek_().OfertNaFirme(), 2);

    // E = C(2,2) 2^2 / 4 = 1 for both; Var[collisions] = 4 * 4 / (16 * 3) = 1/3.
    QCOMPARE(TekstEtykiety(*okno, "SredniaKolizji"), QStringLiteral("1"));
    QCOMPARE(TekstEtykiety(*okno, "SredniaObszarow"), QStringLiteral("1"));
    QCOMPARE(TekstEtykiety(*okno, "WariancjaKolizji"),
             QL(zmowy::DokladnaWariancjaKolizji(zmowy::Rynek(4, 2, 2))));
    QVERIFY(TekstEtykiety(*okno, "WariancjaKolizji").startsWith(QStringLiteral("0.333333333333")));
    QCOMPARE(TekstEtykiety(*okno, "WariancjaObszarow"), QL(zmowy::DokladnaWariancjaObszarow(4, 2, 2)));
    QCOMPARE(TekstEtykiety(*okno, "SredniaKolizji"),
             QL(zmowy::DokladnaSredniaKolizji(zmowy::Rynek(4, 2, 2))));
    QCOMPARE(TekstEtykiety(*okno, "SredniaObszarow"), QL(zmowy::DokladnaSredniaObszarow(4, 2, 2)));

    // The number texts follow the user's separator.
    zmowy::UstawSeparatorDziesietny(",");
    OtworzRozklad(o);
    QCOMPARE(o.w.OknoRozkladu_(), okno); // one window, brought up to date
    QVERIFY(TekstEtykiety(*okno, "WariancjaKolizji").startsWith(QStringLiteral("0,333333333333")));
}

void TestOknoRozkladu::rozkladOgon_data() {
    QTest::addColumn<QString>("t");
    QTest::addColumn<QString>("c");
    QTest::addColumn<double>("pKolizji");  // exact for A = 4, F = 2, k = 2
    QTest::addColumn<double>("pObszarow"); // (competitive areas = collisions there)
    QTest::newRow("0 0") << "0"
                         << "0" << 1.0 / 6.0 << 1.0 / 6.0;
    QTest::newRow("1 0") << "1"
                         << "0" << 5.0 / 6.0 << 1.0 / 6.0;
    QTest::newRow("2 1") << "2"
                         << "1" << 1.0 << 5.0 / 6.0;
    QTest::newRow("beyond the largest") << "1000"
                                        << "$10" << 1.0 << 1.0;
}

void TestOknoRozkladu::rozkladOgon() {
    QFETCH(QString, t);
    QFETCH(QString, c);
    QFETCH(double, pKolizji);
    QFETCH(double, pObszarow);
    Okno o;
    o.Dane("4", "2", "2");
    o.Potwierdz();
    OtworzRozklad(o);
    zmowy::OknoRozkladu* okno = o.w.OknoRozkladu_();
    QVERIFY(okno != nullptr);
    QCOMPARE(TekstEtykiety(*okno, "POgonaKolizji"), QStringLiteral("—"));

    WpiszObserwacje(*okno, t, c);
    QVERIFY(o.komunikaty.empty());
    const auto tv = static_cast<std::int64_t>(zmowy::StrToInt(t.toStdString()));
    const auto cv = static_cast<std::int64_t>(zmowy::StrToInt(c.toStdString()));
    const zmowy::WynikTestuPodzialu rdzen = zmowy::TestPodzialuRynku(zmowy::Rynek(4, 2, 2), tv, cv);
    QVERIFY(std::abs(static_cast<double>(rdzen.PKolizji) - pKolizji) < 1e-15);
    QVERIFY(std::abs(static_cast<double>(rdzen.PObszarow) - pObszarow) < 1e-15);
    QCOMPARE(TekstEtykiety(*okno, "POgonaKolizji"), QL(rdzen.PKolizji));
    QCOMPARE(TekstEtykiety(*okno, "POgonaObszarow"), QL(rdzen.PObszarow));
    const QString zdanie = TekstEtykiety(*okno, "TekstTestu");
    QCOMPARE(zdanie, Q(zmowy::TekstTestuPodzialu(tv, cv, rdzen.PKolizji, rdzen.PObszarow)));
    QVERIFY(zdanie.contains(QStringLiteral("(≤ %1)").arg(tv)));
    QVERIFY(zdanie.contains(QL(rdzen.PKolizji)));

    // Return in a box computes as well.
    okno->PoleKolizji()->setText(QStringLiteral("0"));
    okno->PoleObszarow()->setText(QStringLiteral("0"));
    QTest::keyClick(okno->PoleObszarow(), Qt::Key_Return);
    QCOMPARE(TekstEtykiety(*okno, "POgonaKolizji"),
             QL(zmowy::TestPodzialuRynku(zmowy::Rynek(4, 2, 2), 0, 0).PKolizji));
}

void TestOknoRozkladu::rozkladOdrzuconeObserwacje_data() {
    QTest::addColumn<QString>("t");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("komunikat");
    QTest::newRow("t not a number") << "x"
                                    << "0"
                                    << "\"x\" is an invalid integer";
    QTest::newRow("c empty") << "1"
                             << ""
                             << "\"\" is an invalid integer";
    QTest::newRow("t negative") << "-1"
                                << "0"
                                << "Liczba kolizji musi być liczbą od 0 do 2147483647; podano -1.";
    QTest::newRow("c negative")
        << "0"
        << "-3"
        << "Liczba obszarów konkurencyjnych musi być liczbą od 0 do 2147483647; podano -3.";
    QTest::newRow("t beyond 32 bits") << "2147483648"
                                      << "0"
                                      << "\"2147483648\" is an invalid integer";
}

void TestOknoRozkladu::rozkladOdrzuconeObserwacje() {
    QFETCH(QString, t);
    QFETCH(QString, c);
    QFETCH(QString, komunikat);
    Okno o;
    o.Dane("4", "2", "2");
    o.Potwierdz();
    OtworzRozklad(o);
    zmowy::OknoRozkladu* okno = o.w.OknoRozkladu_();
    QVERIFY(okno != nullptr);
    WpiszObserwacje(*okno, QStringLiteral("0"), QStringLiteral("0"));
    QVERIFY(TekstEtykiety(*okno, "POgonaKolizji") != QStringLiteral("—"));

    // A refused text: the message, and no result left standing from the last good input.
    WpiszObserwacje(*okno, t, c);
    zmowy::testy::JedenKomunikat(o.komunikaty, QStringLiteral("Rozkład dokładny"), komunikat);
    QCOMPARE(TekstEtykiety(*okno, "POgonaKolizji"), QStringLiteral("—"));
    QCOMPARE(TekstEtykiety(*okno, "POgonaObszarow"), QStringLiteral("—"));
    QVERIFY(!TekstEtykiety(*okno, "TekstTestu").contains(QStringLiteral("prawdopodobieństwem")));
    QVERIFY(o.bledy.empty());
}

void TestOknoRozkladu::rozkladOdmowa_data() {
    QTest::addColumn<QStringList>("dane"); // A, F, k typed and confirmed, or empty
    QTest::addColumn<QString>("komunikat");
    QTest::newRow("nothing confirmed")
        << QStringList{} << "Liczba obszarów działania A musi wynosić co najmniej 1; podano 0.";
    QTest::newRow("k > A, stored by a failed confirmation")
        << QStringList{"2", "1", "3"}
        << "Liczba ofert składanych przez oferenta k musi należeć do przedziału od 0 do A = 2; podano 3.";
}

void TestOknoRozkladu::rozkladOdmowa() {
    // Data no exact computation takes: a message, and no window.
    QFETCH(QStringList, dane);
    QFETCH(QString, komunikat);
    Okno o;
    if (!dane.isEmpty()) {
        o.Dane(dane[0], dane[1], dane[2]);
        o.Potwierdz();
        o.bledy.clear(); // the confirmation of k > A fails on its own
    }
    OtworzRozklad(o);
    zmowy::testy::JedenKomunikat(o.komunikaty, OczekiwanyTytul(), komunikat);
    QVERIFY(o.bledy.empty());
    QCOMPARE(o.zakonczenia, 0);
    QVERIFY(o.w.OknoRozkladu_() == nullptr || !o.w.OknoRozkladu_()->isVisible());
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TestOknoRozkladu::rozkladPozaLimitem() {
    // Far beyond the whole distributions' budget: the window opens, says so in place of the charts, and
    // still answers the test from its pruned programme.
    Okno o;
    o.Dane("100000", "100", "50");
    o.Potwierdz();
    o.bledy.clear(); // the number of elementary events overflows a double; the stored data stay
    OtworzRozklad(o);
    zmowy::OknoRozkladu* okno = o.w.OknoRozkladu_();
    QVERIFY(okno != nullptr);
    QVERIFY(okno->isVisible());
    QVERIFY(o.komunikaty.empty());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    const QString odmowa = zmowy::testy::Blad([] { zmowy::LiczRozklad(zmowy::Rynek(100000, 100, 50)); });
    QVERIFY(odmowa.startsWith(QStringLiteral("Dokładnego rozkładu")));
    QVERIFY(!okno->WykresyWidoczne());
    QVERIFY(okno->OdmowaRozkladu()->isVisible());
    QCOMPARE(okno->OdmowaRozkladu()->text(), odmowa);
    QCOMPARE(TekstEtykiety(*okno, "SredniaKolizji"),
             QL(zmowy::DokladnaSredniaKolizji(zmowy::Rynek(100000, 100, 50))));
    QCOMPARE(TekstEtykiety(*okno, "OpisPartii"), QString());

    WpiszObserwacje(*okno, QStringLiteral("0"), QStringLiteral("0"));
    QVERIFY(o.komunikaty.empty());
    const zmowy::WynikTestuPodzialu rdzen = zmowy::TestPodzialuRynku(zmowy::Rynek(100000, 100, 50), 0, 0);
    QVERIFY(rdzen.PKolizji > 0.0L);
    QCOMPARE(TekstEtykiety(*okno, "POgonaKolizji"), QL(rdzen.PKolizji));
    QCOMPARE(TekstEtykiety(*okno, "POgonaObszarow"), QL(rdzen.PObszarow));

    // Data within the budget again: the charts come back.
    o.Dane("4", "2", "2");
    o.Potwierdz();
    OtworzRozklad(o);
    QVERIFY(okno->WykresyWidoczne());
    QVERIFY(!okno->OdmowaRozkladu()->isVisible());
    QCOMPARE(TekstEtykiety(*okno, "POgonaKolizji"), QStringLiteral("—"));
}

void TestOknoRozkladu::dlugiTestPrzerwany() {
    // A test of seconds at this size: the window keeps answering, a progress dialog comes up after half a
    // second, and "Przerwij" stops the work, leaving no result and no message.
    Okno o;
    o.Dane("300", "30", "10");
    o.Potwierdz();
    o.bledy.clear();
    OtworzRozklad(o);
    zmowy::OknoRozkladu* okno = o.w.OknoRozkladu_();
    QVERIFY(okno != nullptr);
    bool widziany = false, zablokowany = false;
    int ostatnia = -1;
    QTimer zegar;
    QObject::connect(&zegar, &QTimer::timeout, okno, [&] {
        auto* dialog =
            okno->findChild<QProgressDialog*>(QString::fromLatin1(zmowy::OknoRozkladu::kNazwaPostepu));
        zablokowany = zablokowany || !okno->PrzyciskOblicz()->isEnabled();
        if (!dialog || !dialog->isVisible() || widziany)
            return;
        widziany = true;
        ostatnia = dialog->value();
        QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
    });
    zegar.start(700);
    QElapsedTimer czas;
    czas.start();
    WpiszObserwacje(*okno, QStringLiteral("126"), QStringLiteral("72"));
    zegar.stop();
    QVERIFY(widziany);
    QVERIFY(zablokowany);
    QVERIFY(ostatnia >= 0 && ostatnia < 1000);
    QVERIFY(o.komunikaty.empty());
    QVERIFY(!okno->TestTrwa());
    QVERIFY(okno->PrzyciskOblicz()->isEnabled());
    QCOMPARE(TekstEtykiety(*okno, "POgonaKolizji"), QStringLiteral("—"));
    QVERIFY(!okno->Formularz_().WynikTestu().has_value());
    // The same test with a small threshold answers at once, without the dialog.
    WpiszObserwacje(*okno, QStringLiteral("20"), QStringLiteral("5"));
    QCOMPARE(TekstEtykiety(*okno, "POgonaKolizji"),
             QL(zmowy::TestPodzialuRynku(zmowy::Rynek(300, 30, 10), 20, 5).PKolizji));
}

void TestOknoRozkladu::szacunekPozaBudzetem() {
    // A collision tail beyond the default budget: the window estimates it on its worker thread, the
    // dialog counts the weighted draws, and "Przerwij" during them leaves no result and no message.
    Okno o;
    o.Dane("1000", "200", "5");
    o.Potwierdz();
    o.bledy.clear();
    OtworzRozklad(o);
    zmowy::OknoRozkladu* okno = o.w.OknoRozkladu_();
    QVERIFY(okno != nullptr);
    QString etykieta;
    QTimer zegar;
    QObject::connect(&zegar, &QTimer::timeout, okno, [&] {
        auto* dialog =
            okno->findChild<QProgressDialog*>(QString::fromLatin1(zmowy::OknoRozkladu::kNazwaPostepu));
        if (!dialog || !dialog->isVisible() || !etykieta.isEmpty() ||
            !dialog->labelText().contains(QStringLiteral("Losowanie ważone: ")))
            return;
        etykieta = dialog->labelText();
        QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
    });
    zegar.start(100);
    WpiszObserwacje(*okno, QStringLiteral("300"), QStringLiteral("5"));
    zegar.stop();
    // The stage named, its count and its share, and what the bar shows.
    QVERIFY2(etykieta.contains(QStringLiteral("\nEtap 2 z 2. Losowanie ważone: ")), qPrintable(etykieta));
    QVERIFY2(etykieta.contains(QStringLiteral(" z 100000.\nTen etap: ")), qPrintable(etykieta));
    QVERIFY2(etykieta.endsWith(QStringLiteral(" % (pasek: ten etap).")), qPrintable(etykieta));
    QVERIFY(o.komunikaty.empty());
    QVERIFY(!okno->TestTrwa());
    QVERIFY(!okno->Formularz_().WynikTestu().has_value());
    QCOMPARE(TekstEtykiety(*okno, "POgonaKolizji"), QStringLiteral("—"));

    // A tail far above the mean costs little to draw: the estimate is shown, marked, beside the exact one.
    o.Dane("1000", "100", "5");
    o.Potwierdz();
    OtworzRozklad(o);
    WpiszObserwacje(*okno, QStringLiteral("200"), QStringLiteral("5"));
    QVERIFY(o.komunikaty.empty());
    QVERIFY(okno->Formularz_().WynikTestu().has_value());
    QVERIFY(!okno->Formularz_().WynikTestu()->Dokladny());
    QVERIFY2(TekstEtykiety(*okno, "POgonaKolizji").startsWith(QStringLiteral("≈ ")),
             qPrintable(TekstEtykiety(*okno, "POgonaKolizji")));
    QCOMPARE(TekstEtykiety(*okno, "POgonaObszarow"),
             QL(zmowy::TestPodzialuRynku(zmowy::Rynek(1000, 100, 5), 0, 5).PObszarow));
    QVERIFY(
        TekstEtykiety(*okno, "TekstTestu").contains(QStringLiteral("Dokładnego rozkładu liczby kolizji")));
}

void TestOknoRozkladu::rozkladICzestosciPartii() {
    Okno o(3);
    o.Dane("4", "2", "2");
    o.Potwierdz();
    OtworzRozklad(o);
    zmowy::OknoRozkladu* okno = o.w.OknoRozkladu_();
    QVERIFY(okno != nullptr);
    const zmowy::RozkladDokladny dokladny = zmowy::LiczRozklad(zmowy::Rynek(4, 2, 2));
    QCOMPARE(okno->Formularz_().Rozklad().Kolizje, dokladny.Kolizje);
    QCOMPARE(okno->Formularz_().ProbyPartii(), 0);
    QVERIFY(TekstEtykiety(*okno, "OpisPartii").contains(QStringLiteral("brak partii prób")));
    SprawdzWykres(okno->WykresKolizji(), dokladny.Kolizje, nullptr, 0, true);
    SprawdzWykres(okno->WykresObszarow(), dokladny.ObszaryKonkurencyjne, nullptr, 0, true);

    // A batch with these data: its frequencies appear beside the exact values of the open window.
    o.Wpisz(4, "1000");
    o.Generuj();
    QCOMPARE(okno->Formularz_().ProbyPartii(), 1000);
    QVERIFY(TekstEtykiety(*okno, "OpisPartii").contains(QStringLiteral("1000 prób")));
    SprawdzWykres(okno->WykresKolizji(), dokladny.Kolizje, &o.M().Kolizje, 1000, true);
    SprawdzWykres(okno->WykresObszarow(), dokladny.ObszaryKonkurencyjne, &o.M().ObszaryKonkurencyjne, 1000,
                  true);

    // Other data confirmed: the last batch is not theirs.
    o.Dane("5", "2", "2");
    o.Potwierdz();
    OtworzRozklad(o);
    QCOMPARE(okno->Formularz_().Rynek_().LiczbaObszarow(), 5);
    QCOMPARE(okno->Formularz_().ProbyPartii(), 0);
    QVERIFY(TekstEtykiety(*okno, "OpisPartii").contains(QStringLiteral("brak partii prób")));
    // Back to the batch's data: its tallies are still the model's.
    o.Dane("4", "2", "2");
    o.Potwierdz();
    OtworzRozklad(o);
    QCOMPARE(okno->Formularz_().ProbyPartii(), 1000);

    // A batch that fails leaves no frequencies behind.
    o.Wpisz(4, "0");
    o.Generuj();
    QCOMPARE(o.Bledy(), 1);
    QCOMPARE(okno->Formularz_().ProbyPartii(), 0);
    SprawdzWykres(okno->WykresKolizji(), dokladny.Kolizje, nullptr, 0, true);
}

void TestOknoRozkladu::duzyRozklad() {
    // 226 collision counts: lines, not hundreds of bar sets.
    Okno o(5);
    o.w.Formularz_().UstawParametry("60", "10", "5");
    o.Wpisz(4, "3000");
    o.Generuj();
    OtworzRozklad(o);
    zmowy::OknoRozkladu* okno = o.w.OknoRozkladu_();
    QVERIFY(okno != nullptr);
    QCOMPARE(okno->Formularz_().Rozklad().Kolizje.size(), std::size_t{226});
    QCOMPARE(okno->Formularz_().ProbyPartii(), 3000);
    SprawdzWykres(okno->WykresKolizji(), okno->Formularz_().Rozklad().Kolizje, &o.M().Kolizje, 3000, false);
    // 26 competitive-area counts, of which the chart keeps those that can show.
    const Serie obszary = SerieWykresu(okno->WykresObszarow());
    QVERIFY(!obszary.wartosci.empty());
    QVERIFY(obszary.wartosci[0].size() < okno->Formularz_().Rozklad().ObszaryKonkurencyjne.size());
    QVERIFY(TekstEtykiety(*okno, "OpisPartii").contains(QStringLiteral("pomijają")));
    QVERIFY(okno->WykresKolizji()->grab().width() > 0);
}

void TestOknoRozkladu::rozkladyLiczoneWTle() {
    // The whole distributions come from a thread of their own: until they are taken in, a note stands in
    // place of the charts and the test answers.
    Okno o;
    o.Dane("20", "5", "3");
    o.Potwierdz();
    OtworzRozklad(o);
    zmowy::OknoRozkladu* okno = o.w.OknoRozkladu_();
    QVERIFY(okno != nullptr);
    QVERIFY(okno->WykresyWidoczne());
    QSignalSpy przyjete(okno, &zmowy::OknoRozkladu::RozkladyPrzyjete);
    okno->LiczRozklady(); // its result can only come through the event loop, which has not turned yet
    QVERIFY(okno->Formularz_().Liczone());
    QVERIFY(!okno->WykresyWidoczne());
    QCOMPARE(okno->OdmowaRozkladu()->text(), Q(okno->Formularz_().ZamiastWykresow()));
    QVERIFY(okno->OdmowaRozkladu()->text().startsWith(QStringLiteral("Trwa liczenie")));
    WpiszObserwacje(*okno, QStringLiteral("3"), QStringLiteral("3"));
    QCOMPARE(TekstEtykiety(*okno, "POgonaKolizji"),
             QL(zmowy::TestPodzialuRynku(zmowy::Rynek(20, 5, 3), 3, 3).PKolizji));
    QTRY_COMPARE_WITH_TIMEOUT(przyjete.count(), 1, 120000);
    QVERIFY(okno->WykresyWidoczne());
    QCOMPARE(okno->Formularz_().Rozklad().Kolizje, zmowy::LiczRozklad(zmowy::Rynek(20, 5, 3)).Kolizje);
    // The test's result stays.
    QVERIFY(TekstEtykiety(*okno, "POgonaKolizji") != QStringLiteral("—"));

    // A window closed while its thread still computes: the thread's result goes nowhere.
    {
        Okno krotkie;
        krotkie.w.Formularz_().UstawParametry("60", "10", "5");
        OtworzRozklad(krotkie);
        QVERIFY(krotkie.w.OknoRozkladu_() != nullptr);
        krotkie.w.OknoRozkladu_()->LiczRozklady();
    }
}

void TestOknoRozkladu::dostepnoscICzcionka() {
    Okno o;
    o.Dane("4", "2", "2");
    o.Potwierdz();
    OtworzRozklad(o);
    zmowy::OknoRozkladu* okno = o.w.OknoRozkladu_();
    QVERIFY(okno != nullptr);
    // Every control a screen reader reaches has a name and a description; the boxes carry their captions.
    zmowy::testy::SprawdzDostepnosc(okno, QStringLiteral("Rozkład dokładny"));
    for (QWidget* w : okno->findChildren<QWidget*>()) {
        // A hidden control (a refusal or a warning not needed now, an empty one) is not reached.
        if (!w->isVisibleTo(okno))
            continue;
        if (qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QPushButton*>(w) ||
            qobject_cast<QChartView*>(w) || qobject_cast<QGroupBox*>(w))
            zmowy::testy::SprawdzDostepnosc(w);
    }
    zmowy::testy::SprawdzDostepnosc(okno->PoleKolizji(), QStringLiteral("Zaobserwowana liczba kolizji t"));
    zmowy::testy::SprawdzDostepnosc(okno->PoleObszarow(),
                                    QStringLiteral("Zaobserwowana liczba obszarów konkurencyjnych c"));
    zmowy::testy::SprawdzDostepnosc(okno->PrzyciskOblicz(), QStringLiteral("Oblicz"));
    // A value label is read as what it shows; what it is comes in its description, and a tail's caption
    // labels it.
    WpiszObserwacje(*okno, QStringLiteral("1"), QStringLiteral("1"));
    QTRY_VERIFY(okno->Formularz_().WynikTestu().has_value());
    for (const char* nazwa :
         {"Parametry", "SredniaKolizji", "WariancjaKolizji", "SredniaObszarow", "WariancjaObszarow",
          "OpisPartii", "POgonaKolizji", "POgonaObszarow", "TekstTestu"}) {
        auto* l = okno->findChild<QLabel*>(QString::fromLatin1(nazwa));
        QVERIFY2(l != nullptr && !l->text().isEmpty(), nazwa);
        zmowy::testy::SprawdzDostepnosc(l, l->text());
    }
    for (const auto& [podpis, wartosc] :
         {std::pair{"PodpisPOgonaKolizji", "POgonaKolizji"}, {"PodpisPOgonaObszarow", "POgonaObszarow"}}) {
        auto* l = okno->findChild<QLabel*>(QString::fromLatin1(wartosc));
        // Labelled by its caption (and, as every control in it, by its group box).
        const auto podpisy = QAccessible::queryAccessibleInterface(l)->relations(QAccessible::Label);
        QVERIFY(std::any_of(podpisy.begin(), podpisy.end(), [&](const auto& r) {
            return r.first->object()->objectName() == QString::fromLatin1(podpis);
        }));
    }
    // The main window's font, not a wider one of its own.
    QCOMPARE(okno->font(), o.w.font());
    QCOMPARE(okno->PoleKolizji()->font(), o.w.LabeledEdit(1)->font());
    QCOMPARE(okno->WykresKolizji()->chart()->titleFont().family(), o.w.font().family());
}

void TestOknoRozkladu::jedenRozkladPozaLimitem() {
    // 50 / 20 / 5: the collisions' states are far beyond the budget, the competitive areas' table is small:
    // that chart shows, and the collisions' refusal stands in place of the other one.
    Okno o;
    o.Dane("50", "20", "5");
    o.Potwierdz();
    OtworzRozklad(o);
    zmowy::OknoRozkladu* okno = o.w.OknoRozkladu_();
    QVERIFY(okno != nullptr);
    using zmowy::KtoryRozklad;
    const QString odmowa = zmowy::testy::Blad([] { zmowy::LiczRozkladKolizji(zmowy::Rynek(50, 20, 5)); });
    QVERIFY(okno->WykresyWidoczne());
    QVERIFY(!okno->WykresKolizji()->isVisible());
    QVERIFY(okno->OdmowaWykresu(KtoryRozklad::Kolizje)->isVisible());
    QCOMPARE(okno->OdmowaWykresu(KtoryRozklad::Kolizje)->text(),
             QStringLiteral("Rozkład liczby kolizji w jednej próbie\n\n") + odmowa);
    QVERIFY(okno->WykresObszarow()->isVisible());
    QVERIFY(!okno->OdmowaWykresu(KtoryRozklad::ObszaryKonkurencyjne)->isVisible());
    const std::vector<long double> obszary =
        zmowy::LiczRozkladObszarowKonkurencyjnych(zmowy::Rynek(50, 20, 5));
    const zmowy::WykresRozkladu z = okno->Formularz_().Wykres(KtoryRozklad::ObszaryKonkurencyjne);
    SprawdzWykres(okno->WykresObszarow(), obszary, nullptr, 0, z.doo - z.od + 1 <= 16);
    zmowy::testy::SprawdzDostepnosc(okno->OdmowaWykresu(KtoryRozklad::Kolizje),
                                    okno->OdmowaWykresu(KtoryRozklad::Kolizje)->text());

    // Both within the budget again: both charts, no refusal.
    o.Dane("4", "2", "2");
    o.Potwierdz();
    QTRY_VERIFY(!okno->Formularz_().Liczone() && okno->Formularz_().Rynek_().LiczbaObszarow() == 4);
    QVERIFY(okno->WykresKolizji()->isVisible());
    QVERIFY(!okno->OdmowaWykresu(KtoryRozklad::Kolizje)->isVisible());
}

void TestOknoRozkladu::wykresyZKlawiatury() {
    // Each chart takes the focus and its cursor walks the counts: it starts at the observation, the keys
    // move it within the counts drawn, and the view's accessible description tells the count under it.
    Okno o(7);
    o.Dane("30", "6", "4");
    o.Potwierdz();
    o.Wpisz(4, "2000");
    o.Generuj();
    OtworzRozklad(o);
    zmowy::OknoRozkladu* okno = o.w.OknoRozkladu_();
    QVERIFY(okno != nullptr);
    WpiszObserwacje(*okno, QStringLiteral("3"), QStringLiteral("6"));
    QTRY_VERIFY(!okno->TestTrwa());
    using zmowy::KtoryRozklad;
    for (const auto& [widok, ktory, obserwacja] :
         {std::tuple{okno->WykresKolizji(), KtoryRozklad::Kolizje, 3},
          {okno->WykresObszarow(), KtoryRozklad::ObszaryKonkurencyjne, 6}}) {
        const zmowy::WykresRozkladu z = okno->Formularz_().Wykres(ktory);
        const auto Opis = [&, ktory = ktory](std::size_t i) {
            return Q(zmowy::TekstPunktuWykresu(ktory, z, i));
        };
        QVERIFY(widok->focusPolicy() & Qt::TabFocus);
        okno->activateWindow();
        widok->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(widok->hasFocus());
        QCOMPARE(widok->accessibleDescription(), Opis(static_cast<std::size_t>(obserwacja)));
        QVERIFY(widok->accessibleDescription().endsWith(QStringLiteral(" = %1").arg(obserwacja)));
        QTest::keyClick(widok, Qt::Key_Right);
        QCOMPARE(widok->accessibleDescription(), Opis(static_cast<std::size_t>(obserwacja) + 1));
        QTest::keyClick(widok, Qt::Key_Home);
        QCOMPARE(widok->accessibleDescription(), Opis(z.od));
        QTest::keyClick(widok, Qt::Key_Left); // stays at the first count drawn
        QCOMPARE(widok->accessibleDescription(), Opis(z.od));
        QTest::keyClick(widok, Qt::Key_End);
        QCOMPARE(widok->accessibleDescription(), Opis(z.doo));
        QTest::keyClick(widok, Qt::Key_Right);
        QCOMPARE(widok->accessibleDescription(), Opis(z.doo));
        // The cursor is drawn over the chart, not added to its series or legend.
        bool linia = false;
        for (QGraphicsItem* element : widok->chart()->childItems())
            linia = linia || (dynamic_cast<QGraphicsLineItem*>(element) && element->isVisible());
        QVERIFY(linia);
    }
    QCOMPARE(
        zmowy::TekstPunktuWykresu(KtoryRozklad::Kolizje, okno->Formularz_().Wykres(KtoryRozklad::Kolizje), 3)
            .rfind("liczba kolizji: 3; prawdopodobieństwo dokładne: ", 0),
        0u);
}

void TestOknoRozkladu::obserwacjeNaWykresach() {
    // The exact values and the batch's frequencies are told apart (colour, mark, legend), and the last
    // test's t and c stand on the charts as named lines, on bars as on lines.
    struct Przypadek {
        const char *A, *F, *k, *t, *c;
    };
    // Bars in both charts; lines for the collisions and bars for the competitive areas.
    for (const Przypadek& p : {Przypadek{"4", "2", "2", "1", "1"}, {"30", "6", "4", "3", "6"}}) {
        bool linie = false;
        Okno o(7);
        o.Dane(p.A, p.F, p.k);
        o.Potwierdz();
        o.Wpisz(4, "2000");
        o.Generuj();
        OtworzRozklad(o);
        zmowy::OknoRozkladu* okno = o.w.OknoRozkladu_();
        QVERIFY(okno != nullptr);
        WpiszObserwacje(*okno, QString::fromLatin1(p.t), QString::fromLatin1(p.c));
        QTRY_VERIFY(!okno->TestTrwa());
        QVERIFY(okno->Formularz_().WynikTestu().has_value());
        using zmowy::KtoryRozklad;
        for (const auto& [widok, ktory, symbol, wartosc] :
             {std::tuple{okno->WykresKolizji(), KtoryRozklad::Kolizje, "t", p.t},
              {okno->WykresObszarow(), KtoryRozklad::ObszaryKonkurencyjne, "c", p.c}}) {
            const Serie s = SerieWykresu(widok);
            const zmowy::WykresRozkladu z = okno->Formularz_().Wykres(ktory);
            const bool slupki = z.doo - z.od + 1 <= 16;
            QCOMPARE(s.slupki, slupki);
            QCOMPARE(static_cast<int>(s.wartosci.size()), 2);
            QCOMPARE(static_cast<int>(s.obserwacje.size()), 1);
            QCOMPARE(
                s.obserwacje[0].first,
                QStringLiteral("zaobserwowane %1 = %2").arg(QLatin1String(symbol), QLatin1String(wartosc)));
            QCOMPARE(s.obserwacje[0].second, QByteArray(wartosc).toDouble());
            // Every series in the legend, each drawn in its own colour.
            QCOMPARE(widok->chart()->legend()->markers().size(), 3);
            QSet<QRgb> kolory;
            for (QLegendMarker* znacznik : widok->chart()->legend()->markers())
                kolory.insert(znacznik->brush().color().rgb() ^ znacznik->pen().color().rgb());
            QCOMPARE(kolory.size(), 3);
            linie = linie || !slupki;
            if (!slupki) {
                const QList<QAbstractSeries*> serie = widok->chart()->series();
                QVERIFY(qobject_cast<QLineSeries*>(serie[0]) != nullptr);
                QVERIFY(qobject_cast<QScatterSeries*>(serie[1]) != nullptr);
            }
        }
        // A count beyond any the distribution takes: named in the legend only. One deep in the tail: the
        // chart reaches it.
        const std::int64_t najwiecej =
            static_cast<std::int64_t>(okno->Formularz_().Rozklad().ObszaryKonkurencyjne.size()) - 1;
        WpiszObserwacje(*okno, QString::number(0), QString::number(najwiecej + 1));
        const Serie poza = SerieWykresu(okno->WykresObszarow());
        QCOMPARE(static_cast<int>(poza.obserwacje.size()), 1);
        QCOMPARE(poza.obserwacje[0].first, QStringLiteral("c = %1 (poza wykresem)").arg(najwiecej + 1));
        QCOMPARE(poza.obserwacje[0].second, -1.0);
        const Serie zero = SerieWykresu(okno->WykresKolizji());
        QCOMPARE(zero.od, 0);
        QCOMPARE(zero.obserwacje[0].second, 0.0);

        // A refused observation clears the test, and its marks with it.
        WpiszObserwacje(*okno, QStringLiteral("x"), QString::fromLatin1(p.c));
        QVERIFY(SerieWykresu(okno->WykresKolizji()).obserwacje.empty());
        QCOMPARE(linie, QByteArray(p.A) == "30");
    }
}

void TestOknoRozkladu::nadazaZaDanymiOknaGlownego() {
    // The open window follows each confirmation; what it cannot follow it marks as not the main window's
    // data, never showing it as theirs.
    Okno o;
    o.Dane("4", "2", "2");
    o.Potwierdz();
    OtworzRozklad(o);
    zmowy::OknoRozkladu* okno = o.w.OknoRozkladu_();
    QVERIFY(okno != nullptr);
    const auto Gotowe = [&](int A) {
        return !okno->Formularz_().Liczone() && okno->Formularz_().Rynek_().LiczbaObszarow() == A;
    };
    o.Dane("5", "2", "2");
    o.Potwierdz();
    QTRY_VERIFY(Gotowe(5));
    QVERIFY(TekstEtykiety(*okno, "Parametry").contains(QStringLiteral("A = 5")));
    QVERIFY(!okno->Nieaktualne()->isVisible());
    QCOMPARE(okno->Formularz_().Rozklad().Kolizje, zmowy::LiczRozkladKolizji(zmowy::Rynek(5, 2, 2)));

    // Refused at F: the new A is stored with the old F and k, which the window does not take.
    o.Dane("6", "x", "2");
    o.Potwierdz();
    QCOMPARE(o.Bledy(), 1);
    QVERIFY(okno->Nieaktualne()->isVisible());
    QVERIFY(okno->Nieaktualne()->text().contains(QStringLiteral("A = 6, F = 2, k = 2")));
    QVERIFY(TekstEtykiety(*okno, "Parametry").contains(QStringLiteral("A = 5")));
    zmowy::testy::SprawdzDostepnosc(okno->Nieaktualne(), okno->Nieaktualne()->text());

    // A confirmation it takes clears the mark.
    o.Dane("6", "2", "2");
    o.Potwierdz();
    QTRY_VERIFY(Gotowe(6));
    QVERIFY(!okno->Nieaktualne()->isVisible());

    // A test still running when other data are confirmed leaves no result (it is stopped at once).
    o.Dane("300", "30", "10");
    o.Potwierdz();
    o.bledy.clear(); // the number of elementary events overflows a double; the stored data stay
    OtworzRozklad(o);
    QTimer::singleShot(300, &o.w, [&] {
        QVERIFY(okno->TestTrwa());
        o.Dane("6", "2", "2");
        o.Potwierdz();
    });
    WpiszObserwacje(*okno, QStringLiteral("126"), QStringLiteral("72"));
    QVERIFY(!okno->TestTrwa());
    QVERIFY(!okno->Formularz_().WynikTestu().has_value());
    QTRY_VERIFY(Gotowe(6));
    QCOMPARE(TekstEtykiety(*okno, "POgonaKolizji"), QStringLiteral("—"));
    QVERIFY(o.komunikaty.empty());

    // Closed, it is marked rather than computed; opened from the menu it takes the data again.
    okno->close();
    o.Dane("7", "2", "2");
    o.Potwierdz();
    QCOMPARE(okno->Formularz_().Rynek_().LiczbaObszarow(), 6);
    QVERIFY(okno->Formularz_().Nieaktualny());
    OtworzRozklad(o);
    QVERIFY(Gotowe(7));
    QVERIFY(!okno->Nieaktualne()->isVisible());
    QCOMPARE(o.Bledy(), 0);
}

int main(int argc, char* argv[]) {
    QApplication aplikacja(argc, argv);
    zmowy::testy::PrzygotujAplikacje();
    TestOknoRozkladu test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_oknorozkladu.moc"
