#pragma once
// The window's own texts: its compositions of the number texts, and its fixed Polish captions.

#include <array>
#include <cstdint>
#include <string>

namespace zmowy {

/// A typed number that may not be negative (F, k, an observed count): a 32-bit integer text as StrToInt
/// reads it (EConvertError otherwise), not negative (BladDanych with a Polish message naming `nazwa`,
/// which starts with a capital letter, and the allowed range).
std::int64_t CzytajNieujemna(const std::string& tekst, const char* nazwa);

/// x to thousandths (halves to even) in the general number text of an extended value: 0.0625 -> "0.062".
std::string TekstTrzyMiejsca(double x);

/// "[" + lower end + " ; " + upper end + "]", both ends to thousandths.
std::string TekstPrzedzialu(double lewy, double prawy);

/// Titles of the grid's rows 1 to 4 (row 0 of column 0 is empty).
inline const std::array<std::string, 5> kTytulyWierszy = {
    "", "liczba kolizji", "liczba obszarow konkurencyjnych", "rozkład ilości kolizji",
    "rozkład ilości obszarów konkurencyjnych"};

inline constexpr const char* kTytulOkna = "Program wspierający zwalczenie zmów cenowych";

/// The about message.
std::string TekstOProgramie();

/// The application's error box text for a failure message: the message with a full stop unless it is
/// empty or already ends in one, two carriage returns, then the two lines on what OK and Cancel do.
std::string TekstBleduAplikacji(const std::string& komunikat);

/// The application's title: the executable's file name without its directories and its extension.
std::string TytulAplikacji(const std::string& sciezka_programu);

} // namespace zmowy
