// Decimal numbers as text, independent of the process locale: the one place that parses and
// prints them. Every conversion between a number and its text in this program goes through here
// (number_text.h adds the checked conversions, money and hour texts on top of it).
//
// The rules, stated once:
//  - A decimal mark is either the comma (the ERP's Brazilian conventions, what devices send and
//    receive) or the point (SQL text, the ERP routines' own texts); some readers accept either.
//    There is never a thousands separator in these texts.
//  - Numbers carry 15 significant decimal digits, as many as a double holds exactly. Printing
//    rounds to them, so binary artefacts never show (0.1 + 0.2 prints "0,3", not
//    "0,30000000000000004"), and Normalize() gives the double nearest to that rounded decimal.
//  - Printed texts are positional, never with an exponent; whole values print as integers.
//  - Parsed texts may have blanks (space, tab) around them, a sign, and an exponent ("1,5E3").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace text {

inline constexpr int kSignificantDigits = 15;

enum class DecimalMark { kComma, kPoint, kEither };

// `value` rounded (half away from zero) to 15 significant digits: the double nearest to that
// decimal. Whole values below 10^15, zero, infinities and NaN come back unchanged.
double Normalize(double value);

// The decimal digits of `value` after rounding to 15 significant digits, split at the point:
// `integer` without leading zeros ("" for |value| < 1), `fraction` without trailing zeros.
struct DecimalParts {
  bool negative = false;
  std::string integer;
  std::string fraction;
};
// REQUIRES: `value` is finite.
DecimalParts SplitDecimal(double value);

// Appends `value` as text with `mark` (',' or '.') as the decimal mark: "-1234,5", "0,25", "3".
// `leading_zero` false drops the zero before the mark (",25"), as Oracle's TO_CHAR does.
// Infinities and NaN print as "Infinity", "-Infinity", "NaN".
void AppendDecimal(std::string& out, double value, char mark, bool leading_zero = true);
std::string FormatDecimal(double value, char mark, bool leading_zero = true);

// A decimal number in `text` with the given mark; nullopt when the whole text (blanks around
// aside) is not one, or when it is too large for a double.
std::optional<double> ParseDecimal(std::string_view text, DecimalMark mark);
// An integer in `text`: optional sign and digits only, blanks around allowed; nullopt when it
// is anything else or does not fit.
std::optional<int64_t> ParseInteger(std::string_view text);

}  // namespace text
