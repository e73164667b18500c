// The markets window's wiring: a run over a small country with its ranking in the table and on the chart,
// sorting by number, filtering by text, a market's analysis opened in the analysis window, a result
// marked stale after a change, a market's prices and rings opened in the price window and the firms view,
// and the names a screen reader reads.

#include "forms/oknoanalizy.hpp"
#include "forms/oknocen.hpp"
#include "forms/oknorynkow.hpp"
#include "forms/widokfirm.hpp"
#include "ui_OknoRynkow.h"

#include <QAbstractSeries>
#include <QChart>
#include <QScatterSeries>
#include <QSortFilterProxyModel>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <random>

using zmowy::OknoRynkow;

namespace {

/// Four markets of 7-8 bidders, one of them split among its bidders (each bids in its own two tenders
/// only), and one market of two bidders, too small to be tested.
zmowy::TabelaPrzetargow Kraj() {
    // The fixed seed makes the shuffles below repeat from run to run, so the bid counts and row
    // order the tests assert on stay the same.
    std::mt19937 los(3);
    zmowy::BudowaPrzetargow b("kraj.csv");
    // Builds one market: it registers the region and all its tenders first, then gives each bidder
    // its bids in that region.
    const auto rynek = [&](const std::string& nazwa, int oferenci, int przetargi, bool podzial) {
        const auto r = b.Region(nazwa);
        for (int t = 0; t < przetargi; ++t)
            b.Przetarg(nazwa + "-T" + std::to_string(t), 0);
        for (int f = 0; f < oferenci; ++f) {
            const auto id = nazwa + "-F" + std::to_string(f);
            const auto o = b.Oferent(id, id, 0);
            // Starts as every tender index 0 .. przetargi-1; either branch below narrows it to the
            // tenders this bidder bids in.
            std::vector<int> t(static_cast<std::size_t>(przetargi));
            std::iota(t.begin(), t.end(), 0);
            // For the split market, bidder f takes only tenders 2f and 2f+1, so Śląsk's 8 bidders
            // cover its 16 tenders one bidder per tender, giving 16 bids.
            if (podzial)
                t = {2 * f, 2 * f + 1};
            else {
                // Otherwise each bidder takes 5 random distinct tenders; every call below passes
                // at least 5 tenders, so no index repeats.
                std::shuffle(t.begin(), t.end(), los);
                t.resize(5);
            }
            for (const int i : t) {
                zmowy::Oferta of;
                // The tender is named exactly as in the registration loop above, so the bid lands
                // in that tender.
                of.Przetarg = b.Przetarg(nazwa + "-T" + std::to_string(i), 0);
                of.Oferent = o;
                of.Region = r;
                b.Dodaj(of);
            }
        }
    };
    // Bid counts: Mazowsze and Pomorze have 8 × 5 = 40 each, Podlasie 7 × 5 = 35, Śląsk 16, and
    // Lubusz 2 × 5 = 10.
    rynek("Mazowsze", 8, 10, false);
    rynek("Śląsk", 8, 16, true);
    rynek("Pomorze", 8, 10, false);
    rynek("Podlasie", 7, 9, false);
    rynek("Lubusz", 2, 5, false);
    return b.Zakoncz();
}

/// Two markets of bids with amounts and winners: in "Pomorze" four of eight firms bid together in every
/// other tender and win it in turn, in "Mazowsze" eight firms bid independently; the lowest bid wins.
zmowy::TabelaPrzetargow KrajZCenami() {
    // A separate fixed seed keeps the prices and the Mazowsze bidder sets reproducible.
    std::mt19937 los(5);
    std::uniform_real_distribution<double> u(0, 1);
    zmowy::BudowaPrzetargow b("ceny.csv");
    // The bid at position zwyciezca gets Zwyciezca = 1 and the rest get 0; every call here passes
    // 0, so the first listed bid is the winner.
    const auto przetarg = [&](const std::string& region, int t,
                              const std::vector<std::pair<int, double>>& oferty, std::size_t zwyciezca) {
        for (std::size_t i = 0; i < oferty.size(); ++i) {
            zmowy::Oferta of;
            of.Przetarg = b.Przetarg(region + "-T" + std::to_string(t), 0);
            const auto id = region + "-F" + std::to_string(oferty[i].first);
            of.Oferent = b.Oferent(id, id, 0);
            of.Region = b.Region(region);
            of.Kwota = oferty[i].second;
            of.Zwyciezca = i == zwyciezca ? 1 : 0;
            b.Dodaj(of);
        }
    };
    for (int t = 0; t < 20; ++t) {
        // The base price falls in [1000, 2000).
        const double cena = 1000 * (1 + u(los));
        // Even tenders go to firms 0-4, with firms 1-3 within 1-3 % of firm 0 and firm 4 20 %
        // above. Odd tenders go to firms 5-7, and firm 5 bids the base price. Pomorze therefore
        // has a tender at all 20 values of t.
        if (t % 2 == 0)
            przetarg("Pomorze", t,
                     {{0, cena}, {1, cena * 1.02}, {2, cena * 1.03}, {3, cena * 1.01}, {4, cena * 1.2}}, 0);
        else
            przetarg("Pomorze", t, {{5, cena}, {6, cena * 1.1}, {7, cena * 1.2}}, 0);
        // Each of the 8 firms joins a tender with probability 0.4 and bids in [1000, 1400).
        std::vector<std::pair<int, double>> oferty;
        for (int f = 0; f < 8; ++f)
            if (u(los) < 0.4)
                oferty.emplace_back(f, 1000 * (1 + 0.4 * u(los)));
        // A Mazowsze tender is added only when at least two firms bid; otherwise it is left out.
        if (oferty.size() >= 2)
            przetarg("Mazowsze", t, oferty, 0);
    }
    return b.Zakoncz();
}

// Reads a cell's display text through any model, including the proxy, so the row order follows the
// view's sort and filter.
QString Tekst(const QAbstractItemModel& m, int wiersz, int kolumna) {
    return m.data(m.index(wiersz, kolumna)).toString();
}

} // namespace

