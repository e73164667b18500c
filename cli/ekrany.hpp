#pragma once
// zmowy-cli screen: the price screens of the tenders of one or more files, their suspicion score with its
// reasons and, with labels, the learning.

#include "cli/polecenia.hpp"
#include "behaviour/formularz_cen.hpp"
#include "import/wczytywanie.hpp"

#include <optional>
#include <string>
#include <vector>

namespace zmowy::cli {

struct OpcjeScreen {
    std::vector<std::string> pliki;
    OpcjeWczytywania wczytywanie;             ///< the reader's options
    std::string etykieta;                     ///< --label COLUMN
    std::string zapisz_model;                 ///< --save-model F
    std::string model;                        ///< --model F
    std::optional<std::string> foldy, ziarno; ///< --folds K, --seed S as typed
    std::string raport;                       ///< --report F: the price report as PDF
};

/// The screens of every tender of the files read together (each tender compared with those of its own
/// file), the Polish summary with the most suspicious first, or with `json` one object: `read` (one entry
/// a file), `tenders`, `learn` (null without labels) and `warnings`. With a label column, the learning's
/// k-fold cross-validation on the tenders with screens and a label (`p_cv` per tender, `learn`), and with
/// --save-model the model learned on all of them; with --model a saved model applied (`p_model`).
void PolecenieScreen(const Wyjscie& w, const OpcjeScreen& o);

/// Writes the price report of the behaviour's screens (cli/raport.cpp where Qt is; elsewhere the refusal
/// kBrakRaportu), dated there. A failure is an exception with the window's message.
void ZapiszRaportEkranow(const FormularzCen& formularz, const std::string& sciezka);

} // namespace zmowy::cli
