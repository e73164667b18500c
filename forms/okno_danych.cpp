#include "forms/okno_danych.hpp"

#include "behaviour/raport.hpp"
#include "behaviour/teksty_analizy.hpp"
#include "report/raport_pdf.hpp"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSaveFile>
#include <QTranslator>

namespace zmowy {

PolskieTekstyQt::PolskieTekstyQt() {
    static QTranslator* tlumacz = [] {
        auto* t = new QTranslator(qApp);
        if (!t->load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qt"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            delete t;
            return static_cast<QTranslator*>(nullptr);
        }
        return t;
    }();
    if (tlumacz && QCoreApplication::installTranslator(tlumacz))
        tlumacz_ = tlumacz;
}

PolskieTekstyQt::~PolskieTekstyQt() {
    if (tlumacz_)
        QCoreApplication::removeTranslator(tlumacz_);
}

void PokazKomunikatOkna(QWidget* rodzic, const QString& tytul, const QString& tekst) {
    const PolskieTekstyQt polskie;
    QMessageBox okno(QMessageBox::NoIcon, tytul, tekst, QMessageBox::Ok, rodzic);
    okno.setObjectName(QStringLiteral("OknoKomunikatu"));
    okno.setTextFormat(Qt::PlainText);
    okno.exec();
}

QString WybierzPlikQt(QWidget* rodzic, const QString& tytul, const QString& filtr, bool zapis,
                      const QString& proponowana) {
    const PolskieTekstyQt polskie;
    return zapis ? QFileDialog::getSaveFileName(rodzic, tytul, proponowana, filtr)
                 : QFileDialog::getOpenFileName(rodzic, tytul, {}, filtr);
}

QString WybierzPlikDanych(const WyborPlikuDanych& wybor, QWidget* rodzic) {
    return wybor(
        rodzic, QStringLiteral("Otwórz plik z ofertami"),
        QStringLiteral("Dane przetargowe (*.csv *.tsv *.txt *.xlsx *.json *.jsonl);;Wszystkie pliki (*)"),
        false);
}

QString WybierzZapis(const WyborPlikuDanych& wybor, QWidget* rodzic, const QString& tytul,
                     const QString& filtr, const QString& rozszerzenie) {
    auto sciezka = wybor(rodzic, tytul, filtr, true);
    if (!sciezka.isEmpty() && !sciezka.endsWith(rozszerzenie, Qt::CaseInsensitive))
        sciezka += rozszerzenie;
    return sciezka;
}

bool ZapiszTekst(const QString& sciezka, const std::string& tresc, QString& powod) {
    QSaveFile plik(sciezka);
    if (plik.open(QIODevice::WriteOnly) &&
        plik.write(tresc.data(), static_cast<qint64>(tresc.size())) == static_cast<qint64>(tresc.size()) &&
        plik.commit())
        return true;
    powod = plik.errorString();
    return false;
}

void ZapiszRaportOkna(const WyborPlikuDanych& wybor, QWidget* rodzic,
                      const std::function<std::optional<TrescRaportu>(const std::string&)>& tresc,
                      const std::function<void(const std::string&)>& komunikat) {
    const auto sciezka = WybierzZapis(wybor, rodzic, QStringLiteral("Zapisz raport"),
                                      QStringLiteral("PDF (*.pdf)"), QStringLiteral(".pdf"));
    if (sciezka.isEmpty())
        return;
    QString powod;
    const auto raport = tresc(DataRaportu());
    if (!raport || !ZapiszRaportPdf(*raport, sciezka, powod))
        komunikat(TekstBleduZapisu(QFileInfo(sciezka).fileName().toStdString(), powod.toStdString()));
}

} // namespace zmowy
