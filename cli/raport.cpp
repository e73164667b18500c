// zmowy-cli analyze --report: the window's case report, drawn on Qt's offscreen platform unless another one
// is asked for. Built only where Qt is.

#include "cli/ekrany.hpp"
#include "cli/polecenia.hpp"

#include "behaviour/formularz_rynkow.hpp"
#include "behaviour/raport_pierscieni.hpp"
#include "behaviour/teksty_analizy.hpp"
#include "generated/wersja.hpp"
#include "report/raport_pdf.hpp"

#include <QFileInfo>
#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace zmowy::cli {

namespace {

/// Fonts need an application object; a terminal without a display needs the offscreen platform.
std::unique_ptr<QGuiApplication> Aplikacja() {
    static int argc = 1;
    static char nazwa[] = "zmowy-cli";
    static char* argv[] = {nazwa, nullptr};
    std::unique_ptr<QGuiApplication> aplikacja;
    if (!QGuiApplication::instance()) {
        if (std::getenv("QT_QPA_PLATFORM") == nullptr)
            qputenv("QT_QPA_PLATFORM", "offscreen");
        aplikacja = std::make_unique<QGuiApplication>(argc, argv);
    }
    return aplikacja;
}

} // namespace

void ZapiszRaportEkranow(const FormularzCen& formularz, const std::string& sciezka) {
    const auto aplikacja = Aplikacja();
    QString powod;
    const QString plik = QString::fromStdString(sciezka);
    const auto tresc = formularz.Raport(DataRaportu());
    if (!tresc || !ZapiszRaportPdf(*tresc, plik, powod))
        throw std::runtime_error(
            TekstBleduZapisu(QFileInfo(plik).fileName().toStdString(), powod.toStdString()));
}

void ZapiszRaportAnalizy(const FormularzAnalizy& formularz, const std::string& sciezka,
                         const TabelaPrzetargow* tabela, const WynikPierscieni* pierscienie) {
    const auto aplikacja = Aplikacja();
    QString powod;
    const QString plik = QString::fromStdString(sciezka);
    if (tabela && pierscienie) {
        auto tresc = formularz.Raport(DataRaportu());
        if (tresc)
            for (auto& blok : BlokiPierscieni(*tabela, *pierscienie))
                tresc->Bloki.push_back(std::move(blok));
        else
            powod = QStringLiteral("brak wyniku analizy");
        if (!tresc || !ZapiszRaportPdf(*tresc, plik, powod))
            throw std::runtime_error(
                TekstBleduZapisu(QFileInfo(plik).fileName().toStdString(), powod.toStdString()));
        return;
    }
    if (!ZapiszRaport(formularz, plik, powod))
        throw std::runtime_error(
            TekstBleduZapisu(QFileInfo(plik).fileName().toStdString(), powod.toStdString()));
}

void ZapiszRaportRynkow(const FormularzRynkow& formularz, const std::string& sciezka) {
    const auto aplikacja = Aplikacja();
    QString powod;
    const QString plik = QString::fromStdString(sciezka);
    const auto tresc = formularz.Raport(DataRaportu());
    if (!tresc || !ZapiszRaportPdf(*tresc, plik, powod))
        throw std::runtime_error(
            TekstBleduZapisu(QFileInfo(plik).fileName().toStdString(), powod.toStdString()));
}

} // namespace zmowy::cli
