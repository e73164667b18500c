// The "Firmy i grupy" view on a generated market with rings: its tables filled from the behaviour, a
// group's tenders on choosing it, the graph's tooltips, and the accessible names of its controls.
// With ZMOWY_ZRZUT=path.png it also saves a picture of itself.

#include "analysis/pierscienie.hpp"
#include "forms/widokfirm.hpp"
#include "import/wczytywanie.hpp"
#include "tests/rynek_pierscieni.hpp"

#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace zmowy {

class TestWidokFirm : public QObject {
    Q_OBJECT

private slots:
    void tables_graph_and_names() {
        testy::OpcjeRynku o;
        o.Firmy = 60;
        o.Przetargi = 300;
        o.Pierscienie = 3;
        const auto r = testy::GenerujRynek(o);
        const auto w = AnalizujPierscienie(r.Tabela);
        WidokFirm v;
        v.resize(1100, 700);
        v.Pokaz(r.Tabela, w);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        auto* grupy = v.findChild<QTableWidget*>("tabelaGrup");
        auto* firmy = v.findChild<QTableWidget*>("tabelaFirm");
        auto* przetargi = v.findChild<QTableWidget*>("tabelaPrzetargow");
        QVERIFY(grupy && firmy && przetargi);
        QCOMPARE(grupy->rowCount(), static_cast<int>(w.GrupyFirm.size()));
        QVERIFY(firmy->rowCount() > 0);
        for (auto* t : {grupy, firmy, przetargi})
            QVERIFY(!t->accessibleName().isEmpty());
        QCOMPARE(grupy->accessibleName(), QStringLiteral("Grupy firm"));
        auto* graf = v.findChild<GrafFirm*>();
        QVERIFY(graf);
        QCOMPARE(graf->accessibleName(), QStringLiteral("Graf grup firm"));
        if (GrupyWBudowie()) {
            QVERIFY(grupy->rowCount() > 0);
            // The first group is chosen on showing: its tenders are listed.
            QCOMPARE(przetargi->rowCount(), static_cast<int>(w.GrupyFirm[0].Przetargi.size()));
            grupy->selectRow(1);
            QCOMPARE(przetargi->rowCount(), static_cast<int>(w.GrupyFirm[1].Przetargi.size()));
        } else {
            QCOMPARE(v.findChild<QLabel*>("opis")->text(), QString::fromUtf8(kBrakGrup));
        }
        auto* pary = v.findChild<QTableWidget*>("tabelaPar");
        QVERIFY(pary);
        QCOMPARE(pary->rowCount(), static_cast<int>(std::min(kParWWidoku, w.Pary.size())));
        QCOMPARE(pary->accessibleName(), QStringLiteral("Pary firm"));
        if (const char* zrzut = std::getenv("ZMOWY_ZRZUT"))
            QVERIFY(v.grab().save(QString::fromLocal8Bit(zrzut)));
    }

    void a_shared_file_with_the_screens_part() {
        // The shared files with firm ids: the pairs with both tails, the firms with their parts and the
        // screens' part from the prices, as `screen` computes them.
        for (const char* nazwa :
             {"DB_Collusion_Brazil_processed.csv", "DB_Collusion_America_processed.csv"}) {
            const std::filesystem::path plik = std::filesystem::path(ZMOWY_DANE) / nazwa;
            if (!std::filesystem::exists(plik))
                QSKIP("brak ../shared/dane");
            const auto t = WczytajPlikPrzetargow(plik);
            const auto w = PierscienieZEkranami(t);
            QVERIFY(w.Ekrany);
            WidokFirm v;
            v.resize(1200, 760);
            v.Pokaz(t, w);
            v.show();
            QVERIFY(QTest::qWaitForWindowExposed(&v));
            auto* pary = v.findChild<QTableWidget*>("tabelaPar");
            auto* firmy = v.findChild<QTableWidget*>("tabelaFirm");
            QVERIFY(pary && firmy);
            QVERIFY(pary->rowCount() > 0);
            QCOMPARE(pary->horizontalHeaderItem(4)->text(), QStringLiteral("p za rzadko"));
            QCOMPARE(pary->horizontalHeaderItem(5)->text(), QStringLiteral("p za często"));
            QVERIFY(firmy->rowCount() > 0);
            QCOMPARE(firmy->horizontalHeaderItem(9)->text(), QString::fromUtf8("p ekranów"));
            if (const char* zrzut = std::getenv("ZMOWY_ZRZUT_DANYCH")) {
                auto* zakladki = v.findChild<QTabWidget*>("zakladki");
                for (int i = 0; i < zakladki->count(); ++i) {
                    zakladki->setCurrentIndex(i);
                    QVERIFY(v.grab().save(QString::fromLocal8Bit(zrzut) + "_" + QString::number(i) + "_" +
                                          QString::fromUtf8(nazwa).left(17) + ".png"));
                }
            }
        }
    }
};

} // namespace zmowy

QTEST_MAIN(zmowy::TestWidokFirm)
#include "test_widokfirm.moc"
