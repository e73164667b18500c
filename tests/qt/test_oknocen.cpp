// The price window's wiring: the tenders sorted with the most suspicious first, sorting by number,
// filtering, the charts following the chosen screen and the selected tender, and the names a screen
// reader reads.

#include "forms/oknocen.hpp"
#include "ui_OknoCen.h"

#include <QChart>
#include <QLineSeries>
#include <QFile>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>

#include <random>

using zmowy::OknoCen;

namespace {

/// 30 tenders of 4 bids, every third with its cover bids 1-2 % above the winner, labelled.
zmowy::TabelaPrzetargow Przetargi() {
    // The fixed seed gives the same bid amounts on every run, so the ordering checks below always
    // see the same scores.
    std::mt19937 los(2);
    std::uniform_real_distribution<double> u(0, 1);
    zmowy::BudowaPrzetargow b("ceny.csv");
    for (int t = 0; t < 30; ++t) {
        // Tenders 0, 3, …, 27 (10 of the 30) are labelled collusive.
        const bool zmowa = t % 3 == 0;
        std::string nazwa = "P";
        nazwa += std::to_string(t);
        const auto przetarg = b.Przetarg(nazwa, 0);
        for (int o = 0; o < 4; ++o) {
            zmowy::Oferta of;
            of.Przetarg = przetarg;
            // Bid 0 wins at exactly 1000. In a collusive tender the other bids fall in 1010–1020,
            // and otherwise in 1100–1400. For example, u = 0.5 in a collusive tender gives 1000 ×
            // 1.015 = 1015.
            of.Kwota = 1000 * (1 + (o == 0 ? 0 : (zmowa ? 0.01 + 0.01 * u(los) : 0.1 + 0.3 * u(los))));
            of.Zwyciezca = o == 0;
            // Each tender gets a later date than the one before, by a fixed step of 2,600,000.
            of.Data = 1'500'000'000 + t * 2'600'000;
            of.Etykieta = zmowa;
            b.Dodaj(of);
        }
    }
    return b.Zakoncz();
}

} // namespace

class TestOknoCen : public QObject {
    Q_OBJECT

private slots:
    void shows_the_tenders_and_follows_the_selection() {
        OknoCen o;
        std::vector<QString> komunikaty;
        // Collects the text of every message the window reports, so the test can require that none
        // appeared.
        o.UstawOknoKomunikatu([&](QWidget*, const QString&, const QString& t) { komunikaty.push_back(t); });
        o.Formularz().UstawDane(Przetargi(), "ceny.csv");
        QVERIFY(komunikaty.empty());
        auto& widok = o.Filtr();
        QCOMPARE(widok.rowCount(), 30);
        // The score column sits after 4 columns plus one per screen. Its sort value is read from
        // Qt::UserRole, not from the displayed text.
        const int wynik = 4 + zmowy::kLiczbaEkranow;
        // The most suspicious first: scores descending.
        for (int r = 1; r < widok.rowCount(); ++r)
            QVERIFY(widok.index(r - 1, wynik).data(Qt::UserRole).toDouble() >=
                    widok.index(r, wynik).data(Qt::UserRole).toDouble());
        QVERIFY(o.Ui_().PrzyciskZapisz->isEnabled());
        QVERIFY(o.Ui_().PrzyciskRaportu->isEnabled());

        // Nothing selected: the distribution has no marked tender; selected: a second, red series.
        QCOMPARE(o.Ui_().WykresRozkladu->chart()->series().size(), 1);
        // Row 0 of the sorted view is the tender with the highest score.
        o.Ui_().TabelaPrzetargow->selectRow(0);
        QCOMPARE(o.Ui_().WykresRozkladu->chart()->series().size(), 2);
        o.Ui_().PoleEkranu->setCurrentIndex(1);
        QVERIFY(o.Ui_().WykresRozkladu->chart()->title().contains(QStringLiteral("SPD")));
        // The time chart's first series holds one point per tender, 30 in all.
        QCOMPARE(static_cast<QXYSeries*>(o.Ui_().WykresCzasu->chart()->series()[0])->count(), 30);
#ifdef ZMOWY_UCZENIE
        QVERIFY(static_cast<QXYSeries*>(o.Ui_().WykresRoc->chart()->series()[0])->count() >= 3);
        QVERIFY(o.Ui_().NapisUczenie->text().contains(QStringLiteral("ROC AUC")));
#endif
        QTest::keyClicks(o.Ui_().PoleFiltra, QStringLiteral("P1"));
        // The names are P0..P29, and "P1" matches P1 and P10..P19, so 11 rows remain.
        QCOMPARE(widok.rowCount(), 11); // P1, P10 .. P19
    }

    void every_control_is_named_as_it_reads() {
        OknoCen o;
        const std::pair<QWidget*, QLabel*> pola[] = {{o.Ui_().PoleKolumn, o.Ui_().PodpisKolumn},
                                                     {o.Ui_().PoleFiltra, o.Ui_().PodpisFiltra},
                                                     {o.Ui_().PoleEkranu, o.Ui_().PodpisEkranu}};
        for (const auto& [pole, podpis] : pola) {
            // The mnemonic '&' is removed and the label's last character is chopped before the
            // text is compared with the field's accessible name.
            auto tekst = podpis->text().remove(QLatin1Char('&'));
            tekst.chop(1);
            QCOMPARE(pole->accessibleName(), tekst);
            QCOMPARE(podpis->buddy(), pole);
        }
        for (auto* przycisk : {o.Ui_().PrzyciskOtworz, o.Ui_().PrzyciskZapisz, o.Ui_().PrzyciskRaportu})
            QCOMPARE(przycisk->accessibleName(), przycisk->text().remove(QLatin1Char('&')));
        o.Formularz().UstawDane(Przetargi(), "ceny.csv");
        QCOMPARE(o.Ui_().NapisWczytane->accessibleName(), o.Ui_().NapisWczytane->text());
        for (int k = 0; k < zmowy::kLiczbaKolumnCen; ++k)
            QVERIFY(!o.Filtr().headerData(k, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty());
    }

    void saves_the_price_report() {
        OknoCen o;
        std::vector<QString> komunikaty;
        o.UstawOknoKomunikatu([&](QWidget*, const QString&, const QString& t) { komunikaty.push_back(t); });
        QTemporaryDir katalog;
        const QString sciezka = katalog.filePath(QStringLiteral("ceny.pdf"));
        // The file chooser is replaced so the report goes to a fixed path inside the temporary
        // folder, with no dialog.
        o.UstawWyborPliku([&](QWidget*, const QString&, const QString&, bool) { return sciezka; });
        // With no data loaded, the report button starts disabled.
        QVERIFY(!o.Ui_().PrzyciskRaportu->isEnabled());
        o.Formularz().UstawDane(Przetargi(), "ceny.csv");
        o.Ui_().PrzyciskRaportu->click();
        QVERIFY(komunikaty.empty());
        QFile f(sciezka);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith("%PDF-"));
        // A folder that is a file: the reason said, nothing written.
        o.UstawWyborPliku([&](QWidget*, const QString&, const QString&, bool) {
            // The first report left a file at sciezka, so using it as a folder cannot succeed.
            return sciezka + QStringLiteral("/x.pdf");
        });
        o.Ui_().PrzyciskRaportu->click();
        // Exactly one message is expected, and it must name the path it failed on.
        QCOMPARE(komunikaty.size(), std::size_t{1});
        QVERIFY(komunikaty[0].contains(QStringLiteral("x.pdf")));
    }
};

QTEST_MAIN(TestOknoCen)
#include "test_oknocen.moc"