class TestOknoRynkow : public QObject {
    Q_OBJECT

private slots:
    void ranks_filters_and_opens_a_market() {
        OknoRynkow o;
        std::vector<QString> komunikaty;
        // A collector replaces the message box, so errors neither block the test nor go unseen.
        o.UstawOknoKomunikatu([&](QWidget*, const QString&, const QString& t) { komunikaty.push_back(t); });
        o.Formularz().UstawDane(Kraj(), "kraj.csv");
        // The run uses 2000 trials and seed 9, small enough for a test.
        o.Ui_().PoleProb->setText(QStringLiteral("2000"));
        o.Ui_().PoleZiarna->setText(QStringLiteral("9"));
        QTest::mouseClick(o.Ui_().PrzyciskUruchom, Qt::LeftButton);
        QVERIFY2(komunikaty.empty(), komunikaty.empty() ? "" : qPrintable(komunikaty.front()));
        // The rows are read through the sort/filter proxy, which is the order the table shows.
        const auto& widok = o.Filtr();
        QCOMPARE(widok.rowCount(), 5);
        QCOMPARE(Tekst(widok, 0, 1), QStringLiteral("Śląsk"));
        QCOMPARE(Tekst(widok, 4, 1), QStringLiteral("Lubusz"));
        QVERIFY(o.Ui_().PrzyciskZapisz->isEnabled());
        // Only 4 of the 5 markets are tested, because Lubusz has only two bidders.
        QVERIFY(o.Ui_().NapisWynik->text().startsWith(QStringLiteral("Rynki: 5 (przetestowane: 4")));

        // The chart: one red point for the split market, three grey ones, none for the untested.
        const auto serie = o.Ui_().ObrazRynkow->chart()->series();
        // Two scatter series are expected, the first with the three grey points and the second
        // with the split market's point; untested Lubusz is not plotted.
        QCOMPARE(serie.size(), 2);
        QCOMPARE(static_cast<QScatterSeries*>(serie[0])->count(), 3);
        QCOMPARE(static_cast<QScatterSeries*>(serie[1])->count(), 1);

        // Sorted by the number of bids, descending: Śląsk has 16 bids, the random markets 35-40.
        o.Ui_().TabelaRynkow->sortByColumn(4, Qt::DescendingOrder);
        // Column 4 holds the bid count, so a 40-bid market comes first and Lubusz with 10 stays
        // last.
        QCOMPARE(Tekst(widok, 0, 4), QStringLiteral("40"));
        QCOMPARE(Tekst(widok, 4, 1), QStringLiteral("Lubusz"));
        // Restores the default order before filtering, so row 0 below does not depend on the count
        // sort.
        o.Ui_().TabelaRynkow->sortByColumn(0, Qt::AscendingOrder);

        // Typing into the filter leaves only the rows whose text matches, here Śląsk alone.
        QTest::keyClicks(o.Ui_().PoleFiltra, QStringLiteral("sprawdzenia"));
        QCOMPARE(widok.rowCount(), 1);
        QCOMPARE(Tekst(widok, 0, 1), QStringLiteral("Śląsk"));

        o.Ui_().TabelaRynkow->selectRow(0);
        QVERIFY(o.Ui_().PrzyciskRynku->isEnabled());
        QTest::mouseClick(o.Ui_().PrzyciskRynku, Qt::LeftButton);
        QVERIFY(o.OknoRynku());
        QVERIFY(o.OknoRynku()->Formularz().Wynik());
        // The analysis window holds only Śląsk's 8 bidders, not the whole country.
        QCOMPARE(o.OknoRynku()->Formularz().Tabela()->Oferenci.size(), std::size_t{8});
        QVERIFY(Q(o.OknoRynku()->Formularz().NazwaPliku()).endsWith(QStringLiteral("rynek Śląsk")));

        // The report, with ".pdf" added to the name chosen.
        QTemporaryDir katalog;
        // The chooser returns a name without an extension, so the file is expected at "rynki.pdf".
        o.UstawWyborPliku(
            [&](QWidget*, const QString&, const QString&, bool) { return katalog.filePath("rynki"); });
        QTest::mouseClick(o.Ui_().PrzyciskRaportu, Qt::LeftButton);
        QFile pdf(katalog.filePath("rynki.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // The first five bytes are the PDF header.
        QVERIFY(pdf.read(5) == "%PDF-");
    }

    void opens_a_file_with_the_columns_typed() {
        QTemporaryDir katalog;
        const auto sciezka = katalog.filePath(QStringLiteral("kraj.csv"));
        QFile plik(sciezka);
        QVERIFY(plik.open(QIODevice::WriteOnly));
        // Three bids in two tenders (T1, T2) by two bidders (A, B) in two regions, with headers
        // that must be mapped through PoleKolumn.
        plik.write("Nr;Firma;Kraina\nT1;A;Północ\nT1;B;Północ\nT2;A;Południe\n");
        plik.close();
        OknoRynkow o;
        std::vector<QString> komunikaty;
        o.UstawOknoKomunikatu([&](QWidget*, const QString&, const QString& t) { komunikaty.push_back(t); });
        // Opening gets the path, and saving (zapis true) gets an empty string.
        o.UstawWyborPliku([&](QWidget*, const QString&, const QString&, bool zapis) {
            return zapis ? QString() : sciezka;
        });
        o.Ui_().PoleKolumn->setText(QStringLiteral("tender=Nr,bidder=Firma,region=Kraina"));
        QTest::mouseClick(o.Ui_().PrzyciskOtworz, Qt::LeftButton);
        QVERIFY2(komunikaty.empty(), komunikaty.empty() ? "" : qPrintable(komunikaty.front()));
        QCOMPARE(o.Ui_().NapisWczytane->text(), QStringLiteral("Oferty: 3; przetargi: 2; oferenci: 2."));
        QCOMPARE(o.Formularz().Tabela()->Regiony.size(), std::size_t{2});
        // A column that is not there: the file is refused naming it, the table read before kept.
        o.Ui_().PoleKolumn->setText(QStringLiteral("tender=Nr,bidder=Wykonawca"));
        QTest::mouseClick(o.Ui_().PrzyciskOtworz, Qt::LeftButton);
        // The refusal raises exactly one message, and the table read before is kept.
        QCOMPARE(komunikaty.size(), std::size_t{1});
        QVERIFY(komunikaty[0].contains(QStringLiteral("Wykonawca")));
        QCOMPARE(o.Formularz().Tabela()->Regiony.size(), std::size_t{2});
    }

    void a_change_marks_the_result_stale_and_refuses_to_save_it() {
        OknoRynkow o;
        std::vector<QString> komunikaty;
        o.UstawOknoKomunikatu([&](QWidget*, const QString&, const QString& t) { komunikaty.push_back(t); });
        // Records whether either save ever asked for a file name.
        bool zapytano = false;
        o.UstawWyborPliku([&](QWidget*, const QString&, const QString&, bool) {
            zapytano = true;
            return QString();
        });
        o.Formularz().UstawDane(Kraj(), "kraj.csv");
        o.Ui_().PoleProb->setText(QStringLiteral("500"));
        QTest::mouseClick(o.Ui_().PrzyciskUruchom, Qt::LeftButton);
        QVERIFY(o.Ui_().PrzyciskZapisz->isEnabled());
        // Editing the keys after the run makes the shown result stale.
        QTest::keyClicks(o.Ui_().PoleKluczy, QStringLiteral(",year"));
        QVERIFY(!o.Ui_().PrzyciskZapisz->isEnabled());
        QVERIFY(o.Ui_().NapisWynik->text().startsWith(
            QStringLiteral("Wynik poniżej policzono dla innych ustawień")));
        // Both saves must refuse before asking for a path, each with one message, which gives the
        // 2 counted below.
        o.ZapiszJson();
        o.ZapiszRaport();
        QVERIFY(!zapytano);
        QCOMPARE(komunikaty.size(), std::size_t{2});
    }

    void a_market_row_opens_its_prices_and_rings() {
        OknoRynkow o;
        std::vector<QString> komunikaty;
        o.UstawOknoKomunikatu([&](QWidget*, const QString&, const QString& t) { komunikaty.push_back(t); });
        o.Formularz().UstawDane(KrajZCenami(), "ceny.csv");
        o.Ui_().PoleProb->setText(QStringLiteral("300"));
        o.Ui_().PoleZiarna->setText(QStringLiteral("4"));
        QTest::mouseClick(o.Ui_().PrzyciskUruchom, Qt::LeftButton);
        QVERIFY2(komunikaty.empty(), komunikaty.empty() ? "" : qPrintable(komunikaty.front()));
        // No row is selected yet, so both market buttons start disabled.
        QVERIFY(!o.Ui_().PrzyciskCenRynku->isEnabled());
        QVERIFY(!o.Ui_().PrzyciskFirmRynku->isEnabled());
        // The row is found by name because its position in the view is not fixed.
        int pomorze = -1;
        for (int w = 0; w < o.Filtr().rowCount(); ++w)
            if (Tekst(o.Filtr(), w, 1) == QStringLiteral("Pomorze"))
                pomorze = w;
        QVERIFY(pomorze >= 0);
        o.Ui_().TabelaRynkow->selectRow(pomorze);
        QVERIFY(o.Ui_().PrzyciskCenRynku->isEnabled());
        QVERIFY(o.Ui_().PrzyciskFirmRynku->isEnabled());
        QVERIFY(o.Ui_().NapisRynku->text().startsWith(QStringLiteral("Pomorze: ")));
        // All 20 Pomorze tenders have price screens.
        QVERIFY(o.Ui_().NapisRynku->text().contains(
            QStringLiteral("\nEkrany cenowe: przetargi z ekranami: 20 z 20")));
        // The label's accessible name is kept equal to its visible text.
        QCOMPARE(o.Ui_().NapisRynku->accessibleName(), o.Ui_().NapisRynku->text());

        // The price window and the firms view hold that market's bids alone.
        QTest::mouseClick(o.Ui_().PrzyciskCenRynku, Qt::LeftButton);
        QVERIFY(o.OknoCenRynku());
        QVERIFY(o.OknoCenRynku()->isVisible());
        // One screen per Pomorze tender, so only that market's bids are present.
        QCOMPARE(o.OknoCenRynku()->Formularz().Ekrany().size(), std::size_t{20});
        QVERIFY(o.OknoCenRynku()->windowTitle().endsWith(QStringLiteral("ceny.csv — rynek Pomorze")));
        QTest::mouseClick(o.Ui_().PrzyciskFirmRynku, Qt::LeftButton);
        QVERIFY(o.WidokFirmRynku());
        QVERIFY(o.WidokFirmRynku()->isVisible());
        QCOMPARE(o.WidokFirmRynku()->accessibleName(),
                 QStringLiteral("Firmy i grupy — ceny.csv — rynek Pomorze"));
        QVERIFY(komunikaty.empty());

        // A new run replaces the formularz's markets; the firms view keeps its own copy meanwhile.
        QTest::mouseClick(o.Ui_().PrzyciskUruchom, Qt::LeftButton);
        // The rerun clears the selection, and repainting the open firms view afterwards checks
        // that it draws from its own copy of the data.
        QVERIFY(!o.Ui_().PrzyciskCenRynku->isEnabled());
        o.WidokFirmRynku()->repaint();
    }

    void every_control_is_named_as_it_reads() {
        OknoRynkow o;
        const std::pair<QWidget*, QLabel*> pola[] = {
            {o.Ui_().PoleKluczy, o.Ui_().PodpisKluczy}, {o.Ui_().PoleProb, o.Ui_().PodpisProb},
            {o.Ui_().PoleZiarna, o.Ui_().PodpisZiarna}, {o.Ui_().PoleWatkow, o.Ui_().PodpisWatkow},
            {o.Ui_().PoleModeli, o.Ui_().PodpisModeli}, {o.Ui_().PoleFiltra, o.Ui_().PodpisFiltra}};
        for (const auto& [pole, podpis] : pola) {
            // Mnemonic ampersands are dropped and the trailing colon chopped, so a label "&Seed:"
            // must match a field named "Seed".
            auto tekst = podpis->text().remove(QLatin1Char('&'));
            tekst.chop(1); // the colon
            QCOMPARE(pole->accessibleName(), tekst);
            // Each label is the buddy of its field, so the label's shortcut moves focus to that
            // field.
            QCOMPARE(podpis->buddy(), pole);
            QVERIFY(!pole->accessibleDescription().isEmpty());
        }
        for (auto* przycisk : {o.Ui_().PrzyciskOtworz, o.Ui_().PrzyciskUruchom, o.Ui_().PrzyciskRynku,
                               o.Ui_().PrzyciskCenRynku, o.Ui_().PrzyciskFirmRynku, o.Ui_().PrzyciskZapisz})
            QCOMPARE(przycisk->accessibleName(), przycisk->text().remove(QLatin1Char('&')));
        // Loading data fills NapisWczytane, so its accessible name can be compared with real text.
        o.Formularz().UstawDane(Kraj(), "kraj.csv");
        QCOMPARE(o.Ui_().NapisWczytane->accessibleName(), o.Ui_().NapisWczytane->text());
        QVERIFY(!o.Ui_().TabelaRynkow->accessibleName().isEmpty());
        QVERIFY(!o.Ui_().ObrazRynkow->accessibleName().isEmpty());
    }

private:
    static QString Q(const std::string& t) { return QString::fromStdString(t); }
};

// Generates the main function that runs every private slot as a test case.
QTEST_MAIN(TestOknoRynkow)
#include "test_oknorynkow.moc"
