/*
 * Converts dates, numbers and text for the SQL layer. Dates are stored as "YYYY-MM-DD HH:MM:SS"
 * text, date and number masks are applied when formatting and parsing, and text is case-mapped and
 * compared over UTF-8 using Latin-1 letter rules. FormatDate and ParseDate both tokenize the mask
 * with TokenizeDateMask and then walk the tokens in order, taking month names, day names and marks
 * from SessionSettings. Numbers are split into decimal digit strings, cut or rounded by Cut, and
 * rebuilt, so rounding follows the printed digits rather than the binary value. Every rejected
 * input throws Error with kInvalidStatement and a message from sql::OraMessage.
 */
#include "db/sqlite/oracle_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "db/civil_date.h"
#include "db/error.h"
#include "sql/oracle_messages.h"
#include "text/decimal_text.h"
#include "text/utf8.h"

namespace db::sqlite {
namespace {

// Marked noreturn so that functions such as TruncDate and NextDay can end in a call to it without
// a return statement.
[[noreturn]] void Fail(const std::string& message) {
  throw Error(ErrorCategory::kInvalidStatement, message);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Subtracts 32 only for 'a'..'z'; every other byte, including UTF-8 lead and continuation bytes,
// passes through unchanged.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// ---- calendar --------------------------------------------------------------------------------

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1..12 because it indexes kDays directly with no check; every caller validates
// the month first or takes it from an existing Date.
int DaysInMonth(int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Accepts -4712..9999 but never year 0, so date arithmetic that lands in year 0 throws.
void CheckYear(int64_t year) {
  if (year < -4712 || year > 9999 || year == 0) {
    Fail(sql::OraMessage(sql::Ora::k01841));
  }
}

// ---- UTF-8 -----------------------------------------------------------------------------------

// Decodes one character at `i` and advances; an invalid byte comes back as its own value.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  const text::Utf8Char c = text::DecodeUtf8(s, i);
  i += c.length;
  return c.code_point;
}

// Appends the character at s[i], mapped by `f`, and advances. An invalid byte is copied as it
// stands: the case functions change letters, never bytes they cannot read.
template <typename F>
void AppendMapped(std::string& out, std::string_view s, size_t& i, F f) {
  // When the decoded character is invalid, the raw byte is copied rather than run through `f`, and
  // `i` still moves on by the decoded length.
  const text::Utf8Char c = text::DecodeUtf8(s, i);
  if (c.valid) {
    text::AppendUtf8(out, f(c.code_point));
  } else {
    out += s[i];
  }
  i += c.length;
}

// Lower case means a-z plus U+00DF..U+00FF, except U+00F7, which is not a letter.
bool IsLatinLower(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7);
}
// U+0178 is included so that it lowers to U+00FF, matching the special case in ToUpper.
bool IsLatinUpper(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || c == 0x178;
}
// Latin-1 case pairs differ by 0x20. For example, U+00E9 maps to U+00C9. Characters outside these
// ranges are returned unchanged.
char32_t ToUpper(char32_t c) {
  if (c == 0xDF) return c;  // ß has no single upper-case letter
  if (c == 0xFF) return 0x178;
  return IsLatinLower(c) ? c - 0x20 : c;
}
char32_t ToLower(char32_t c) {
  if (c == 0x178) return 0xFF;
  return IsLatinUpper(c) ? c + 0x20 : c;
}
// This is the test InitCap uses to find word boundaries, so digits and these letters continue a
// word and anything else ends it.
bool IsAlnum(char32_t c) {
  return IsLatinLower(c) || IsLatinUpper(c) || (c >= '0' && c <= '9') || c == 0xAA || c == 0xBA;
}

template <typename F>
std::string MapChars(std::string_view text, F f) {
  // Reserves the input size only as a hint; two-byte letters can map to a different byte length,
  // such as U+00FF mapping to U+0178.
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) AppendMapped(out, text, i, f);
  return out;
}

// ---- numbers ---------------------------------------------------------------------------------

// The digits of |v| at 15 significant digits (text/decimal_text.h): integer digits (no leading
// zeros, "" for 0) and fraction digits (no trailing zeros).
using Decimal = text::DecimalParts;

Decimal ToDecimal(double v) { return text::SplitDecimal(v); }

// Rounds (half away from zero) or truncates `d` to `places` fraction digits, in decimal.
Decimal Cut(Decimal d, int places, bool round) {
  // Works on one digit string with the point position kept separately. For 12.345 with places 2:
  // digits "12345", point 2, keep 4. digits[4] is '5', so the result rounds up to "1235", which
  // re-splits as 12.35.
  std::string digits = d.integer + d.fraction;
  int point = static_cast<int>(d.integer.size());  // digits before the decimal point
  int keep = point + places;                       // digits kept
  // Nothing lies beyond the kept digits, so the value is already exact at this precision.
  if (keep >= static_cast<int>(digits.size())) return d;
  // When keep is negative, the cut falls left of every digit. All digits are then dropped and no
  // rounding takes place. For example, 600 at places -4 becomes 0, while at places -3 it rounds to
  // 1000.
  bool up = round && keep >= 0 && digits[keep] >= '5';
  if (keep < 0) {
    digits.clear();
    keep = 0;
  } else {
    digits.resize(keep);
  }
  // Carries through trailing nines. For 9.96 at places 1, "99" becomes "00" and a leading '1' is
  // inserted. That moves the point to 2 and gives 10.
  if (up) {
    int i = keep - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits.insert(digits.begin(), '1');
      ++point;
      ++keep;
    }
  }
  // Re-split at the point; positions beyond `keep` are zeros.
  Decimal r;
  r.negative = d.negative;
  // The point starts at the integer length and only ever grows, so this branch means the integer
  // part was empty.
  if (point <= 0) {
    r.fraction = std::string(-point, '0') + digits;
  } else {
    std::string padded = digits;
    // Pads back the integer digits that were cut away. For 1234 at places -2, digits "12" become
    // "1200".
    if (static_cast<int>(padded.size()) < point) padded.append(point - padded.size(), '0');
    r.integer = padded.substr(0, point);
    r.fraction = padded.substr(point);
  }
  while (!r.integer.empty() && r.integer.front() == '0') r.integer.erase(0, 1);
  while (!r.fraction.empty() && r.fraction.back() == '0') r.fraction.pop_back();
  // A value that cuts to zero loses its sign, so -0.004 rounded to 2 places gives 0, not -0.
  if (r.integer.empty() && r.fraction.empty()) r.negative = false;
  return r;
}

