#pragma once
// Floating-point steps that can fault, and the errors they raise.
//
// The model computes in the 64-bit-significand extended type and rounds to a double where a value is
// stored. Instead of enabling processor traps for the whole process, every step that can fault checks its
// operands or its result and raises the error the runtime library would raise, with the same message.

#include <cfloat>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace zmowy {

static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 extended type with a 64-bit significand "
                                   "(GCC, Clang or MinGW on x86/x86-64)");

inline constexpr const char* kInvalidOperation = "Invalid floating point operation";
inline constexpr const char* kDivisionByZero = "Division by zero";
inline constexpr const char* kOverflow = "Floating point overflow";
inline constexpr const char* kInvalidArgument = "Invalid argument";

/// A floating-point fault: invalid operation, division by zero, overflow, or 0 to the power 0.
class BladArytmetyki : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Input the program refuses before it could give a meaningless or endless computation (Polish message).
class BladDanych : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// a / b in extended precision; 0/0 (and other invalid operands) and x/0 raise as the processor would.
long double Podziel(long double a, long double b);

/// Rounds an extended value to the nearest double; a result beyond the double range raises overflow.
double DoDouble(long double x);

/// base^exponent by repeated squaring in extended precision (whole exponents). 0^0 raises
/// "Invalid argument"; a power beyond the extended range raises overflow.
long double Potega(long double base, std::int64_t exponent);

/// Round to the nearest integer, halves to even, as a signed 64-bit value. The value must lie in range.
std::int64_t ZaokraglijDoParzystej(long double x);

} // namespace zmowy
