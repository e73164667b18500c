#pragma once
// Learning which tenders were rigged from an analyst's labelled past cases: a gradient-boosted tree
// classifier (XGBoost's C library) over the tenders' features, its stratified k-fold cross-validation
// with the out-of-fold probability of every tender and the ROC AUC with its interval, learning on several
// files together, and the model saved to a file that another run applies.
//
// Seeded and deterministic: every booster learns on one thread, so its sums never depend on how rows
// were shared among threads; the folds learn side by side. The same data and seed give the same model
// bytes and the same probabilities whatever the number of threads.
//
// A build without XGBoost (ZMOWY_UCZENIE undefined, the Windows build) keeps the folds, the features'
// checks and the model file's reading; learning and applying throw BladUczenia with kBrakUczenia.

#include "analysis/auc.hpp"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace zmowy {

/// A refusal or a failure of the learning, in Polish (XGBoost's own message quoted after a colon).
class BladUczenia : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// What a build without the learning says when asked for it.
inline constexpr const char* kBrakUczenia =
    "Ta wersja programu nie ma uczenia na etykietach (zbudowano ją bez biblioteki XGBoost): opcje --label, "
    "--model i --save-model są w niej niedostępne.";

/// Whether this build has the learning (XGBoost was found when it was built).
bool JestUczenie();

/// The features of the tenders: one row a tender, named columns, NaN where a feature is missing (a
/// screen undefined for that tender).
struct CechyPrzetargow {
    std::vector<std::string> Nazwy;     ///< the columns' names, distinct and not empty
    std::vector<float> Wartosci;        ///< row by row, LiczbaWierszy() x Nazwy.size()
    std::vector<std::uint8_t> Etykiety; ///< 1 rigged, 0 competitive, one a row; empty when only applied
    /// Empty, or one a row: which file (market) the row comes from, 0, 1, ..., for leaving one file out.
    std::vector<std::uint32_t> Grupy;

    std::size_t LiczbaWierszy() const { return Nazwy.empty() ? 0 : Wartosci.size() / Nazwy.size(); }
    float Wartosc(std::size_t wiersz, std::size_t kolumna) const {
        return Wartosci[wiersz * Nazwy.size() + kolumna];
    }
};

/// The fixed settings of the booster, the same on every data set (not tuned to any): 300 trees of depth
/// at most 4, learning rate 0.05, each tree on 80 % of the rows and 80 % of the columns drawn from the
/// seed, leaf weight at least 1, L2 penalty 1, histograms of up to 256 bins, logistic loss, base score 0.5.
inline constexpr int kLiczbaDrzew = 300;
inline constexpr const char* kParametryDrzew =
    "objective=binary:logistic eta=0.05 max_depth=4 min_child_weight=1 subsample=0.8 "
    "colsample_bytree=0.8 lambda=1 tree_method=hist max_bin=256 base_score=0.5";

/// How to learn. The seed draws the folds and each tree's rows and columns.
struct UstawieniaUczenia {
    int LiczbaFoldow = 5;
    std::uint64_t Ziarno = 1;
    /// How many boosters learn at once (each on one thread): 0 = as many as the machine has cores.
    int LiczbaWatkow = 0;
};

/// The stratified folds: each class's rows shuffled by the seed (Fisher-Yates over splitmix64, below),
/// the i-th of them in fold i mod k, so each fold holds floor or ceil of each class's share.
/// Refuses k < 2, k above the number of rows, and labels other than 0 and 1.
std::vector<std::uint32_t> UstalFoldy(const std::vector<std::uint8_t>& etykiety, int k, std::uint64_t ziarno);

/// The result of a cross-validation.
struct WynikWalidacji {
    std::vector<double> PPozaFoldem;  ///< each row's probability from the model that did not see it
    std::vector<std::uint32_t> Foldy; ///< each row's fold
    int LiczbaFoldow = 0;
    std::uint64_t Ziarno = 0;
    WynikAuc Auc; ///< of PPozaFoldem against the labels, with DeLong's interval and the counts
};

/// Stratified k-fold cross-validation (UstalFoldy with the settings' k and seed).
WynikWalidacji WalidujKrzyzowo(const CechyPrzetargow& dane, const UstawieniaUczenia& ustawienia);

/// Cross-validation on given folds (0 .. k-1, one a row): each fold's rows are predicted by a model
/// learned on all other rows. With `foldy` = dane.Grupy it leaves one file out at a time. Refuses a fold
/// whose complement lacks either class.
WynikWalidacji WalidujNaFoldach(const CechyPrzetargow& dane, const std::vector<std::uint32_t>& foldy,
                                const UstawieniaUczenia& ustawienia);

/// A learned model: the feature names it expects, in order, and XGBoost's own JSON of its trees.
struct ModelPrzetargow {
    std::vector<std::string> Nazwy;
    std::string Drzewa; ///< the booster as XGBoost saves it (its JSON format)
    std::uint64_t Ziarno = 0;
    std::size_t LiczbaPrzetargow = 0; ///< the rows it learned on
    std::size_t LiczbaDodatnich = 0;  ///< of them rigged
};

/// The model file's format name and version: a file of another name or a later version is refused.
inline constexpr const char* kFormatModelu = "zmowy-model-przetargow";
inline constexpr int kWersjaModelu = 1;

/// Learns on every row.
ModelPrzetargow Naucz(const CechyPrzetargow& dane, const UstawieniaUczenia& ustawienia);

/// Every row's probability of rigging under the model. The data's columns must be the model's, by name
/// (their order may differ): a missing or an unknown column is refused with both lists named.
std::vector<double> Przewiduj(const ModelPrzetargow& model, const CechyPrzetargow& dane);

/// The model file's text: one JSON object {format, version, features, seed, tenders, positives,
/// xgboost, booster}, `booster` being XGBoost's JSON of the trees.
std::string ZapiszModelDoTekstu(const ModelPrzetargow& model);
/// Reads the text back; refuses another format, another version, or missing fields (Polish message).
ModelPrzetargow WczytajModelZTekstu(const std::string& tekst);
/// The same through a file (`--save-model`, `--model`); a file that cannot be written or read is refused.
void ZapiszModel(const ModelPrzetargow& model, const std::string& sciezka);
ModelPrzetargow WczytajModel(const std::string& sciezka);

/// Several labelled files as one table: the union of their columns in the order first seen, NaN where a
/// file lacks a column, and Grupy = the file's index. Each part must have its labels.
CechyPrzetargow PolaczCechy(const std::vector<CechyPrzetargow>& czesci);

/// Checks the table's shape: distinct non-empty names, Wartosci a multiple of the columns, one label a
/// row when `zEtykietami` (0 or 1), Grupy empty or one a row, no infinite value (refused naming the
/// column and the row, 1-based).
void SprawdzCechy(const CechyPrzetargow& dane, bool zEtykietami);

} // namespace zmowy