double FromDecimal(const Decimal& d) {
  // Builds text such as "-12.35" and reads it back with a point mark; if parsing fails, the result
  // is 0.0.
  std::string s = (d.negative ? "-" : "") + (d.integer.empty() ? "0" : d.integer);
  if (!d.fraction.empty()) s += "." + d.fraction;
  return text::ParseDecimal(s, text::DecimalMark::kPoint).value_or(0.0);
}

// 0 = Sunday ... 6 = Saturday.
int DayOfWeek(const Date& d) {
  // The +4 maps day 0 of DaysFromCivil to 4 (Thursday). C++ % keeps the dividend's sign, so day -5
  // gives -1, which the next line turns into 6.
  int64_t dow = (DaysFromCivil(d.year, d.month, d.day) + 4) % 7;
  return static_cast<int>(dow < 0 ? dow + 7 : dow);
}

int DayOfYear(const Date& d) {
  // Gives 1 for January 1, counting in the date's own year.
  return static_cast<int>(DaysFromCivil(d.year, d.month, d.day) - DaysFromCivil(d.year, 1, 1) + 1);
}

// The Monday that starts the ISO week of `d`, in days since the epoch.
int64_t IsoWeekStart(const Date& d) {
  int64_t days = DaysFromCivil(d.year, d.month, d.day);
  // (DayOfWeek + 6) % 7 counts days since Monday: Monday gives 0 and Sunday gives 6.
  return days - (DayOfWeek(d) + 6) % 7;
}

// ISO 8601 week number: weeks start on Monday; week 1 holds the year's first Thursday.
int IsoWeek(const Date& d) {
  // The Thursday of the week fixes which year the week belongs to. For 2021-01-01, a Friday, the
  // Thursday is 2020-12-31, which is 365 days after 2020-01-01, so the result is week 53.
  int64_t thursday = IsoWeekStart(d) + 3;
  Date t = CivilFromDays(thursday);
  return static_cast<int>((thursday - DaysFromCivil(t.year, 1, 1)) / 7 + 1);
}

// ---- date masks ------------------------------------------------------------------------------

enum class Element {
  kLiteral,
  kDD,
  kMM,
  kYYYY,
  kYYY,
  kYY,
  kY,
  kRRRR,
  kRR,
  kHH24,
  kHH12,
  kMI,
  kSS,
  kMONTH,
  kMON,
  kAM,
  kPM,
  kFM,
  kFX,
  kDDD,
  kD,
  kDAY,
  kDY,
  kQ,
  kWW,
  kIW,
};

// One mask element, produced by TokenizeDateMask and consumed in order by FormatDate and
// ParseDate.
struct Token {
  Element element;
  std::string text;  // kLiteral: the text; others: the letters as written (for their case)
};

// Splits a date mask into tokens. Double-quoted text becomes one literal, and an unterminated
// quote throws. Other non-letters become one-character literals, except digits, which throw. A run
// of letters must start with a name in kNames, matched case-insensitively; the first entry that
// matches wins, and unmatched letters throw. For example, "DD-Mon-YYYY" yields DD, "-", MON, "-"
// and YYYY.
std::vector<Token> TokenizeDateMask(std::string_view mask) {
  struct Name {
    const char* name;
    Element element;
  };
  // Longest names first so that "MONTH" wins over "MON" and "MM".
  static constexpr Name kNames[] = {
      {"MONTH", Element::kMONTH}, {"HH24", Element::kHH24}, {"HH12", Element::kHH12},
      {"YYYY", Element::kYYYY},   {"RRRR", Element::kRRRR}, {"YYY", Element::kYYY},
      {"MON", Element::kMON},     {"DDD", Element::kDDD},   {"DAY", Element::kDAY},
      {"A.M.", Element::kAM},     {"P.M.", Element::kPM},   {"DD", Element::kDD},
      {"MM", Element::kMM},       {"YY", Element::kYY},     {"RR", Element::kRR},
      {"HH", Element::kHH12},     {"MI", Element::kMI},     {"SS", Element::kSS},
      {"AM", Element::kAM},       {"PM", Element::kPM},     {"FM", Element::kFM},
      {"FX", Element::kFX},       {"DY", Element::kDY},     {"WW", Element::kWW},
      {"IW", Element::kIW},       {"Y", Element::kY},       {"D", Element::kD},
      {"Q", Element::kQ},
  };
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < mask.size()) {
    char c = mask[i];
    if (c == '"') {
      size_t end = mask.find('"', i + 1);
      if (end == std::string_view::npos) Fail(sql::OraMessage(sql::Ora::k01821));
      tokens.push_back({Element::kLiteral, std::string(mask.substr(i + 1, end - i - 1))});
      i = end + 1;
      continue;
    }
    if (!IsAsciiAlpha(c)) {
      if (IsDigit(c)) Fail(sql::OraMessage(sql::Ora::k01821));
      tokens.push_back({Element::kLiteral, std::string(1, c)});
      ++i;
      continue;
    }
    bool found = false;
    for (const Name& n : kNames) {
      size_t len = std::char_traits<char>::length(n.name);
      // Skips names longer than the rest of the mask, so the comparison below never reads past its
      // end.
      if (i + len > mask.size()) continue;
      bool match = true;
      for (size_t k = 0; k < len && match; ++k) match = AsciiUpper(mask[i + k]) == n.name[k];
      if (match) {
        // Keeps the letters exactly as written, so CaseLike can copy their case onto names and
        // AM/PM markers later.
        tokens.push_back({n.element, std::string(mask.substr(i, len))});
        i += len;
        found = true;
        break;
      }
    }
    if (!found) Fail(sql::OraMessage(sql::Ora::k01821));
  }
  return tokens;
}

