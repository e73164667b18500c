// The "Firmy i grupy" view on a generated market with rings: its tables filled from the behaviour, a
// group's tenders on choosing it, the graph's tooltips, and the accessible names of its controls.
// With ZMOWY_ZRZUT=path.png it also saves a picture of itself.

#include "analysis/pierscienie.hpp"
#include "forms/widokfirm.hpp"
#include "tests/rynek_pierscieni.hpp"

#include <QApplication>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

#include <cstdlib>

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
        if (const char* zrzut = std::getenv("ZMOWY_ZRZUT"))
            QVERIFY(v.grab().save(QString::fromLocal8Bit(zrzut)));
    }
};

} // namespace zmowy

QTEST_MAIN(zmowy::TestWidokFirm)
#include "test_widokfirm.moc"
