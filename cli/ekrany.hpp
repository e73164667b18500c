#pragma once
// zmowy-cli screen: the price screens of the tenders of one or more files, their suspicion score with its
// reasons and, with labels, the learning.

#include "cli/polecenia.hpp"
#include "analysis/pierscienie.hpp"
#include "behaviour/raport_ekranow.hpp"
#include "import/tabela_przetargow.hpp"
#include "import/wczytywanie.hpp"

#include <optional>
#include <string>
#include <vector>

namespace zmowy::cli {

/// A file as the bids table's reader reads it with `opcje` (--format, --columns, …); with `etykieta` (the
/// header of the label column, --label) that column is read as the labels, beside the columns --columns
/// names or, without it, those the headers give.
TabelaPrzetargow WczytajDoEkranow(const std::string& sciezka, const OpcjeWczytywania& opcje,
                                  const std::string& etykieta);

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

/// Writes the price report (cli/raport.cpp where Qt is; elsewhere the refusal kBrakRaportu); `data` the
/// report's date is taken there; with the rings of firms of the file, their section after the screens.
/// A failure is an exception with the window's message.
void ZapiszRaportEkranow(const std::vector<EkranyPrzetargu>& ekrany,
                         const std::optional<UczenieWRaporcie>& uczenie, const std::string& pliki,
                         const std::string& sciezka, const TabelaPrzetargow* tabela = nullptr,
                         const WynikPierscieni* pierscienie = nullptr);

} // namespace zmowy::cli