// Applies the case of the mask letters ("MONTH", "Month", "month") to an upper-case name.
std::string CaseLike(std::string_view written, const std::string& upper_name) {
  if (written.size() >= 2 && written[0] >= 'A' && written[0] <= 'Z' && written[1] >= 'a' &&
      written[1] <= 'z') {
    return InitCap(upper_name);
  }
  if (!written.empty() && written[0] >= 'a' && written[0] <= 'z') return Lower(upper_name);
  return upper_name;
}

// Width is a minimum, not a limit: 12345 with width 2 prints in full. A negative value keeps its
// '-' within the zero-padded width.
std::string Padded(int64_t value, int width, bool fill) {
  char buf[32];
  if (fill) {
    std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(value));
  } else {
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
  }
  return buf;
}

// Maps a two-digit year into a century chosen by the current year. With 2024 (cy 24), 30 gives
// 2030 and 75 gives 1975. With 2070 (cy 70), 30 gives 2130 and 75 gives 2075.
int RrYear(int two_digits, int current_year) {
  int cy = current_year % 100;
  int century = current_year - cy;
  if (two_digits < 50) return cy < 50 ? century + two_digits : century + 100 + two_digits;
  return cy < 50 ? century - 100 + two_digits : century + two_digits;
}

}  // namespace

// ---- dates -----------------------------------------------------------------------------------

std::string StoreDate(const Date& d) {
  // Zero-padded fields give a fixed 19-character layout. ParseStoredDate reads this layout back
  // when the year prints as four digits.
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour,
                d.minute, d.second);
  return buf;
}

std::optional<Date> ParseStoredDate(std::string_view t) {
  // Reads exactly `len` digits at `at`, with no sign, and fails on any short or non-digit field.
  auto num = [&](size_t at, size_t len, int& out) {
    if (at + len > t.size()) return false;
    int v = 0;
    for (size_t k = at; k < at + len; ++k) {
      if (!IsDigit(t[k])) return false;
      v = v * 10 + (t[k] - '0');
    }
    out = v;
    return true;
  };
  Date d;
  // Only the 10-character date and the 19-character date-time forms are accepted. In the shorter
  // form, the time fields keep the values of a default Date.
  if (t.size() != 10 && t.size() != 19) return std::nullopt;
  if (!num(0, 4, d.year) || t[4] != '-' || !num(5, 2, d.month) || t[7] != '-' ||
      !num(8, 2, d.day)) {
    return std::nullopt;
  }
  if (t.size() == 19 && (t[10] != ' ' || !num(11, 2, d.hour) || t[13] != ':' ||
                         !num(14, 2, d.minute) || t[16] != ':' || !num(17, 2, d.second))) {
    return std::nullopt;
  }
  // Checks the day against the real month length, so "2023-02-29" is rejected while "2024-02-29"
  // is accepted.
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysInMonth(d.year, d.month) ||
      d.hour > 23 || d.minute > 59 || d.second > 59) {
    return std::nullopt;
  }
  return d;
}

Date AddDays(const Date& date, double days) {
  // Converts the fraction of a day to whole seconds by rounding. For example, 0.5 days adds 43200
  // seconds and 1/24 adds 3600. CheckYear then rejects results outside the allowed years.
  Date r = FromEpochSeconds(ToEpochSeconds(date) + std::llround(days * 86400.0));
  CheckYear(r.year);
  return r;
}

// The result is fractional. Twelve hours apart gives 0.5, and the result is negative when `later`
// is earlier.
double DaysBetween(const Date& later, const Date& earlier) {
  return static_cast<double>(ToEpochSeconds(later) - ToEpochSeconds(earlier)) / 86400.0;
}

Date AddMonths(const Date& date, int64_t months) {
  // Counts months on one linear index so that any number of months, positive or negative, is a
  // single addition.
  int64_t index = static_cast<int64_t>(date.year) * 12 + (date.month - 1) + months;
  // Divides with floor for negative indexes: index -1 gives year -1, and the next line then gives
  // month 12. An index that falls in year 0 throws in CheckYear.
  int64_t year = index >= 0 ? index / 12 : -((-index + 11) / 12);
  CheckYear(year);
  Date r = date;
  r.year = static_cast<int>(year);
  r.month = static_cast<int>(index - year * 12) + 1;
  int last = DaysInMonth(r.year, r.month);
  // The result goes to the last day of the month when the source is the last day of its month or
  // the target month is shorter. For example, Jan 31 plus one month is Feb 28 or 29, and Feb 28,
  // 2023 plus one month is Mar 31.
  if (date.day == DaysInMonth(date.year, date.month) || r.day > last) r.day = last;
  return r;
}

