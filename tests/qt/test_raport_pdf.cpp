// The case report drawn as PDF: a valid file whose page count is the one the pages are numbered with, its
// text (read back by pdftotext) holding the digest and the Polish letters, every word inside the page's
// margins however long the names and notes, and the save through a temporary file.

#include "analysis/analiza.hpp"
#include "behaviour/raport.hpp"
#include "behaviour/raport_ekranow.hpp"
#include "report/raport_pdf.hpp"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <random>

using namespace zmowy;

namespace {

/// `f` bidders in `grupy` groups, each within its own `na_grupe` areas with 2 .. 6 offers; names given.
TabelaOfert Tabela(std::size_t f, std::uint32_t grupy, std::uint32_t na_grupe,
                   const std::vector<std::string>& nazwy) {
    std::mt19937 g(5);
    TabelaOfert t;
    for (std::uint32_t a = 0; a < grupy * na_grupe; ++a)
        t.Obszary.push_back(std::string("obszar ").append(std::to_string(a)));
    for (std::size_t i = 0; i < f; ++i) {
        t.Oferenci.push_back(i < nazwy.size() ? nazwy[i] : std::string("Oferent ").append(std::to_string(i)));
        t.Identyfikatory.push_back(t.Oferenci.back());
        const auto gr = static_cast<std::uint32_t>(i % grupy);
        std::vector<std::uint32_t> o(na_grupe);
        for (std::uint32_t j = 0; j < na_grupe; ++j)
            o[j] = gr * na_grupe + j;
        std::shuffle(o.begin(), o.end(), g);
        o.resize(2 + g() % 5);
        std::sort(o.begin(), o.end());
        t.ObszaryOferenta.push_back(o);
    }
    t.Format = "long";
    t.Kodowanie = "UTF-8";
    t.Separator = ';';
    t.Sha256 = "b94d27b9934d3e08a52e52d7da7dabfac484efe37a5380ee9088f7ace2efcde9";
    return t;
}

/// The report of an analysis with small exact budgets (the layout, not the engine, is under test).
TrescRaportu Raport(const TabelaOfert& t) {
    OpcjeAnalizy o;
    o.Proby = 2000;
    o.Ziarno = 3;
    o.Limit.MaksKrokow = 200'000;
    LimitRozkladu wykresy;
    wykresy.MaksKrokow = 2'000'000;
    return ZbudujRaport(t, Analizuj(t, o), {"przetargi.csv", "2026-12-16 18:00 (UTC)", "0.1.0"}, wykresy);
}

QString Uruchom(const QString& program, const QStringList& argumenty) {
    QProcess p;
    p.start(program, argumenty);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

/// Pages of a PDF by its page objects.
int StronyPdf(const QByteArray& pdf) {
    return static_cast<int>(
        QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

/// The words of a PDF as pdftotext -bbox gives them: how many, their text run together, each word, and
/// the first that lies outside the page's margins (empty when none does).
struct SlowaPdf {
    int liczba = 0;
    QString tekst;
    QStringList slowa;
    QString poza;
};

SlowaPdf CzytajSlowa(const QString& html) {
    // A4 is 595.28 x 841.89 points; the margins are 18 mm at the sides (51.0 pt), 15 mm at the top and
    // 12 mm at the bottom.
    const QRegularExpression slowo(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    SlowaPdf s;
    for (auto it = slowo.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        ++s.liczba;
        s.tekst += m.captured(5);
        s.slowa.push_back(m.captured(5));
        const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
        const double x1 = m.captured(3).toDouble(), y1 = m.captured(4).toDouble();
        if (s.poza.isEmpty() &&
            (x0 < 51.0 - 1 || x1 > 595.28 - 51.0 + 1 || y0 < 42.5 - 1 || y1 > 841.89 - 34.0 + 1))
            s.poza = QStringLiteral("outside the margins: %1 at %2, %3 - %4, %5")
                         .arg(m.captured(5).left(40))
                         .arg(x0)
                         .arg(y0)
                         .arg(x1)
                         .arg(y1);
    }
    return s;
}

/// The price report of 80 dated tenders a week apart, the first 40 of a cartel (cover bids within 3 % of
/// the winner), with a learning's result.
TrescRaportu RaportCen() {
    std::mt19937 los(7);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<PrzetargCenowy> p;
    std::vector<std::optional<double>> daty;
    for (int t = 0; t < 80; ++t) {
        PrzetargCenowy x;
        x.Przetarg = "ZP/";
        x.Przetarg += std::to_string(100 + t);
        x.Kwoty.emplace_back(1000.0);
        for (int o = 0; o < 4; ++o)
            x.Kwoty.emplace_back(1000 * (1 + (t < 40 ? 0.01 + 0.02 * u(los) : 0.1 + 0.3 * u(los))));
        p.push_back(std::move(x));
        daty.emplace_back(1.5e9 + t * 7 * 86400.0);
    }
    UczenieCen uczenie;
    uczenie.Foldy = 5;
    uczenie.Ziarno = 1;
    uczenie.Auc = {0.9, 0.8, 1.0, 0.05, 40, 40};
    uczenie.Roc = {{0, 0}, {0.1, 0.8}, {1, 1}};
    uczenie.Kolumna = "etykieta";
    uczenie.Przetargi = 80;
    uczenie.Dodatnie = 40;
    return ZbudujRaportEkranow(LiczEkranyPrzetargow(p), daty, uczenie,
                               {"ceny.csv", "2026-12-16 18:00 (UTC)", "0.1.0"});
}

} // namespace

class TestRaportPdf : public QObject {
    Q_OBJECT

    QTemporaryDir katalog;

    QString Zapisz(const QByteArray& pdf, const QString& nazwa) {
        const QString sciezka = katalog.filePath(nazwa);
        QFile f(sciezka);
        f.open(QIODevice::WriteOnly);
        f.write(pdf);
        return sciezka;
    }

private slots:
    void prawidlowyPdfZNumeramiStronISkrotem() {
        const auto t =
            Tabela(12, 3, 8, {"Przedsiębiorstwo Budowlane Żuraw sp. z o.o.", "Łączność i Źródła S.A."});
        int strony = 0;
        const QByteArray pdf = RysujRaportPdf(Raport(t), &strony);
        QVERIFY(pdf.startsWith("%PDF-"));
        QVERIFY(pdf.trimmed().endsWith("%%EOF"));
        QVERIFY(strony >= 2);
        QCOMPARE(StronyPdf(pdf), strony);

        const QString sciezka = Zapisz(pdf, QStringLiteral("raport.pdf"));
        const QString tekst = Uruchom(QStringLiteral(ZMOWY_PDFTOTEXT),
                                      {QStringLiteral("-layout"), sciezka, QStringLiteral("-")});
        QVERIFY(!tekst.isEmpty());
        QVERIFY(tekst.contains(QString::fromStdString(t.Sha256)));
        QVERIFY(tekst.contains(QStringLiteral("Raport z analizy danych przetargowych")));
        QVERIFY(tekst.contains(QStringLiteral("Jak czytać ten wynik")));
        QVERIFY(tekst.contains(QStringLiteral("Łączność i Źródła S.A.")));
        QVERIFY(tekst.contains(QStringLiteral("Strona 1 z %1").arg(strony)));
        QVERIFY(tekst.contains(QStringLiteral("Strona %1 z %1").arg(strony)));
        QVERIFY(!tekst.contains(QStringLiteral("Strona %1 z").arg(strony + 1)));
    }

    void nicNieWychodziPozaMargines_data() {
        QTest::addColumn<int>("oferenci");
        QTest::newRow("names on the map") << 20;
        QTest::newRow("map without names, cells") << 90;
        QTest::newRow("map as an image") << 170;
    }
    void nicNieWychodziPozaMargines() {
        QFETCH(int, oferenci);
        // A name of 300 letters without a space, and a note with an unbreakable 600-character token.
        const std::string dluga(300, 'W');
        auto t = Tabela(static_cast<std::size_t>(oferenci), 4, 12, {dluga + " sp. z o.o.", "Beta"});
        t.Ostrzezenia.push_back("Uwaga czytnika: " + std::string(600, 'x') + " koniec.");
        int strony = 0;
        const QByteArray pdf = RysujRaportPdf(Raport(t), &strony);
        QCOMPARE(StronyPdf(pdf), strony);
        const QString sciezka = Zapisz(pdf, QStringLiteral("granice_%1.pdf").arg(oferenci));
        if (qEnvironmentVariableIsSet("ZMOWY_ZOSTAW_PDF"))
            QFile::copy(sciezka, QDir::temp().filePath(QStringLiteral("granice_%1.pdf").arg(oferenci)));
        const QString html =
            Uruchom(QStringLiteral(ZMOWY_PDFTOTEXT), {QStringLiteral("-bbox"), sciezka, QStringLiteral("-")});
        QVERIFY(!html.isEmpty());
        const auto slowa = CzytajSlowa(html);
        QVERIFY2(slowa.poza.isEmpty(), qPrintable(slowa.poza));
        const int slow = slowa.liczba;
        const QString tekst = slowa.tekst;
        QVERIFY(slow > 200);
        QVERIFY(tekst.contains(QStringLiteral("koniec.")));      // the note is all there, wrapped
        QVERIFY(!tekst.contains(QString::fromStdString(dluga))); // the long name elided in the tables
        QVERIFY(tekst.contains(QStringLiteral("…")));
    }

    void raportCenZWykresami() {
        const auto tresc = RaportCen();
        int strony = 0;
        const QByteArray pdf = RysujRaportPdf(tresc, &strony);
        QCOMPARE(StronyPdf(pdf), strony);
        const QString sciezka = Zapisz(pdf, QStringLiteral("ceny.pdf"));
        if (qEnvironmentVariableIsSet("ZMOWY_ZOSTAW_PDF"))
            QFile::copy(sciezka, QDir::temp().filePath(QStringLiteral("ceny.pdf")));
        const auto slowa = CzytajSlowa(Uruchom(QStringLiteral(ZMOWY_PDFTOTEXT),
                                               {QStringLiteral("-bbox"), sciezka, QStringLiteral("-")}));
        QVERIFY2(slowa.poza.isEmpty(), qPrintable(slowa.poza));
        const QString tekst = slowa.slowa.join(QLatin1Char(' '));
        // Every chart with its title and axes, the dates along the time axis, the caveats.
        for (const char* t :
             {"Rozkład CV w przetargach z ekranami", "Rozkład RD w przetargach z ekranami", "CV w czasie",
              "RD w czasie", "Krzywa ROC uczenia", "data przetargu", "odsetek wykrytych zmów", "mediana",
              "najbardziej podejrzane", "2018-01", "nie dowód"})
            QVERIFY2(tekst.contains(QString::fromUtf8(t)), t);
        // The most suspicious tender is named in the table and beside its marks on both distributions.
        QString pierwszy;
        for (const auto& b : tresc.Bloki)
            if (const auto* t = std::get_if<TabelaRaportu>(&b); t && pierwszy.isEmpty())
                pierwszy = QString::fromStdString(t->Wiersze.at(0).at(0));
        QVERIFY(!pierwszy.isEmpty());
        QVERIFY2(slowa.slowa.count(pierwszy) >= 3, qPrintable(pierwszy));
    }

    void zapisPrzezPlikTymczasowy() {
        const auto tresc = Raport(Tabela(6, 2, 4, {}));
        QString powod;
        int strony = 0;
        const QString sciezka = katalog.filePath(QStringLiteral("zapis.pdf"));
        QVERIFY(ZapiszRaportPdf(tresc, sciezka, powod, &strony));
        QFile f(sciezka);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith("%PDF-"));
        // Into a "folder" that is a file: refused, with the system's reason.
        QVERIFY(!ZapiszRaportPdf(tresc, sciezka + QStringLiteral("/pod.pdf"), powod));
        QVERIFY(!powod.isEmpty());
        QVERIFY(QFile::exists(sciezka));
        // No temporary file left behind.
        QCOMPARE(
            QDir(katalog.path()).entryList({QStringLiteral("zapis*")}, QDir::Files | QDir::Hidden).size(), 1);
    }
};

QTEST_MAIN(TestRaportPdf)
#include "test_raport_pdf.moc"
