/*
 * Converts between doubles and positional decimal text without using the process locale. Printing
 * goes through SignificantDigits. It first tries ScaledInteger's exact integer/10^d path;
 * otherwise it rounds the scientific to_chars output to 15 digits. Either way it yields a Digits
 * record of digit characters and a point position, which AppendDecimal and SplitDecimal lay out
 * around the mark. Normalize uses the same tests to decide when a double is already the nearest to
 * its 15-digit rounding. Parsing rewrites the accepted text into the C form from_chars reads.
 */
#include "text/decimal_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace text {
namespace {

// Whole doubles below this print and normalize exactly as integers.
constexpr double kExactIntegerLimit = 1e15;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimBlanks(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

// The significant digits of |value| rounded to 15 (trailing zeros dropped) and the number of
// digits before the decimal point (`point`, may be <= 0 or beyond the digits).
struct Digits {
  // Digit characters without a terminator; only the first `count` are meaningful.
  char digits[kSignificantDigits];
  int count = 0;
  // For example, 0.00123 gives digits "123" with point -2, and 1200 gives digits "12" with point
  // 4.
  int point = 0;
};

// Reads "d.ddde[+-]XX" (the scientific form of to_chars) into `d`.
void ReadScientific(const char* begin, const char* end, Digits& d) {
  d.count = 0;
  const char* p = begin;
  // Collects mantissa digits, skipping the '.', up to the exponent marker.
  for (; p < end && *p != 'e'; ++p) {
    if (IsDigit(*p) && d.count < kSignificantDigits) d.digits[d.count++] = *p;
  }
  int exponent = 0;
  // The scientific form writes the exponent with a sign; integer from_chars accepts '-' but not
  // '+', so a '+' is skipped.
  if (p < end) std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
  // "1.25e+02" gives digits "125", exponent 2 and point 3, that is 125.
  d.point = exponent + 1;
}

// How many significant digits the shortest form of |value| has (the usual values read from a
// database have few), its text in `buf`.
int ShortestDigits(double value, char (&buf)[40], const char*& end) {
  // Without a precision, to_chars writes the shortest text that reads back to the same double. The
  // sign is dropped here and callers add it.
  end = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific).ptr;
  int count = 0;
  for (const char* p = buf; p < end && *p != 'e'; ++p) count += IsDigit(*p);
  return count;
}

// The fast path for the usual values (money, quantities): `value` is the double nearest to
// r / 10^decimals for an integer r of at most 15 digits and at most four decimals. Then r/10^d,
// computed exactly rounded from exact operands, gives back `value` itself.
bool ScaledInteger(double value, int64_t& r, int& decimals) {
  // 12.34 fails at d=0 and d=1 (12, 12.3) and succeeds at d=2 with r=1234. 0.1+0.2
  // (0.30000000000000004) fails at every scale, because 3/10 and 30/100 give 0.3, a different
  // double.
  constexpr double kScales[] = {1, 10, 100, 1000, 10000};
  for (int d = 0; d < 5; ++d) {
    double scaled = std::nearbyint(value * kScales[d]);
    // Keeps r below 10^15, so it has at most 15 digits and converts to int64 exactly.
    if (std::fabs(scaled) >= kExactIntegerLimit) return false;
    if (scaled / kScales[d] == value) {
      r = static_cast<int64_t>(scaled);
      decimals = d;
      return true;
    }
  }
  return false;
}

Digits SignificantDigits(double value) {
  Digits d;
  int64_t scaled = 0;
  int decimals = 0;
  if (ScaledInteger(value, scaled, decimals)) {
    char* end =
        std::to_chars(d.digits, d.digits + kSignificantDigits, scaled < 0 ? -scaled : scaled).ptr;
    d.count = static_cast<int>(end - d.digits);
    // r=1234 with two decimals gives count 4 and point 2, printed "12,34"; trailing zeros are then
    // dropped, so 1.50 keeps the single digit pair "15".
    d.point = d.count - decimals;
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
    return d;
  }
  char buf[40];
  const char* end = nullptr;
  if (ShortestDigits(value, buf, end) > kSignificantDigits) {
    // Re-rendered with 14 digits after the point, that is 15 significant. For 0.30000000000000004
    // this gives "3.00000000000000e-01", read back as digits "3" with point 0.
    end = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                        kSignificantDigits - 1)
              .ptr;
  }
  ReadScientific(buf, end, d);
  return d;
}

void AppendInteger(std::string& out, int64_t v) {
  char buf[24];
  auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  out.append(buf, end);
}

}  // namespace

double Normalize(double value) {
  // Zero, infinities, NaN and whole values below 10^15 are returned unchanged.
  if (!std::isfinite(value) || value == 0) return value;
  if (value == std::trunc(value) && std::fabs(value) < kExactIntegerLimit) return value;
  int64_t scaled = 0;
  int decimals = 0;
  if (ScaledInteger(value, scaled, decimals)) return value;
  char buf[40];
  const char* end = nullptr;
  // A value whose shortest form has at most 15 digits is already the nearest double of it.
  if (ShortestDigits(value, buf, end) <= kSignificantDigits) return value;
  end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                      kSignificantDigits - 1)
            .ptr;
  double rounded = value;
  // On failure from_chars leaves `rounded` as it is, so the unrounded value is the fallback.
  std::from_chars(buf, end, rounded, std::chars_format::scientific);
  return rounded;
}