// Keeps the time of day and replaces only the day.
Date LastDay(const Date& date) {
  Date r = date;
  r.day = DaysInMonth(date.year, date.month);
  return r;
}

Date TruncDate(const Date& date, std::string_view unit) {
  std::string u = Upper(unit);
  Date r = date;
  // The time is cleared before any unit is examined. The HH and MI branches then restore the
  // fields they keep.
  r.hour = r.minute = r.second = 0;
  if (u == "DD" || u == "DDD" || u == "J") return r;
  if (u == "MM" || u == "MONTH" || u == "MON") {
    r.day = 1;
    return r;
  }
  if (u == "YYYY" || u == "RRRR" || u == "YEAR" || u == "YY" || u == "RR" || u == "Y" ||
      u == "SYYYY" || u == "YYY") {
    r.day = 1;
    r.month = 1;
    return r;
  }
  if (u == "Q") {
    r.day = 1;
    r.month = (r.month - 1) / 3 * 3 + 1;
    return r;
  }
  if (u == "D" || u == "DY" || u == "DAY") {
    // Steps back to the preceding Sunday, since DayOfWeek counts Sunday as 0.
    return CivilFromDays(DaysFromCivil(r.year, r.month, r.day) - DayOfWeek(r));
  }
  if (u == "IW") return CivilFromDays(IsoWeekStart(r));
  if (u == "WW") {  // the weekday of the year's first day starts each week
    // Moves back to the start of a seven-day block counted from January 1. For example, day of
    // year 10 moves back 2 days to day 8.
    return CivilFromDays(DaysFromCivil(r.year, r.month, r.day) - (DayOfYear(r) - 1) % 7);
  }
  if (u == "HH" || u == "HH12" || u == "HH24") {
    r.hour = date.hour;
    return r;
  }
  if (u == "MI") {
    r.hour = date.hour;
    r.minute = date.minute;
    return r;
  }
  // An unknown unit throws here; Fail never returns, so no value is needed after it.
  Fail(sql::OraMessage(sql::Ora::k01899));
}

Date RoundDate(const Date& date, std::string_view unit) {
  std::string u = Upper(unit);
  // TruncDate runs first, so an unknown unit has already thrown, and the final else branch only
  // sees the year names.
  Date t = TruncDate(date, u);
  bool up = false;
  Date next = t;
  if (u == "DD" || u == "DDD" || u == "J") {
    up = date.hour >= 12;
    next = AddDays(t, 1);
  } else if (u == "MM" || u == "MONTH" || u == "MON") {
    up = date.day >= 16;
    next = AddMonths(t, 1);
  } else if (u == "Q") {
    int in_quarter = (date.month - 1) % 3;
    // In a quarter, the third month always rounds up, the second month rounds up from day 16, and
    // the first month never does.
    up = in_quarter == 2 || (in_quarter == 1 && date.day >= 16);
    next = AddMonths(t, 3);
  } else if (u == "HH" || u == "HH12" || u == "HH24") {
    up = date.minute >= 30;
    next = AddDays(t, 1.0 / 24);
  } else if (u == "MI") {
    up = date.second >= 30;
    next = AddDays(t, 1.0 / 1440);
  } else if (u == "D" || u == "DY" || u == "DAY" || u == "IW" || u == "WW") {
    // Weeks round at their middle (three and a half days in).
    up = DaysBetween(date, t) >= 3.5;
    next = AddDays(t, 7);
  } else {  // years
    up = date.month >= 7;
    next = AddMonths(t, 12);
  }
  return up ? next : t;
}

// The input is upper-cased and compared as given against the session's full names and
// abbreviations. A prefix of at least three characters of a full name also matches. day_names is
// indexed by DayOfWeek, so entry 0 must be Sunday. The first matching index wins, and no match
// throws.
Date NextDay(const Date& date, std::string_view day, const SessionSettings& session) {
  std::string wanted = Upper(day);
  for (int i = 0; i < 7; ++i) {
    const std::string& name = session.day_names[i];
    bool match = wanted == name || wanted == session.day_abbreviations[i] ||
                 (CharLength(wanted) >= 3 && name.starts_with(wanted));
    if (match) {
      // Counts days forward to the wanted weekday. From a Wednesday (3) to a Monday (1), the count
      // is (1-3+7)%7 = 5. The same weekday gives 0, which becomes a full week ahead.
      int ahead = (i - DayOfWeek(date) + 7) % 7;
      return AddDays(date, ahead == 0 ? 7 : ahead);
    }
  }
  Fail(sql::OraMessage(sql::Ora::k01846));
}

