#pragma once
// The analysis window's texts, shared with the command line's summary: what was read, the observed
// counts, the p-values with their intervals, the pair table's cells and the pairs CSV.

#include "analysis/analiza.hpp"
#include "analysis/json_odczytu.hpp"
#include "import/tabela_ofert.hpp"

#include <array>
#include <string>

namespace zmowy {

inline constexpr const char* kTytulOknaAnalizy = "Analiza danych przetargowych";

/// A pair is marked suspicious when its adjusted lower tail is below this.
inline constexpr double kProgPodejrzanejPary = 0.05;
/// Whether a pair shares so few areas that it survives the false-discovery adjustment at 5 %.
inline bool Podejrzana(const Para& p) {
    return p.QDolny < kProgPodejrzanejPary;
}
/// The same under the fixed-margins null (meaningful only when it ran).
inline bool PodejrzanaStala(const Para& p) {
    return p.QDolnyStaly < kProgPodejrzanejPary;
}
/// Marked under any null model that ran.
inline bool PodejrzanaWWyniku(const WynikAnalizy& w, const Para& p) {
    return Podejrzana(p) || (w.Staly && PodejrzanaStala(p));
}

/// A number text with a decimal comma whatever the locale (the CSV and the report, both Polish documents).
std::string ZPrzecinkiem(std::string tekst);

/// A probability for reading: rounded to four significant digits, then the number text.
std::string TekstP(double p);

/// "Plik: dane.csv", and on a second line "SHA-256: " and the digest of its bytes when there is one.
std::string TekstPliku(const std::string& plik, const std::string& sha256);

/// What the reader found: bids, bidders, areas, folded duplicates, format, encoding and the header
/// decision.
std::string TekstWczytanych(const TabelaOfert& tabela);

/// What the file held, in Polish: bids, tenders, bidders, tenders with one bid, bids without an amount,
/// winners (and tenders with none or several), dates, currencies, the decimal separator, a bidder's
/// further bids in a tender, and each column used with why.
std::string TekstOdczytu(const OpisOdczytu& odczyt);

/// "A = 30, F = 12; kolizje: 14; obszary konkurencyjne: 9; pary bez wspólnych obszarów (Z): 20; C-score:
/// 11,5." (the last two when the pairs were counted)
std::string TekstObserwacji(const Obserwacja& o);

/// One market-wide test: P(<co> <= observed), exact (or why not) and Monte Carlo with its interval, then
/// the weighted-draw estimate when there is one. `mc` empty when the trials did not tally that count.
std::string TekstTestu(const char* co, std::int64_t obserwowana, const std::optional<long double>& dokladne,
                       const std::optional<PWartoscMonteCarlo>& mc, std::uint32_t ziarno,
                       const std::optional<SzacunekWazony>& wazony = std::nullopt);
/// The weighted-draw estimate, labelled as one: "szacunek z losowania ważonego 1,2e-09 (błąd względny
/// 3,1 %, przedział 95 % z przybliżenia normalnego [...]; 100000 losowań, 51234 w ogonie, θ = 2,1)", or
/// that no draw reached the tail.
std::string TekstSzacunkuWazonego(const SzacunekWazony& s);
/// Without the independent-bidder null the first says so and the second is empty.
std::string TekstTestuKolizji(const WynikAnalizy& w);
std::string TekstTestuObszarow(const WynikAnalizy& w);
/// The fixed-margins null: the upper tails of Z and of the C-score with their intervals and the chain's
/// settings, or why there are none.
std::string TekstTestuStalego(const WynikAnalizy& w);

/// How many pairs and how many marked suspicious (under each null model that ran), or that the table was
/// skipped.
std::string TekstPar(const WynikAnalizy& w);

/// The notes of the reader and of the analysis, one a line.
std::string TekstUwag(const WynikAnalizy& w);

/// The caveat shown under every result.
inline constexpr const char* kZastrzezenie =
    "Mała p-wartość to powód, by przyjrzeć się danym bliżej, a nie dowód zmowy.";

/// The columns of the pair table and of the pairs CSV; the last three only with the fixed-margins null.
enum class KolumnaPary {
    OferentA,
    OferentB,
    KA,
    KB,
    Wspolne,
    Oczekiwane,
    PDolny,
    QDolny,
    Podejrzana,
    PDolnyStaly,
    QDolnyStaly,
    PodejrzanaStala
};
inline constexpr int kLiczbaKolumnPar = 12;
inline constexpr int kLiczbaKolumnParNiezaleznych = 9;
inline const std::array<std::string, kLiczbaKolumnPar> kNaglowkiPar = {"Oferent A",
                                                                       "Oferent B",
                                                                       "k A",
                                                                       "k B",
                                                                       "Wspólne obszary",
                                                                       "Oczekiwane",
                                                                       "P(wspólnych ≤ obs.)",
                                                                       "q (BH)",
                                                                       "Podejrzana",
                                                                       "P (stałe brzegi)",
                                                                       "q (stałe brzegi)",
                                                                       "Podejrzana (stałe brzegi)"};
/// The columns a result has: the fixed-margins ones only when that null ran.
inline int LiczbaKolumnPar(const WynikAnalizy& w) {
    return w.Staly ? kLiczbaKolumnPar : kLiczbaKolumnParNiezaleznych;
}

/// A cell's text (numbers through the number texts, in the user's locale): fractions to four significant
/// digits for reading, or with `pelna` every digit the number text gives (the CSV).
std::string TekstKomorkiPary(const TabelaOfert& t, const WynikAnalizy& w, const Para& p, KolumnaPary k,
                             bool pelna = false);
/// A numeric cell's value, for sorting by number; 0 for the name and mark columns.
double WartoscKomorkiPary(const WynikAnalizy& w, const Para& p, KolumnaPary k);

/// The pairs as a CSV a Polish spreadsheet opens directly: UTF-8 with a BOM, ";" between fields, a
/// decimal comma whatever the locale, CRLF line ends, fields with ";", quotes or line breaks quoted.
std::string CsvPar(const TabelaOfert& t, const WynikAnalizy& w);

/// A pair as the heat map's tooltip shows it: the names, the offers, the shared and expected areas, the
/// lower tail and its adjustment.
std::string TekstParyNaMapie(const TabelaOfert& t, const WynikAnalizy& w, const Para& p);

/// The command line's summary: the lines of the window's labels and the suspicious pairs.
/// With `odczyt`, TekstOdczytu follows what was read.
std::string TekstPodsumowania(const TabelaOfert& t, const WynikAnalizy& w, const std::string& plik,
                              const OpisOdczytu* odczyt = nullptr);

/// The progress of the trials: "Próby: 8192 z 100000."
std::string TekstPostepuAnalizy(std::int64_t wykonane, std::int64_t wszystkie);
/// The progress of a run with these options, `wykonane` counting the trials, the weighted draws (all
/// beyond the trials and the chain's samples in `wszystkie`) and then the chain's samples: the trials'
/// text while they run, "Losowanie ważone: 2000 z 100000.", then "Próbki łańcucha (stałe brzegi): 300 z
/// 100000." Without `wszystkie`: no weighted draws.
std::string TekstPostepuAnalizy(const OpcjeAnalizy& opcje, std::int64_t wykonane);
std::string TekstPostepuAnalizy(const OpcjeAnalizy& opcje, std::int64_t wykonane, std::int64_t wszystkie);

/// The progress of the exact tails, before the trials: "Obliczenie dokładne: 37 %" (whole percents, rounded
/// down).
std::string TekstPostepuDokladnego(double udzial);

/// The window's captions.
namespace podpisy_analizy {
inline constexpr const char* kOtworz = "Otwórz plik…";
inline constexpr const char* kPostac = "Postać pliku:";
inline const std::array<std::string, 4> kPostaci = {"wykryj", "długa (oferent, obszar)", "macierz obecności",
                                                    "OCDS JSON"};
inline constexpr const char* kKlucz = "Obszar w OCDS:";
inline const std::array<std::string, 3> kKlucze = {"część (lub przetarg)", "region zamawiającego", "kod CPV"};
inline constexpr const char* kCyfryCpv = "Cyfry CPV (0 = cały kod):";
inline constexpr const char* kObszary = "Liczba obszarów A:";
inline constexpr const char* kProby = "Liczba prób N:";
inline constexpr const char* kZiarno = "Ziarno (puste = zegar):";
inline constexpr const char* kModele = "Model zerowy:";
inline const std::array<std::string, 3> kModeleZerowe = {"oba", "niezależni oferenci", "stałe brzegi"};
inline constexpr const char* kRozgrzewka = "Rozgrzewka (wymiany):";
inline constexpr const char* kPrzerzedzenie = "Próbka co (wymiany):";
/// Shown in the empty burn-in and thinning boxes.
inline constexpr const char* kDomyslnie = "domyślnie";
inline constexpr const char* kUruchom = "Analizuj";
inline constexpr const char* kZapiszJson = "Zapisz wynik (JSON)…";
inline constexpr const char* kZapiszCsv = "Zapisz pary (CSV)…";
inline constexpr const char* kZapiszRaport = "Zapisz raport…";
inline constexpr const char* kFiltrPdf = "Raport PDF (*.pdf)";
inline constexpr const char* kZakladkaPar = "Pary";
inline constexpr const char* kZakladkaMapy = "Mapa par";
inline constexpr const char* kMapaPoAnalizie = "Mapa par pojawi się po analizie.";
inline constexpr const char* kBezMapy = "Mapy par nie narysowano (zob. uwagi pod wynikami).";
inline constexpr const char* kLegendaMapy =
    "czerwony: mniej wspólnych obszarów, niż oczekiwano; niebieski: więcej";
inline const std::array<std::string, 2> kNaglowkiOferentow = {"Oferent", "k"};
inline constexpr const char* kBrakPliku = "Otwórz plik z danymi przetargowymi albo upuść go na to okno.";
inline constexpr const char* kPostep = "Analiza danych…";
inline constexpr const char* kPrzerwij = "Przerwij";
inline constexpr const char* kFiltrDanych =
    "Dane przetargowe (*.csv *.tsv *.txt *.json *.jsonl);;Wszystkie pliki (*)";
inline constexpr const char* kFiltrJson = "JSON (*.json)";
inline constexpr const char* kFiltrCsv = "CSV (*.csv)";
} // namespace podpisy_analizy

/// A save that failed: which file and why (the system's reason as Qt words it).
std::string TekstBleduZapisu(const std::string& plik, const std::string& powod);

/// Reads a seed, the generator's unsigned 32-bit value, by the rule of every typed number (StrToInt's
/// form: leading blanks, a sign, decimal digits or $, x, 0x hexadecimal, & octal, % binary): a text not of
/// that form is EConvertError, a value outside 0 .. 4294967295 (so "$FFFFFFFF" is the largest) BladDanych
/// naming the field and the range. The analysis window and zmowy-cli read their seeds with it.
std::uint32_t CzytajZiarno(const std::string& tekst);

} // namespace zmowy
