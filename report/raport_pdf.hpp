#pragma once
// The case report as an A4 PDF in Polish: the content laid out on pages (text wrapped, tables with their
// header repeated and long names elided, the charts, the heat map with its legend), each page numbered
// "Strona i z n".

#include "behaviour/formularz_analizy.hpp"
#include "behaviour/raport.hpp"

#include <QByteArray>
#include <QString>

namespace zmowy {

/// The font family of the report: one with every Polish letter (Debian's fonts-dejavu-core).
inline constexpr const char* kCzcionkaRaportu = "DejaVu Sans";

/// The PDF's bytes; `strony` gets the page count. Needs a QGuiApplication (for the fonts).
QByteArray RysujRaportPdf(const TrescRaportu& tresc, int* strony = nullptr);

/// Writes the PDF to `sciezka` through a temporary file, so that a failed save leaves the old file as it
/// was; on failure returns false with the system's reason in `powod`.
bool ZapiszRaportPdf(const TrescRaportu& tresc, const QString& sciezka, QString& powod,
                     int* strony = nullptr);

/// Now, as the report is dated: local time, "2026-12-16 18:40 (UTC+01:00)".
std::string DataRaportu();

/// The report of the window's last result, dated now, written as ZapiszRaportPdf writes it. False with the
/// reason when there is no result or the file cannot be written.
bool ZapiszRaport(const FormularzAnalizy& formularz, const QString& sciezka, QString& powod,
                  int* strony = nullptr);

} // namespace zmowy