std::string FormatDate(const Date& d, std::string_view mask, const SessionSettings& session) {
  std::string out;
  bool fm = false;
  // MONTH and DAY are padded with spaces to the longest session name, in characters, unless FM is
  // in effect.
  size_t longest_month = 0;
  for (const std::string& m : session.month_names)
    longest_month = std::max(longest_month, CharLength(m));
  size_t longest_day = 0;
  for (const std::string& m : session.day_names) {
    longest_day = std::max(longest_day, CharLength(m));
  }
  for (const Token& t : TokenizeDateMask(mask)) {
    switch (t.element) {
      case Element::kLiteral:
        out += t.text;
        break;
      case Element::kFM:
        // Each FM toggles padding, so a second FM in the mask turns padding back on for the
        // elements after it.
        fm = !fm;
        break;
      case Element::kFX:
        break;
      case Element::kDD:
        out += Padded(d.day, 2, !fm);
        break;
      case Element::kDDD: {
        int64_t doy = DaysFromCivil(d.year, d.month, d.day) - DaysFromCivil(d.year, 1, 1) + 1;
        out += Padded(doy, 3, !fm);
        break;
      }
      case Element::kMM:
        out += Padded(d.month, 2, !fm);
        break;
      case Element::kYYYY:
      case Element::kRRRR:
        out += Padded(d.year, 4, !fm);
        break;
      case Element::kYYY:
        // Only the low digits are printed, zero-filled: 2024 gives "024" for YYY, "24" for YY and
        // "4" for Y.
        out += Padded(d.year % 1000, 3, !fm);
        break;
      case Element::kYY:
      case Element::kRR:
        out += Padded(d.year % 100, 2, !fm);
        break;
      case Element::kY:
        out += Padded(d.year % 10, 1, !fm);
        break;
      case Element::kHH24:
        out += Padded(d.hour, 2, !fm);
        break;
      case Element::kHH12:
        // Hours 0 and 12 print as 12, so 00:30 shows as "12" and 13:00 shows as "01".
        out += Padded(d.hour % 12 == 0 ? 12 : d.hour % 12, 2, !fm);
        break;
      case Element::kMI:
        out += Padded(d.minute, 2, !fm);
        break;
      case Element::kSS:
        out += Padded(d.second, 2, !fm);
        break;
      case Element::kAM:
      case Element::kPM: {
        // The marker follows the hour, not which of AM or PM was written. Dots in the written
        // element select the dotted form.
        std::string marker = d.hour < 12 ? "AM" : "PM";
        if (t.text.find('.') != std::string::npos) marker = d.hour < 12 ? "A.M." : "P.M.";
        out += CaseLike(t.text, marker);
        break;
      }
      case Element::kMONTH: {
        std::string name = CaseLike(t.text, session.month_names[d.month - 1]);
        out += name;
        if (!fm) out.append(longest_month - CharLength(name), ' ');
        break;
      }
      case Element::kMON:
        // MON is the first three characters of the full month name, not a separate abbreviation
        // list.
        out += CaseLike(t.text, CharSubstr(session.month_names[d.month - 1], 0, 3));
        break;
      case Element::kD:
        // D counts Sunday as 1 through Saturday as 7 and is never zero-filled, as Q below.
        out += Padded(DayOfWeek(d) + 1, 1, false);
        break;
      case Element::kDAY: {
        std::string name = CaseLike(t.text, session.day_names[DayOfWeek(d)]);
        out += name;
        if (!fm) out.append(longest_day - CharLength(name), ' ');
        break;
      }
      case Element::kDY:
        out += CaseLike(t.text, session.day_abbreviations[DayOfWeek(d)]);
        break;
      case Element::kQ:
        out += Padded((d.month - 1) / 3 + 1, 1, false);
        break;
      case Element::kWW:
        // Weeks are counted in seven-day blocks from January 1, matching the WW unit of TruncDate.
        out += Padded((DayOfYear(d) - 1) / 7 + 1, 2, !fm);
        break;
      case Element::kIW:
        out += Padded(IsoWeek(d), 2, !fm);
        break;
    }
  }
  return out;
}

