#pragma once
// What the windows over a data file share: Qt's Polish texts in their dialogs, the plain-text message box,
// the file dialogs, the open dialog of a data file and the save of a text through QSaveFile.

#include <QString>

#include <functional>
#include <optional>
#include <string>

class QTranslator;
class QWidget;

namespace zmowy {

struct TrescRaportu;

/// A file dialog: (parent, caption, filter, whether to save) -> the path chosen, empty when cancelled.
using WyborPlikuDanych = std::function<QString(QWidget*, const QString&, const QString&, bool)>;

/// Qt's own Polish texts (file dialogs, standard buttons) while one of these windows' dialogs is open.
/// They are installed only for the object's life, so that no other window's texts change.
class PolskieTekstyQt {
public:
    PolskieTekstyQt();
    ~PolskieTekstyQt();
    PolskieTekstyQt(const PolskieTekstyQt&) = delete;
    PolskieTekstyQt& operator=(const PolskieTekstyQt&) = delete;

private:
    QTranslator* tlumacz_ = nullptr;
};

/// A modal message with one OK button, its text plain.
void PokazKomunikatOkna(QWidget* rodzic, const QString& tytul, const QString& tekst);
/// Qt's file dialogs; a save suggests `proponowana`.
QString WybierzPlikQt(QWidget* rodzic, const QString& tytul, const QString& filtr, bool zapis,
                      const QString& proponowana);
/// The open dialog of a data file (every form the reader takes), through `wybor`.
QString WybierzPlikDanych(const WyborPlikuDanych& wybor, QWidget* rodzic);
/// The save dialog for `filtr` through `wybor`, with `rozszerzenie` (".json") added when missing; empty
/// when cancelled.
QString WybierzZapis(const WyborPlikuDanych& wybor, QWidget* rodzic, const QString& tytul,
                     const QString& filtr, const QString& rozszerzenie);
/// Writes `tresc` through QSaveFile, the old file kept on failure; false with the system's reason in `powod`.
bool ZapiszTekst(const QString& sciezka, const std::string& tresc, QString& powod);

/// "Zapisz raport…": the save dialog for a PDF through `wybor`, then the report `tresc` gives for the date
/// of today written there; a failed write, or no report to write, shown through `komunikat` as every
/// window words it. Nothing happens when the dialog is cancelled.
void ZapiszRaportOkna(const WyborPlikuDanych& wybor, QWidget* rodzic,
                      const std::function<std::optional<TrescRaportu>(const std::string&)>& tresc,
                      const std::function<void(const std::string&)>& komunikat);

} // namespace zmowy
