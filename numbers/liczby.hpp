#pragma once
// The number texts every shown number passes through, and the parsing of typed integers.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zmowy {

/// A text that is not an integer; the message is the text in double quotes + " is an invalid integer".
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Decimal digits, "-" for a negative value; no leading zeros, blanks or group separators.
std::string IntToStr(std::int32_t wartosc);

/// The decimal digits of a natural number (up to 39 of them), for messages that give a count exactly.
std::string CyfryNaturalnej(unsigned __int128 wartosc);

/// General number text: up to 15 significant digits for a double (17 for an extended value or a 64-bit
/// integer), trailing zeros removed, the exponent form for magnitudes below 0.00001 or of 16 and more
/// integer digits, the decimal separator of the user's locale.
std::string FloatToStr(double wartosc);
std::string FloatToStr(long double wartosc);
std::string FloatToStr(std::int64_t wartosc);

/// Reads a signed 32-bit integer: leading blanks and tabs, an optional sign, an optional base prefix
/// ($, x, X, 0x, 0X hexadecimal; & octal; % binary) and digits, nothing after them. Throws EConvertError.
std::int32_t StrToInt(std::string_view tekst);

/// Reads a text of StrToInt's form as a plain whole number, for a field whose range is not a signed
/// 32-bit one (the seed): the digits after a prefix are a magnitude here, not a 32-bit pattern, and a
/// "-" makes it negative ("$FFFFFFFF" is 4294967295, "-$1" is -1). A magnitude above 2^33 is given as
/// +-2^33, enough to tell that it lies beyond any 32-bit range. Throws EConvertError for a text that is
/// not of the form, with StrToInt's message; the range is the caller's to check.
std::int64_t CzytajCalkowita(std::string_view tekst);

/// The decimal separator of every number text (one character, possibly several UTF-8 bytes).
const std::string& SeparatorDziesietny();

/// Reads the separator from the user's locale, once, at start-up; "." when it cannot be read.
void WczytajSeparatorDziesietny();

/// Sets the separator directly (tests, and a front end that knows better).
void UstawSeparatorDziesietny(std::string separator);

} // namespace zmowy