// Matches the tokens in order. Once only blanks remain, the remaining elements are skipped and
// take defaults: year and month from `now`, day 1, and time 00:00:00. Fields are range-checked
// only after the whole text is read, in the order year, month, day, hour, minute, second.
Date ParseDate(std::string_view text, std::string_view mask, const SessionSettings& session,
               const Date& now) {
  std::optional<int64_t> year, month, day, hour, minute, second;
  std::optional<bool> pm;
  bool hour12 = false;
  size_t i = 0;
  auto skip_blanks = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  auto at_end = [&] {
    size_t k = i;
    while (k < text.size() && text[k] == ' ') ++k;
    return k == text.size();
  };
  // Skips blanks and takes an optional sign and up to `max_digits` digits. If no digit is found,
  // it returns nullopt at the end of the text and throws otherwise. The digit limit lets
  // unseparated text such as "20240105" work with "YYYYMMDD".
  auto read_number = [&](size_t max_digits, size_t* digits_read) -> std::optional<int64_t> {
    skip_blanks();
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
      negative = text[i] == '-';
      ++i;
    }
    int64_t v = 0;
    size_t n = 0;
    while (i < text.size() && n < max_digits && IsDigit(text[i])) {
      v = v * 10 + (text[i++] - '0');
      ++n;
    }
    if (digits_read) *digits_read = n;
    if (n == 0) {
      if (i >= text.size()) return std::nullopt;
      Fail(sql::OraMessage(sql::Ora::k01858));
    }
    return negative ? -v : v;
  };
  for (const Token& t : TokenizeDateMask(mask)) {
    // Stopping as soon as only blanks are left is what allows short input, such as a date without
    // a time under a mask that has one.
    if (at_end()) {
      i = text.size();
      break;
    }
    size_t n = 0;
    switch (t.element) {
      case Element::kFM:
      case Element::kFX:
        break;
      case Element::kLiteral: {
        // Any run of punctuation or blanks stands for any separator.
        size_t start = i;
        // Consumes any run of ASCII non-alphanumerics, even an empty one, whatever the mask
        // literal was. So "2024/01/05" matches "YYYY-MM-DD".
        while (i < text.size() && !IsDigit(text[i]) && !IsAsciiAlpha(text[i]) &&
               static_cast<unsigned char>(text[i]) < 0x80) {
          ++i;
        }
        // A quoted word starting with a letter must appear exactly, case included, when no
        // separator was consumed.
        if (i == start && IsAsciiAlpha(t.text[0])) {
          // A literal word must be there as written.
          if (text.substr(i, t.text.size()) != t.text) {
            Fail(sql::OraMessage(sql::Ora::k01861));
          }
          i += t.text.size();
        }
        break;
      }
      case Element::kDD:
        day = read_number(2, nullptr);
        break;
      case Element::kDDD:
        // DDD is read and then discarded; it never sets the date.
        read_number(3, nullptr);
        break;
      case Element::kMM:
        month = read_number(2, nullptr);
        break;
      case Element::kYYYY:
        year = read_number(4, nullptr);
        break;
      case Element::kYYY:
      case Element::kYY:
      case Element::kY: {
        size_t width = t.element == Element::kYYY ? 3 : t.element == Element::kYY ? 2 : 1;
        auto v = read_number(width, &n);
        if (v) {
          int64_t unit = width == 3 ? 1000 : width == 2 ? 100 : 10;
          // Takes the higher digits from the current year. With `now` in 2024, YY "7" gives 2007
          // and Y "5" gives 2025.
          year = now.year - now.year % unit + *v;
        }
        break;
      }
      case Element::kRR:
      case Element::kRRRR: {
        auto v = read_number(4, &n);
        // RR and RRRR both read up to four digits. Two or fewer go through RrYear; longer values
        // are used as written.
        if (v) year = n <= 2 ? RrYear(static_cast<int>(*v), now.year) : *v;
        break;
      }
      case Element::kHH24:
        hour = read_number(2, nullptr);
        break;
      case Element::kHH12:
        hour = read_number(2, nullptr);
        hour12 = true;
        break;
      case Element::kMI:
        minute = read_number(2, nullptr);
        break;
      case Element::kSS:
        second = read_number(2, nullptr);
        break;
      case Element::kAM:
      case Element::kPM: {
        skip_blanks();
        // Reads as many characters as the written element has, so "AM" checks two characters and
        // "A.M." checks four. The word is upper-cased, so case is ignored.
        std::string word = Upper(text.substr(i, t.text.size()));
        if (word == "AM" || word == "A.M.") {
          pm = false;
        } else if (word == "PM" || word == "P.M.") {
          pm = true;
        } else {
          Fail(sql::OraMessage(sql::Ora::k01855));
        }
        i += t.text.size();
        break;
      }
      case Element::kMONTH:
      case Element::kMON: {
        skip_blanks();
        // The text is upper-cased before comparing, so the session month names must be in upper
        // case to match.
        std::string rest = Upper(text.substr(i));
        bool matched = false;
        // Full names first, then the three-letter abbreviations.
        for (int pass = 0; pass < 2 && !matched; ++pass) {
          for (int m = 0; m < 12 && !matched; ++m) {
            std::string name =
                pass == 0 ? session.month_names[m] : CharSubstr(session.month_names[m], 0, 3);
            if (rest.compare(0, name.size(), name) == 0) {
              month = m + 1;
              i += name.size();
              matched = true;
            }
          }
        }
        if (!matched) Fail(sql::OraMessage(sql::Ora::k01843));
        break;
      }
      case Element::kD:
        read_number(1, nullptr);
        break;
      case Element::kDAY:
      case Element::kDY:
      case Element::kQ:
      case Element::kWW:
      case Element::kIW:
        // These elements can be formatted but not parsed; any of them in a parse mask throws.
        Fail(sql::OraMessage(sql::Ora::k01821));
    }
  }
  // Text left after the last element, other than blanks, throws.
  if (!at_end()) Fail(sql::OraMessage(sql::Ora::k01830));

  Date d;
  d.year = static_cast<int>(year.value_or(now.year));
  CheckYear(year.value_or(now.year));
  int64_t m = month.value_or(now.month);
  if (m < 1 || m > 12) Fail(sql::OraMessage(sql::Ora::k01843));
  d.month = static_cast<int>(m);
  int64_t dd = day.value_or(1);
  if (dd < 1 || dd > 31) Fail(sql::OraMessage(sql::Ora::k01847));
  if (dd > DaysInMonth(d.year, d.month)) Fail(sql::OraMessage(sql::Ora::k01839));
  d.day = static_cast<int>(dd);
  int64_t h = hour.value_or(0);
  if (hour12) {
    if (h < 1 || h > 12) Fail(sql::OraMessage(sql::Ora::k01849));
    // Maps 12 AM to 0, 12 PM to 12 and 1 PM to 13. Without an AM/PM element, the hour is taken as
    // AM. With HH24, any AM/PM value is ignored.
    h = h % 12 + (pm.value_or(false) ? 12 : 0);
  }
  if (h < 0 || h > 23) Fail(sql::OraMessage(sql::Ora::k01850));
  int64_t mi = minute.value_or(0);
  if (mi < 0 || mi > 59) Fail(sql::OraMessage(sql::Ora::k01851));
  int64_t s = second.value_or(0);
  if (s < 0 || s > 59) Fail(sql::OraMessage(sql::Ora::k01852));
  d.hour = static_cast<int>(h);
  d.minute = static_cast<int>(mi);
  d.second = static_cast<int>(s);
  return d;
}

// ---- numbers ---------------------------------------------------------------------------------

std::string NumberText(double value, const SessionSettings& session) {
  if (!std::isfinite(value)) Fail(sql::OraMessage(sql::Ora::k01426));
  // Rejects infinity and NaN before formatting, using the session's decimal mark.
  return text::FormatDecimal(value, session.decimal_mark, /*leading_zero=*/false);
}

