/*
 * Converts between Values and the byte forms Oracle uses for NUMBER and DATE. A NUMBER here is a
 * length byte, then an exponent byte that also carries the sign, then base-100 digits. A positive
 * digit is stored as digit+1 and a negative one as 101-digit, with 102 closing a negative number
 * of fewer than 20 digit pairs. NumberToDecimal and DecimalToNumber convert between that form and
 * plain decimal text, and the other number functions build on them. A DATE is seven bytes: century
 * and year-of-century each plus 100, month, day, then hour, minute and second each plus 1.
 */
#include "db/oracle/oracle_types.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace db::oracle {
namespace {

constexpr uint8_t kZeroExponent = 0x80;
constexpr uint8_t kNegativeTerminator = 102;
constexpr int kMaxDigitPairs = 20;

}  // namespace

// Worked trace: the bytes {4, 0xC2, 2, 24, 46} give exponent 1 and pairs "012345". The point falls
// after 4 digits, giving "0123" and "45", so the result is "123.45".
std::string NumberToDecimal(const uint8_t* number) {
  int length = number[0];
  if (length == 1 && number[1] == kZeroExponent) return "0";
  if (length == 1 && number[1] == 0) return "-Infinity";
  if (length == 2 && number[1] == 0xFF && number[2] == 101) return "Infinity";
  if (length < 1) return "0";
  const bool positive = (number[1] & 0x80) != 0;
  // A negative number stores its exponent mirrored, so both signs get a value in pairs of 100
  // here.
  int exponent = positive ? number[1] - 0xC1 : 0x3E - number[1];
  // Base-100 digits, most significant first.
  std::string pairs;
  for (int i = 2; i <= length; ++i) {
    int byte = number[i];
    if (!positive && byte == kNegativeTerminator) break;
    int digit = positive ? byte - 1 : 101 - byte;
    pairs.push_back(static_cast<char>('0' + digit / 10));
    pairs.push_back(static_cast<char>('0' + digit % 10));
  }
  // pairs holds the digits of d1 d2 ... where d1 is worth 100^exponent: the decimal point
  // sits after 2 * (exponent + 1) digits.
  int point = 2 * (exponent + 1);
  std::string integer_part;
  std::string fraction_part;
  if (point <= 0) {
    fraction_part = std::string(static_cast<size_t>(-point), '0') + pairs;
  } else if (point >= static_cast<int>(pairs.size())) {
    integer_part = pairs + std::string(point - pairs.size(), '0');
  } else {
    integer_part = pairs.substr(0, point);
    fraction_part = pairs.substr(point);
  }
  size_t first = integer_part.find_first_not_of('0');
  integer_part = first == std::string::npos ? "0" : integer_part.substr(first);
  size_t last = fraction_part.find_last_not_of('0');
  fraction_part = last == std::string::npos ? "" : fraction_part.substr(0, last + 1);
  std::string out = positive ? "" : "-";
  out += integer_part;
  if (!fraction_part.empty()) out += "." + fraction_part;
  return out;
}

// Integers of up to 18 digits become int64 and decimals of up to 15 significant digits become
// double. Anything longer stays text with a comma as the decimal mark, so "0.05" becomes a double
// and a 25-digit integer becomes a string.
Value NumberToValue(const uint8_t* number) {
  std::string decimal = NumberToDecimal(number);
  if (decimal == "Infinity") return std::numeric_limits<double>::infinity();
  if (decimal == "-Infinity") return -std::numeric_limits<double>::infinity();
  size_t dot = decimal.find('.');
  size_t sign = decimal[0] == '-' ? 1 : 0;
  if (dot == std::string::npos && decimal.size() - sign <= 18) {
    int64_t whole = 0;
    std::from_chars(decimal.data(), decimal.data() + decimal.size(), whole);
    return whole;
  }
  size_t significant = decimal.size() - sign - (dot == std::string::npos ? 0 : 1);
  if (dot != std::string::npos) {
    // Leading zeros of a fraction ("0.05") are not significant.
    size_t first = decimal.find_first_not_of("0.", sign);
    // For "12.5" the first significant digit is at 0, before the dot, giving 4 - 0 - 1 = 3 digits.
    // For "0.05" it is at 3, after the dot, giving 1 digit.
    significant = first == std::string::npos ? 0 : decimal.size() - first - (first < dot ? 1 : 0);
  }
  if (significant <= 15) {
    double value = 0;
    std::from_chars(decimal.data(), decimal.data() + decimal.size(), value);
    return value;
  }
  if (dot != std::string::npos) decimal[dot] = ',';
  return decimal;
}

