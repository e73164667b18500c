#pragma once
// The verdict of a result, as the analysis window shows it above everything else and the case report
// reads it: one line per test with its p-value in reading form and whether it calls for a closer look,
// then the plain reading that reconciles the null models. Free of any widget library.

#include "analysis/analiza.hpp"

#include <string>
#include <vector>

namespace zmowy {

/// A p-value below this calls for a closer look.
inline constexpr double kProgUwagi = 0.05;

/// One test of a result.
struct WierszWerdyktu {
    std::string Test; ///< what was tested and under which null: "Liczba kolizji (niezależni oferenci)"
    std::string Obserwowana; ///< the observed value, in reading form
    std::string Pytanie;     ///< the tail: "P(kolizji ≤ 14)"
    std::string P;           ///< the p-value in reading form, "≈ " before an estimate; "—" when none
    std::string PPelne;      ///< every digit of it (a tooltip), "" when none
    std::string Rodzaj;      ///< "dokładnie", "Monte Carlo", "szacunek z losowania ważonego", …
    bool DoSprawdzenia = false;
};

/// What a result says: its tests, then the reading (the same paragraphs as the report's "Jak czytać ten
/// wynik" before its general caveats).
struct Werdykt {
    std::vector<WierszWerdyktu> Wiersze;
    std::vector<std::string> Odczyt;
};

/// The mark of a line that calls for a closer look, and of one that does not.
inline constexpr const char* kZnak = "▲";
inline constexpr const char* kZnakUwagi = "warto przyjrzeć się bliżej";
inline constexpr const char* kZnakSpokoju = "bez wyraźnego odchylenia";

/// The tests that ran, in the order collisions, competitive areas (independent bidders), Z, C-score (fixed
/// margins), the pairs; and the reading of them together.
Werdykt LiczWerdykt(const WynikAnalizy& w);

/// One line as read aloud and shown: "▲ Liczba kolizji (niezależni oferenci): 14; P(kolizji ≤ 14) =
/// 0,0195 (dokładnie) — warto przyjrzeć się bliżej".
std::string TekstWierszaWerdyktu(const WierszWerdyktu& w);

/// The result-specific paragraphs of the reading: the market tests, the fixed-margins null and how it
/// squares with the independent one, the pairs.
std::vector<std::string> TekstOdczytu(const WynikAnalizy& w);

} // namespace zmowy