// The mask is an optional FM prefix, then 9, 0, G or ',' for the integer part, one D or '.', and
// then 9 or 0 for the fraction. Anything else throws. Example: 1234.5 with "9,990.00" gives "
// 1,234.50", where the leading blank holds the sign's place.
std::string FormatNumber(double value, std::string_view mask, const SessionSettings& session) {
  bool fm = false;
  std::string_view m = mask;
  if (m.size() >= 2 && AsciiUpper(m[0]) == 'F' && AsciiUpper(m[1]) == 'M') {
    fm = true;
    m.remove_prefix(2);
  }
  std::string int_mask, frac_mask;
  bool in_fraction = false;
  // D prints the session's decimal mark, '.' a point; G the session's group mark, ',' a comma.
  char decimal_mark = session.decimal_mark;
  for (char c : m) {
    char u = AsciiUpper(c);
    if (u == 'D' || u == '.') {
      if (in_fraction) Fail(sql::OraMessage(sql::Ora::k01481));
      in_fraction = true;
      if (u == '.') decimal_mark = '.';
      continue;
    }
    if (u != '9' && u != '0' && u != 'G' && u != ',') Fail(sql::OraMessage(sql::Ora::k01481));
    if (in_fraction && (u == 'G' || u == ',')) Fail(sql::OraMessage(sql::Ora::k01481));
    (in_fraction ? frac_mask : int_mask) += u;
  }
  bool has_point = in_fraction;
  if (!std::isfinite(value)) Fail(sql::OraMessage(sql::Ora::k01426));
  // Rounds to as many places as there are fraction elements before counting integer digits. As a
  // result, 99.96 with "99.9" becomes 100.0, which then overflows.
  Decimal d = Cut(ToDecimal(value), static_cast<int>(frac_mask.size()), true);
  size_t int_slots = 0;
  for (char c : int_mask) int_slots += c == '9' || c == '0';
  // When the integer digits need more slots than the mask has, the result is all '#', one longer
  // than the whole mask including any FM.
  if (d.integer.size() > int_slots) return std::string(mask.size() + 1, '#');

  // Integer part, right to left; a '0' element forces digits from its position rightwards.
  size_t first_zero = int_mask.find('0');
  std::string integer;
  size_t next_digit = d.integer.size();
  for (size_t k = int_mask.size(); k-- > 0;) {
    char c = int_mask[k];
    bool forced = first_zero != std::string::npos && k >= first_zero;
    if (c == '9' || c == '0') {
      if (next_digit > 0) {
        integer.insert(integer.begin(), d.integer[--next_digit]);
      } else if (forced) {
        integer.insert(integer.begin(), '0');
      } else if (!fm) {
        integer.insert(integer.begin(), ' ');
      }
    } else {  // group separator: printed only between printed digits
      // A separator is printed only if a digit or a forced zero will appear to its left; otherwise
      // it becomes a blank, or nothing under FM.
      bool digits_left = next_digit > 0 || (first_zero != std::string::npos && k > first_zero);
      if (digits_left) {
        integer.insert(integer.begin(), c == ',' ? ',' : session.group_mark);
      } else if (!fm) {
        integer.insert(integer.begin(), ' ');
      }
    }
  }
  std::string fraction;
  for (size_t k = 0; k < frac_mask.size(); ++k) {
    fraction += k < d.fraction.size() ? d.fraction[k] : '0';
  }
  if (fm) {
    // FM drops trailing zeros that only '9' elements asked for.
    size_t last_zero_element = frac_mask.rfind('0');
    size_t keep = last_zero_element == std::string::npos ? 0 : last_zero_element + 1;
    while (fraction.size() > keep && fraction.back() == '0') fraction.pop_back();
  }
  std::string trimmed = integer;
  while (!trimmed.empty() && trimmed.front() == ' ') trimmed.erase(0, 1);
  // When no digit was printed and there is no fraction, the last slot becomes '0'. So 0 with "999"
  // gives "   0", or "0" under FM.
  if (trimmed.empty() && fraction.empty()) {
    if (!integer.empty())
      integer.back() = '0';
    else
      integer = "0";
  }
  // The sign, or its blank, goes right after the leading blanks, next to the first printed
  // character: "   -0.50", not "-   0.50".
  size_t lead = 0;
  while (lead < integer.size() && integer[lead] == ' ') ++lead;
  std::string out = integer.substr(0, lead);
  if (d.negative) {
    out += '-';
  } else if (!fm) {
    out += ' ';
  }
  out += integer.substr(lead);
  if (has_point) {
    out += decimal_mark;
    out += fraction;
  }
  return out;
}

Value ParseNumber(std::string_view text, const SessionSettings& session) {
  // Whole-number text comes back as an integer Value; anything else is parsed as a double.
  if (std::optional<int64_t> integer = text::ParseInteger(text)) return *integer;
  text::DecimalMark mark =
      session.decimal_mark == '.' ? text::DecimalMark::kPoint : text::DecimalMark::kComma;
  if (session.decimal_mark != '.' && session.decimal_mark != ',') {
    // An unusual mark: read it as the comma would be read.
    std::string copy(text);
    // Turns every occurrence of the unusual mark into ',' and reparses the copy with a
    // default-constructed SessionSettings.
    for (char& c : copy) {
      if (c == session.decimal_mark) c = ',';
    }
    return ParseNumber(copy, SessionSettings{});
  }
  std::optional<double> number = text::ParseDecimal(text, mark);
  if (!number) Fail(sql::OraMessage(sql::Ora::k01722));
  return *number;
}

Value ParseSqlNumber(std::string_view text) {
  // A fixed setting with a point mark and comma group, built once on first use.
  static const SessionSettings dot = [] {
    SessionSettings s;
    s.decimal_mark = '.';
    s.group_mark = ',';
    return s;
  }();
  // Prefixes "0" only when the text starts with '.', so ".5" is parsed as "0.5"; "-.5" is not
  // changed.
  if (!text.empty() && text.front() == '.') return ParseNumber("0" + std::string(text), dot);
  return ParseNumber(text, dot);
}

