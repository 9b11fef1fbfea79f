// Numbers in the texts this server reads and writes under its Brazilian conventions: checked
// conversions of a device's or a record's text, money texts, hours and the rounding to cents.
// Built on decimal_text.h, which parses and prints the digits; this unit adds what a text means
// and the one error raised when it is not the number it must be.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/input_error.h"

namespace text {

// A text that must be a number and is not. It is a device-input error (answered 400); its
// message names the text, as the device shows it.
class ConversionError : public base::InputError {
 public:
  using base::InputError::InputError;
};

// The whole text (blanks around it allowed) as a decimal number with a decimal comma
// ("1234,56", "-3", "1,5E3"). Throws ConversionError "'x' is not a valid floating point value".
double StrToFloat(std::string_view text);
// The whole text (blanks around it allowed) as an integer: optional sign and digits. Throws
// ConversionError "'x' is not a valid integer value", also when it does not fit.
int32_t StrToInt(std::string_view text);
int64_t StrToInt64(std::string_view text);

// True when `text` is an optional '-' and 1 to 18 digits, nothing else: an integer that may
// stand bare in a statement.
bool IsPlainInteger(std::string_view text);

// A money value with mask "#,##0.00": '.' groups thousands, ',' marks the cents, rounded half
// away from zero (1234.5 -> "1.234,50", -0.5 -> "-0,50").
std::string MoneyText(double value);
// The money text as currency, "R$ " before the digits: "R$ 1.234,56", "-R$ 0,50".
std::string CurrencyText(double value);

// `value` rounded to cents, halves to the even cent (0.125 -> 0.12, 0.375 -> 0.38).
double RoundCentsHalfEven(double value);

// An hour value "H:MM", "HH:MM:SS" (hours not limited to 24) or a decimal number of hours
// ("1,5" or "1.5") as seconds, negative with a leading '-'; nullopt when the text is none of
// these.
std::optional<int64_t> HourToSeconds(std::string_view hour);

}  // namespace text