DecimalParts SplitDecimal(double value) {
  DecimalParts parts;
  Digits d = SignificantDigits(value);
  // Only zero (and -0) ends with no digits: "0" loses its one digit as a trailing zero. The parts
  // stay empty and not negative.
  if (d.count == 0) return parts;
  parts.negative = value < 0;
  std::string_view digits(d.digits, static_cast<size_t>(d.count));
  if (d.point <= 0) {
    // 0.05 gives point -1, so the fraction is "0" followed by "5", that is "05".
    parts.fraction.assign(static_cast<size_t>(-d.point), '0');
    parts.fraction += digits;
  } else if (d.point >= d.count) {
    parts.integer = digits;
    // 1.2e20 gives digits "12" with point 21: the integer part is "12" followed by 19 zeros.
    parts.integer.append(static_cast<size_t>(d.point - d.count), '0');
  } else {
    parts.integer = digits.substr(0, static_cast<size_t>(d.point));
    parts.fraction = digits.substr(static_cast<size_t>(d.point));
  }
  return parts;
}

void AppendDecimal(std::string& out, double value, char mark, bool leading_zero) {
  if (!std::isfinite(value)) {
    out += std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    return;
  }
  if (value == std::trunc(value) && std::fabs(value) < kExactIntegerLimit) {
    // Whole values below 10^15 skip the digit analysis and print exactly through int64.
    AppendInteger(out, static_cast<int64_t>(value));  // also -0 -> "0"
    return;
  }
  Digits d = SignificantDigits(value);
  if (d.count == 0) {
    out += '0';
    return;
  }
  if (value < 0) out += '-';
  if (d.point <= 0) {
    if (leading_zero) out += '0';
    out += mark;
    // 0.0025 has point -2: "0" and the mark, two zeros, then "25".
    out.append(static_cast<size_t>(-d.point), '0');
    out.append(d.digits, static_cast<size_t>(d.count));
  } else if (d.point >= d.count) {
    out.append(d.digits, static_cast<size_t>(d.count));
    // Large whole values reach here: 1e20 prints "1" followed by 20 zeros, never an exponent.
    out.append(static_cast<size_t>(d.point - d.count), '0');
  } else {
    out.append(d.digits, static_cast<size_t>(d.point));
    out += mark;
    out.append(d.digits + d.point, static_cast<size_t>(d.count - d.point));
  }
}

std::string FormatDecimal(double value, char mark, bool leading_zero) {
  std::string out;
  AppendDecimal(out, value, mark, leading_zero);
  return out;
}

std::optional<double> ParseDecimal(std::string_view input, DecimalMark mark) {
  std::string_view t = TrimBlanks(input);
  auto is_mark = [mark](char c) {
    switch (mark) {
      case DecimalMark::kComma:
        return c == ',';
      case DecimalMark::kPoint:
        return c == '.';
      case DecimalMark::kEither:
        return c == ',' || c == '.';
    }
    return false;
  };
  // The C form from_chars reads: [-]digits[.digits][e[-]digits].
  std::string c_form;
  c_form.reserve(t.size());
  size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
    // A '+' is dropped because floating from_chars rejects a leading plus.
    if (t[i] == '-') c_form += '-';
    ++i;
  }
  size_t digits = 0;
  bool seen_mark = false;
  // With kComma a '.' is no mark, so "1.234,5" stops at '.' and fails below; a second mark
  // ("1,2,3") fails at once.
  for (; i < t.size() && (IsDigit(t[i]) || is_mark(t[i])); ++i) {
    if (IsDigit(t[i])) {
      c_form += t[i];
      ++digits;
    } else if (seen_mark) {
      return std::nullopt;
    } else {
      seen_mark = true;
      c_form += '.';
    }
  }
  // A text of a sign or a mark alone has no digits and fails; ",5" is accepted and becomes ".5".
  if (digits == 0) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    c_form += 'e';
    ++i;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
      if (t[i] == '-') c_form += '-';
      ++i;
    }
    size_t exponent_digits = 0;
    for (; i < t.size() && IsDigit(t[i]); ++i, ++exponent_digits) c_form += t[i];
    // An exponent marker needs digits: "1e" and "1e-" fail.
    if (exponent_digits == 0) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  double value = 0;
  const char* end = c_form.data() + c_form.size();
  auto [ptr, ec] = std::from_chars(c_form.data(), end, value, std::chars_format::general);
  // A magnitude beyond the range of a double, such as "1e400", fails here.
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int64_t> ParseInteger(std::string_view input) {
  std::string_view t = TrimBlanks(input);
  if (!t.empty() && t.front() == '+') {
    t.remove_prefix(1);
    // Integer from_chars would read "+-5" as -5 once the '+' is gone, so a sign after '+' is
    // rejected.
    if (!t.empty() && t.front() == '-') return std::nullopt;
  }
  int64_t value = 0;
  const char* end = t.data() + t.size();
  auto [ptr, ec] = std::from_chars(t.data(), end, value);
  // A value beyond int64 gives an out-of-range error, and trailing text ("12abc") leaves ptr short
  // of end; both give nullopt.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace text
