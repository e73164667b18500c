#pragma once
// zmowy-cli screen: the price screens of the tenders of one or more files, their suspicion score with its
// reasons and, with labels, the learning.

#include "cli/polecenia.hpp"
#include "import/tabela_przetargow.hpp"

#include <optional>
#include <string>
#include <vector>

namespace zmowy::cli {

/// A CSV/TSV with a header row, one bid a row, into the bids table: the columns named by `kolumny`
/// ("tender=Header,amount=Header,…"; keys tender, bidder, amount, winner, date, estimate, currency) or
/// recognised by their headers (Tender, Bid_value, Winner, Competitors, Date, Pre-Tender Estimate (PTE),
/// przetarg, kwota, zwycięzca, oferent, data, szacunek, waluta…), and `etykieta`, the header of the label
/// column (0 or 1), when not empty. A tender and an amount column are required; a bid with an empty
/// amount has none. A refusal names the file, the line and the column.
TabelaPrzetargow CzytajTabeleCen(const std::string& sciezka, const std::string& kolumny,
                                 const std::string& etykieta);

struct OpcjeScreen {
    std::vector<std::string> pliki;
    std::string kolumny;                      ///< --columns
    std::string etykieta;                     ///< --label COLUMN
    std::string zapisz_model;                 ///< --save-model F
    std::string model;                        ///< --model F
    std::optional<std::string> foldy, ziarno; ///< --folds K, --seed S as typed
};

/// The screens of every tender of the files read together (each tender compared with those of its own
/// file), the Polish summary with the most suspicious first, or with `json` one object: `read` (one entry
/// a file), `tenders`, `learn` (null without labels) and `warnings`. With a label column, the learning's
/// k-fold cross-validation on the tenders with screens and a label (`p_cv` per tender, `learn`), and with
/// --save-model the model learned on all of them; with --model a saved model applied (`p_model`).
void PolecenieScreen(const Wyjscie& w, const OpcjeScreen& o);

} // namespace zmowy::cli
