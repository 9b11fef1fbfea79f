// Oracle's external forms of NUMBER and DATE, converted to and from db::Value without passing
// through text conversions of the session (whose decimal mark and date mask are NLS settings).
//
// NUMBER travels as SQLT_VNU: a length byte, then Oracle's own bytes: an exponent byte and up to
// 20 base-100 digits. Positive numbers have exponent byte 0xC1 + e and digits d + 1, where the
// value is the sum of d_i * 100^(e - i); negative numbers store 0x3E - e and 101 - d, followed by
// a byte 102 when fewer than 20 digits follow; zero is the single byte 0x80.
//
// DATE travels as SQLT_DAT: century + 100, year of century + 100, month, day, hour + 1,
// minute + 1, second + 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "db/value.h"

namespace db::oracle {

inline constexpr size_t kNumberSize = 22;  // length byte + exponent + 20 digits
using NumberBytes = std::array<uint8_t, kNumberSize>;
using DateBytes = std::array<uint8_t, 7>;

// The exact decimal text of a NUMBER, with '.' as the mark and no exponent ("-0.05", "12").
// Infinities (which only binary floats converted into NUMBER can hold) are "Infinity" and
// "-Infinity".
std::string NumberToDecimal(const uint8_t* number);

// The value a NUMBER becomes: an integer when whole and within 18 digits; a double when that
// double renders back to the very same digits (15 significant digits or fewer); otherwise the
// exact text with the decimal comma, as db::Render would print it.
Value NumberToValue(const uint8_t* number);

// The NUMBER holding `decimal` ("-12.5", "3", ".5"); digits beyond 40 significant are rounded
// as Oracle rounds them. Returns false for text that is not a plain decimal number.
bool DecimalToNumber(std::string_view decimal, NumberBytes& out);
NumberBytes IntegerToNumber(int64_t value);
// The shortest decimal that reads back as `value` (0.1 stays 0.1). REQUIRES: finite.
NumberBytes DoubleToNumber(double value);

Date DateFromBytes(const uint8_t* bytes);
DateBytes DateToBytes(const Date& date);

}  // namespace db::oracle