// Worked trace: "123.45" gives digits "12345" with the point at 3. A zero is added in front,
// giving "012345" with the point at 4, so the exponent is 1, the exponent byte is 0xC2 and the
// digit bytes are 2, 24 and 46. Anything other than a sign, digits and one dot returns false.
bool DecimalToNumber(std::string_view decimal, NumberBytes& out) {
  out.fill(0);
  bool negative = false;
  if (!decimal.empty() && (decimal[0] == '-' || decimal[0] == '+')) {
    negative = decimal[0] == '-';
    decimal.remove_prefix(1);
  }
  std::string digits;
  int point = -1;
  for (char c : decimal) {
    if (c == '.' && point < 0) {
      point = static_cast<int>(digits.size());
    } else if (c >= '0' && c <= '9') {
      digits.push_back(c);
    } else {
      return false;
    }
  }
  if (digits.empty()) return false;
  if (point < 0) point = static_cast<int>(digits.size());
  // Drop leading zeros, moving the point with them.
  size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    out[0] = 1;
    out[1] = kZeroExponent;
    return true;
  }
  digits.erase(0, first);
  point -= static_cast<int>(first);
  // Align on base-100 pairs: the integer part must have an even number of digits.
  if (point % 2 != 0) {
    digits.insert(digits.begin(), '0');
    ++point;
  }
  if (digits.size() % 2 != 0) digits.push_back('0');
  // Round to 20 pairs.
  if (digits.size() > 2 * kMaxDigitPairs) {
    bool round_up = digits[2 * kMaxDigitPairs] >= '5';
    digits.resize(2 * kMaxDigitPairs);
    for (int i = 2 * kMaxDigitPairs - 1; round_up && i >= 0; --i) {
      if (digits[i] == '9') {
        digits[i] = '0';
      } else {
        ++digits[i];
        round_up = false;
      }
    }
    if (round_up) {
      digits.insert(0, "01");
      digits.resize(2 * kMaxDigitPairs);
      point += 2;
    }
  }
  // Trailing zero pairs are dropped, since the exponent already places the point: 100 is stored as
  // the single pair 01 with exponent 1.
  while (digits.size() >= 2 && digits.compare(digits.size() - 2, 2, "00") == 0) {
    digits.resize(digits.size() - 2);
  }
  int exponent = point / 2 - 1;
  // Exponents outside -65..62 do not fit the exponent byte, and the function returns false.
  if (exponent > 62 || exponent < -65) return false;
  int pairs = static_cast<int>(digits.size() / 2);
  out[1] = static_cast<uint8_t>(negative ? 0x3E - exponent : 0xC1 + exponent);
  for (int i = 0; i < pairs; ++i) {
    int d = (digits[2 * i] - '0') * 10 + (digits[2 * i + 1] - '0');
    out[2 + i] = static_cast<uint8_t>(negative ? 101 - d : d + 1);
  }
  int length = 1 + pairs;
  // The terminator is placed after the last digit byte. For -5 the bytes are {3, 0x3E, 96, 102}.
  if (negative && pairs < kMaxDigitPairs) out[1 + length++] = kNegativeTerminator;
  out[0] = static_cast<uint8_t>(length);
  return true;
}

NumberBytes IntegerToNumber(int64_t value) {
  NumberBytes out;
  DecimalToNumber(std::to_string(value), out);
  return out;
}

// A failed to_chars leaves an empty text, and DecimalToNumber then returns false.
NumberBytes DoubleToNumber(double value) {
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  NumberBytes out;
  DecimalToNumber(std::string_view(buf, ec == std::errc() ? end - buf : 0), out);
  return out;
}

Date DateFromBytes(const uint8_t* b) {
  // The inverse of DateToBytes: century and year-of-century are recombined, and the time fields
  // lose their +1.
  return Date{(b[0] - 100) * 100 + (b[1] - 100), b[2], b[3], b[4] - 1, b[5] - 1, b[6] - 1};
}

DateBytes DateToBytes(const Date& d) {
  return DateBytes{static_cast<uint8_t>(d.year / 100 + 100),
                   static_cast<uint8_t>(d.year % 100 + 100),
                   static_cast<uint8_t>(d.month),
                   static_cast<uint8_t>(d.day),
                   static_cast<uint8_t>(d.hour + 1),
                   static_cast<uint8_t>(d.minute + 1),
                   static_cast<uint8_t>(d.second + 1)};
}

}  // namespace db::oracle
