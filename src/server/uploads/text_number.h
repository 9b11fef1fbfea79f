// Text-to-number conversions under the server's regional conventions (decimal comma), strict
// as the devices' texts are checked: the whole text must be the number.
#pragma once

#include <cstdint>
#include <string_view>

#include "db/value.h"

namespace server {

// A decimal number written with a decimal comma ("1234,56", "-3", "1,5E3"); blanks around it
// are allowed. Throws std::invalid_argument ("'x' is not a valid floating point value").
double StrToFloat(std::string_view text);

// A 32-bit integer ("42", "-7"); blanks around it are allowed. Throws std::invalid_argument
// ("'x' is not a valid integer value") for anything else, out-of-range values included.
int32_t StrToInt(std::string_view text);

// A fetched value read as a number: null is 0, texts go through StrToFloat.
double AsFloat(const db::Value& value);
// A fetched value read as an integer: null is 0, other numbers are rounded, texts go through
// StrToInt.
int64_t AsInteger(const db::Value& value);

}  // namespace server