double RoundDecimal(double value, int places) {
  if (!std::isfinite(value)) return value;
  // Rounds in decimal through Cut, and `places` may be negative: 1234 at -2 gives 1200, and 1250
  // at -2 gives 1300. Infinity and NaN pass through unchanged.
  return FromDecimal(Cut(ToDecimal(value), places, true));
}

double TruncDecimal(double value, int places) {
  if (!std::isfinite(value)) return value;
  return FromDecimal(Cut(ToDecimal(value), places, false));
}

// ---- text ------------------------------------------------------------------------------------

std::string Upper(std::string_view text) { return MapChars(text, ToUpper); }
std::string Lower(std::string_view text) { return MapChars(text, ToLower); }

// A letter or digit right after a non-alphanumeric is upper-cased, and every later one is
// lower-cased. So "hello wORLD" gives "Hello World" and "3rd" stays "3rd". Invalid bytes bypass
// the lambda and leave the word state unchanged.
std::string InitCap(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool word_start = true;
  for (size_t i = 0; i < text.size();) {
    AppendMapped(out, text, i, [&word_start](char32_t c) {
      const bool alnum = IsAlnum(c);
      const char32_t mapped = alnum ? (word_start ? ToUpper(c) : ToLower(c)) : c;
      word_start = !alnum;
      return mapped;
    });
  }
  return out;
}

char32_t FirstCodePoint(std::string_view text) {
  size_t i = 0;
  // Returns 0 for empty text. An invalid first byte comes back as its own value, as NextCodePoint
  // does.
  return text.empty() ? 0 : NextCodePoint(text, i);
}

size_t CharLength(std::string_view text) { return text::Utf8CharacterCount(text); }

// `start` and `count` count characters, not bytes. A negative count takes the rest of the text,
// and a start past the end gives "".
std::string CharSubstr(std::string_view text, size_t start, int64_t count) {
  size_t i = 0;
  for (size_t k = 0; k < start && i < text.size(); ++k) NextCodePoint(text, i);
  size_t begin = i;
  if (count < 0) return std::string(text.substr(begin));
  for (int64_t k = 0; k < count && i < text.size(); ++k) NextCodePoint(text, i);
  return std::string(text.substr(begin, i - begin));
}

namespace {

// Base letter of a Latin-1 letter (lower case), and an accent rank (0 = none).
struct Weight {
  char32_t base;
  int accent;
  // 1 for an upper-case letter, 0 otherwise; this is compared only when base and accent tie.
  int upper;
};

// Characters outside these ranges, including lower-case ASCII and Latin-1 non-letters, weigh as
// themselves with accent 0 and lower case.
Weight WeightOf(char32_t c) {
  // Base letters of U+00C0..U+00FF, lower-cased; '\0' where the character is not a letter.
  static constexpr char kBase[] =
      "aaaaaaaceeeeiiii"    // C0-CF
      "dnooooo\0ouuuuyts"   // D0-DF (D7 is the multiplication sign, DE thorn, DF sharp s)
      "aaaaaaaceeeeiiii"    // E0-EF
      "dnooooo\0ouuuuyty";  // F0-FF
  Weight w{c, 0, 0};
  // Gives ASCII capitals their lower-case base, so 'A' and 'a' tie until the case level.
  if (c >= 'A' && c <= 'Z') return {c + 32, 0, 1};
  if (c >= 0xC0 && c <= 0xFF && kBase[c - 0xC0] != '\0') {
    w.base = static_cast<unsigned char>(kBase[c - 0xC0]);
    // Clearing bit 0x20 makes both cases share one rank. For example, U+00E9 and U+00C9 both give
    // 0xC9 - 0xBF = 10.
    w.accent = static_cast<int>((c & ~0x20u) - 0xBF);  // same rank for both cases
    w.upper = IsLatinUpper(c) ? 1 : 0;
    if (c == 0xC6 || c == 0xE6) w.base = 'a';  // æ sorts with a
  } else if (c == 0x178) {
    return {'y', 0x1F, 1};
  }
  return w;
}

}  // namespace

// Compares first by base letters only, then by accents, then by case. Any remaining tie is broken
// by byte order. So "resume" sorts before "résumé" at the accent level, and "apple" before "Apple"
// at the case level. The result is always -1, 0 or 1.
int CompareLinguistic(std::string_view a, std::string_view b) {
  std::vector<Weight> wa, wb;
  for (size_t i = 0; i < a.size();) wa.push_back(WeightOf(NextCodePoint(a, i)));
  for (size_t i = 0; i < b.size();) wb.push_back(WeightOf(NextCodePoint(b, i)));
  auto level = [&](auto key) {
    size_t n = std::min(wa.size(), wb.size());
    for (size_t k = 0; k < n; ++k) {
      auto x = key(wa[k]), y = key(wb[k]);
      if (x != y) return x < y ? -1 : 1;
    }
    // When one sequence is a prefix of the other at this level, the shorter sorts first. A length
    // difference therefore decides the result at the base level, before accents are compared.
    return wa.size() == wb.size() ? 0 : (wa.size() < wb.size() ? -1 : 1);
  };
  if (int r = level([](const Weight& w) { return static_cast<int64_t>(w.base); })) return r;
  if (int r = level([](const Weight& w) { return w.accent; })) return r;
  if (int r = level([](const Weight& w) { return w.upper; })) return r;
  // Byte order breaks ties between texts with equal weights. For example, two different non-letter
  // characters with the same weights still compare by their bytes.
  int r = a.compare(b);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

}  // namespace db::sqlite
