#pragma once
// The reading form of a number, for the analysis's texts outside the main window: p-values and
// statistics rounded to a few significant digits, very small p-values as a bound, counts in groups of
// three. Saved files and tooltips keep the full number texts of liczby.hpp; these are for reading only.

#include <cstdint>
#include <string>

namespace zmowy {

/// Significant digits of a p-value's reading form.
inline constexpr int kCyfryP = 3;
/// Significant digits of a statistic's reading form.
inline constexpr int kCyfryStatystyki = 4;
/// A p-value below 10^-kWykladnikGranicyP reads as the bound "< 10⁻²⁵".
inline constexpr int kWykladnikGranicyP = 25;

/// The group separator of counts: a no-break space, so a number never breaks over two lines.
inline constexpr const char* kSeparatorTysiecy = "\u00A0";

/// A count with its digits in groups of three: "13 572 990" (no-break spaces), "-1 200", "999".
std::string TekstLicznika(std::int64_t wartosc);

/// A p-value for reading, with the decimal separator of the number texts: 3 significant digits, trailing
/// zeros kept so that a column reads alike ("0,0195", "0,430", "1"); below 10⁻⁴ in powers of ten
/// ("2,14·10⁻⁶"); below 10⁻²⁵ the bound "< 10⁻²⁵"; 0 as "0". Not a number: "—".
std::string TekstCzytelnyP(double p);

/// A statistic for reading: 4 significant digits, trailing zeros dropped ("11,5", "0,1235"), magnitudes from
/// 10⁴ to 10¹⁵ whole with their digits grouped ("13 573"), beyond them and below 10⁻⁴ in powers of ten
/// ("5,851·10⁷⁸").
std::string TekstCzytelnejStatystyki(double wartosc);

/// "10⁻²⁵": a power of ten with a superscript exponent.
std::string TekstPotegiDziesieciu(int wykladnik);

} // namespace zmowy
