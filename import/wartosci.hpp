#pragma once
// The values of one cell of a bids table as real exports write them: amounts with thousands separators,
// a decimal comma or point and a currency before or after, winner flags in the usual spellings, dates.

#include <cstdint>
#include <string_view>

namespace zmowy {

/// What one amount cell says, read alone. A cell proves its column's decimal separator when only one
/// reading fits it ("1 234,5", "1.234.567", "0,125"); "1,234" or "1.234" fits both and is Dwuznaczna.
struct KwotaKomorki {
    bool Poprawna = false;
    /// The decimal separator the cell proves: ',' or '.'; 0 when it proves none.
    char Wskazuje = 0;
    /// One ',' or '.' with 1-3 digits before it and exactly 3 after it: `Wartosc` reads it as a thousands
    /// separator, `WartoscDziesietna` as the decimal one.
    bool Dwuznaczna = false;
    char Znak = 0; ///< the separator of a Dwuznaczna cell
    double Wartosc = 0, WartoscDziesietna = 0;
    /// The currency written beside the number as an ISO 4217 code ("PLN" for "zł"); empty without one.
    std::string_view Waluta;
};

/// Reads an amount: an optional sign, digits grouped by spaces, no-break spaces (U+00A0, U+202F,
/// U+2009), apostrophes, points or commas, a decimal comma or point, an exponent ("1.5e-05"), and a
/// currency word or sign before or after (zł, PLN, EUR, €, USD, $, CHF, GBP, £). `dziesietny`: ',' or
/// '.' when the separator is known (then no cell is Dwuznaczna and one that contradicts it is not
/// Poprawna); 0 to let the cell say what it proves.
KwotaKomorki CzytajKwote(std::string_view komorka, char dziesietny);

/// A flag: 1, 1.0, 1,0, TAK, tak, yes, true, X (any letter case) is 1; 0, 0.0, 0,0, NIE, nie, no, false
/// is 0; an empty cell -1 (the caller decides what an empty cell means); anything else -2.
int CzytajFlage(std::string_view komorka);

/// A date: ISO 8601 (2024-03-05, 2024-03-05T10:30[:15][.250][Z|+01:00], with a space for the T too),
/// dd.mm.yyyy (with an optional " hh:mm[:ss]"), a year alone (four digits), or Unix seconds (an integer
/// of any other length, a sign allowed). Seconds since 1970-01-01 00:00 UTC into `sekundy`; false when
/// the cell is none of these or names no real day. `rodzaj`, when given: 0 a date, 1 a year alone, 2 Unix
/// seconds (so that a column whose integers are not all years can read its four-digit ones as seconds).
bool CzytajDate(std::string_view komorka, std::int64_t& sekundy, int* rodzaj = nullptr);

/// Days since 1970-01-01 of a day of the proleptic Gregorian calendar.
std::int64_t DniOdEpoki(std::int64_t rok, unsigned miesiac, unsigned dzien);

/// Seconds since 1970 as "2024-03-05" (midnight) or "2024-03-05T10:30:15Z".
std::string_view TekstDaty(std::int64_t sekundy, char (&bufor)[32]);

} // namespace zmowy
