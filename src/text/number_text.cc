/*
 * Gives the decimal_text readers and printers this server's meanings. Comma-decimal and integer
 * parsing throw a ConversionError that quotes the input, money values get '.' grouping and ','
 * cents, and hour texts are read as seconds. Decimal hours go through ParseDecimal, while clock
 * forms are split on ':' and checked digit by digit here.
 */
#include "text/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "text/decimal_text.h"

namespace text {
namespace {

[[noreturn]] void NotAnInteger(std::string_view text) {
  throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
}

bool IsDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

double StrToFloat(std::string_view text) {
  const std::optional<double> value = ParseDecimal(text, DecimalMark::kComma);
  if (!value) {
    throw ConversionError("'" + std::string(text) + "' is not a valid floating point value");
  }
  return *value;
}

int32_t StrToInt(std::string_view text) {
  const std::optional<int64_t> value = ParseInteger(text);
  // Parsed as int64 first, so an out-of-range value like 3000000000 gets the same message instead
  // of wrapping.
  if (!value || *value < std::numeric_limits<int32_t>::min() ||
      *value > std::numeric_limits<int32_t>::max()) {
    NotAnInteger(text);
  }
  return static_cast<int32_t>(*value);
}

int64_t StrToInt64(std::string_view text) {
  const std::optional<int64_t> value = ParseInteger(text);
  if (!value) NotAnInteger(text);
  return *value;
}

bool IsPlainInteger(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  // Eighteen digits at most always fit in int64, whose maximum has 19.
  return text.size() <= 18 && IsDigits(text);
}

std::string MoneyText(double value) {
  // llround rounds halves away from zero: 0.125 gives 12.5 cents, hence 13, and -0.5 gives -50.
  const long long cents = std::llround(value * 100.0);
  const unsigned long long magnitude =
      cents < 0 ? 0ULL - static_cast<unsigned long long>(cents) : cents;
  char whole[24];
  const size_t digits = std::to_chars(whole, whole + sizeof whole, magnitude / 100).ptr - whole;
  std::string text;
  text.reserve(digits + digits / 3 + 4);
  if (cents < 0) text += '-';
  for (size_t i = 0; i < digits; ++i) {
    // A '.' goes before each digit that leaves a multiple of three to its right: for "1234", i=1
    // leaves 3, giving "1.234".
    if (i > 0 && (digits - i) % 3 == 0) text += '.';
    text += whole[i];
  }
  text += ',';
  text += static_cast<char>('0' + magnitude % 100 / 10);
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}

std::string CurrencyText(double value) {
  std::string money = MoneyText(value);
  // The sign stays ahead of the symbol: -0.5 becomes "-R$ 0,50".
  money.insert(money.front() == '-' ? 1 : 0, "R$ ");
  return money;
}

// nearbyint in the default rounding mode rounds halves to even: 0.375*100 is exactly 37.5 and
// becomes 38.
double RoundCentsHalfEven(double value) { return std::nearbyint(value * 100.0) / 100.0; }

std::optional<int64_t> HourToSeconds(std::string_view hour) {
  if (hour.empty()) return std::nullopt;
  const bool negative = hour.front() == '-';
  if (negative) hour.remove_prefix(1);
  if (hour.find(':') == std::string_view::npos) {
    const std::optional<double> hours = ParseDecimal(hour, DecimalMark::kEither);
    // Beyond about 2.5e15 hours the seconds no longer fit.
    if (!hours || std::fabs(*hours) >= 2.5e15) return std::nullopt;
    // At the bound, 2.5e15 hours times 3600 is 9e18 seconds, still below the int64 maximum of
    // about 9.22e18.
    const int64_t seconds = std::llround(*hours * 3600.0);
    return negative ? -seconds : seconds;
  }
  std::vector<std::string_view> pieces;
  for (size_t start = 0;;) {
    const size_t colon = hour.find(':', start);
    // When no colon follows, colon - start is huge and substr takes the rest.
    pieces.push_back(hour.substr(start, colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (pieces.size() < 2 || pieces.size() > 3) return std::nullopt;
  int64_t parts[3] = {0, 0, 0};
  for (size_t k = 0; k < pieces.size(); ++k) {
    // Empty pieces ("1:") fail. The 12-digit limit keeps hours*3600 near 3.6e15, well within
    // int64. "1:30" gives 5400 and "-1:30" gives -5400.
    if (pieces[k].size() > 12 || !IsDigits(pieces[k])) return std::nullopt;
    std::from_chars(pieces[k].data(), pieces[k].data() + pieces[k].size(), parts[k]);
  }
  if (parts[1] > 59 || parts[2] > 59) return std::nullopt;
  const int64_t seconds = parts[0] * 3600 + parts[1] * 60 + parts[2];
  return negative ? -seconds : seconds;
}

}  // namespace text
