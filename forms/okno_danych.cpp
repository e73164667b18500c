#include "forms/okno_danych.hpp"

#include <QFileDialog>
#include <QMessageBox>
#include <QSaveFile>

namespace zmowy {

void PokazKomunikatOkna(QWidget* rodzic, const QString& tytul, const QString& tekst) {
    QMessageBox okno(QMessageBox::NoIcon, tytul, tekst, QMessageBox::Ok, rodzic);
    okno.setObjectName(QStringLiteral("OknoKomunikatu"));
    okno.setTextFormat(Qt::PlainText);
    okno.exec();
}

QString WybierzPlikQt(QWidget* rodzic, const QString& tytul, const QString& filtr, bool zapis,
                      const QString& proponowana) {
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

} // namespace zmowy
