/*
 * Implements the Oracle scalar functions that SQLite calls under ora_* names, plus the
 * registration that binds them and the stored routines to a connection. Each callback runs its
 * body inside Guard and reads the session through Context(ctx). It turns arguments into numbers,
 * text or dates with NumberArg, TextArg and DateArg, and answers through the Result helpers,
 * mostly with NULL for NULL input. RegisterOracleFunctions gives every non-aggregate entry of
 * sql::kRuntimeFunctions an implementation from kEntries or the other tables, passing the
 * RuntimeContext as user data, then adds the sums, the single-row function and the linguistic
 * collation. RegisterRoutines binds each registered routine, whose arguments and result
 * CallRoutine converts through ToDeclaredType.
 */
#include "db/sqlite/oracle_functions.h"

#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "db/error.h"
#include "db/sqlite/function_support.h"
#include "db/sqlite/oracle_format.h"
#include "sql/oracle_messages.h"
#include "sql/runtime_functions.h"
#include "text/decimal_text.h"
#include "text/utf8.h"

namespace db::sqlite {
namespace {

// SQLite's own order of values: numbers before text, numbers by value, text by bytes.
int CompareValues(sqlite3_value* a, sqlite3_value* b) {
  // Only INTEGER and FLOAT count as numbers; NULL, TEXT and BLOB values all fall through to the
  // byte comparison at the end.
  auto numeric = [](sqlite3_value* v) {
    int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
  };
  bool na = numeric(a), nb = numeric(b);
  if (na && nb) {
    // Two integers are compared as int64, so values past 2^53, which doubles cannot tell apart,
    // still order exactly; a mixed integer and float pair goes through double.
    if (sqlite3_value_type(a) == SQLITE_INTEGER && sqlite3_value_type(b) == SQLITE_INTEGER) {
      int64_t x = sqlite3_value_int64(a), y = sqlite3_value_int64(b);
      // Yields -1, 0 or 1: the bool of x > y converts to 0 or 1.
      return x < y ? -1 : x > y;
    }
    double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
    return x < y ? -1 : x > y;
  }
  // A number against anything else sorts first, so GREATEST(5, 'a') is 'a'.
  if (na != nb) return na ? -1 : 1;
  std::string_view x = RawText(a), y = RawText(b);
  int r = x.compare(y);
  return r < 0 ? -1 : r > 0;
}

// ---- LIKE ------------------------------------------------------------------------------------

// Case-sensitive LIKE over characters; `escape` is empty when there is none.
bool LikeChars(const std::vector<std::string_view>& t, const std::vector<std::string_view>& p,
               std::string_view escape) {
  // Iterative matcher with backtracking to the last '%'.
  size_t ti = 0, pi = 0, star_p = std::string_view::npos, star_t = 0;
  // ti walks the text and pi the pattern; star_p is the pattern position just after the last '%'
  // seen, and star_t is how far into the text that '%' has reached. Each element is a whole UTF-8
  // character, so '_' matches one character, not one byte.
  while (ti < t.size()) {
    if (pi < p.size()) {
      // An escape followed by another pattern character makes that character literal, so with
      // escape '\' the pattern '\%' matches only '%'; an escape that ends the pattern is compared
      // as itself.
      bool escaped = !escape.empty() && p[pi] == escape && pi + 1 < p.size();
      std::string_view pc = escaped ? p[pi + 1] : p[pi];
      if (!escaped && pc == "%") {
        star_p = ++pi;
        star_t = ti;
        continue;
      }
      // An escaped '_' is compared literally with the text character; an unescaped one matches any
      // single character.
      if ((!escaped && pc == "_") || pc == t[ti]) {
        pi += escaped ? 2 : 1;
        ++ti;
        continue;
      }
    }
    // On a mismatch, matching restarts just after the last '%', which now absorbs one more text
    // character; with no '%' seen the match fails. Example: 'abc' against '%c' fails at 'a', then
    // at 'b', then matches 'c' with star_t at 2.
    if (star_p == std::string_view::npos) return false;
    pi = star_p;
    ti = ++star_t;
  }
  while (pi < p.size() && p[pi] == "%") ++pi;
  // With the text used up, the match holds only if the loop above skipped all the rest of the
  // pattern as '%'.
  return pi == p.size();
}

// ---- Windows-1252 ----------------------------------------------------------------------------

// ---- the functions ---------------------------------------------------------------------------

void OraNvl(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // NVL(a, b) gives a unless it is NULL, otherwise b, which may itself be NULL.
  sqlite3_value* v = IsNull(argv[0]) ? argv[1] : argv[0];
  if (IsNull(v)) {
    sqlite3_result_null(ctx);
  } else {
    sqlite3_result_value(ctx, v);
  }
}

// kSign is 1 for GREATEST and -1 for LEAST; flipping the comparison's sign lets one loop pick
// either extreme.
template <int kSign>
void OraExtreme(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // Any NULL argument makes the result NULL before any comparison is made.
  if (argc == 0 || AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  sqlite3_value* best = argv[0];
  for (int i = 1; i < argc; ++i) {
    // Strictly greater, so among equal values the earliest argument wins with its own type:
    // GREATEST(2, 2.0) returns the INTEGER 2.
    if (CompareValues(argv[i], best) * kSign > 0) best = argv[i];
  }
  sqlite3_result_value(ctx, best);
}

void OraLike(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    // A NULL text or pattern gives NULL rather than false.
    if (IsNull(argv[0]) || IsNull(argv[1])) return sqlite3_result_null(ctx);
    const SessionSettings& s = Context(ctx).Session();
    std::string text = *TextArg(argv[0], s), pattern = *TextArg(argv[1], s);
    std::string escape;
    if (!IsNull(argv[2])) {
      escape = *TextArg(argv[2], s);
      // The escape must be exactly one character, counted in UTF-8 characters rather than bytes;
      // ORA-01425 otherwise.
      if (CharLength(escape) != 1) Fail(sql::OraMessage(sql::Ora::k01425));
    }
    // Both sides are split into UTF-8 characters before matching, so multibyte letters count as
    // one position.
    const bool match = LikeChars(text::Utf8Characters(text), text::Utf8Characters(pattern), escape);
    sqlite3_result_int(ctx, match ? 1 : 0);
  });
}

void OraDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    const SessionSettings& s = Context(ctx).Session();
    Value a = NumberArg(argv[0], s), b = NumberArg(argv[1], s);
    // A monostate from NumberArg means there is no number, and the quotient is NULL.
    if (std::holds_alternative<std::monostate>(a) || std::holds_alternative<std::monostate>(b)) {
      return sqlite3_result_null(ctx);
    }
    // Division by zero, integer or float, raises ORA-01476.
    if (AsDouble(b) == 0) Fail(sql::OraMessage(sql::Ora::k01476));
    const int64_t* ia = std::get_if<int64_t>(&a);
    const int64_t* ib = std::get_if<int64_t>(&b);
    // An exact integer quotient stays INTEGER (8 / 4 gives 2), while 7 / 2 goes on to the double
    // path and gives 3.5. A divisor of -1 also takes the double path, so INT64_MIN / -1 is never
    // computed in int64.
    if (ia && ib && *ib != -1 && *ia % *ib == 0) return sqlite3_result_int64(ctx, *ia / *ib);
    ResultNumber(ctx, AsDouble(a) / AsDouble(b));
  });
}

void OraMod(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    const SessionSettings& s = Context(ctx).Session();
    Value a = NumberArg(argv[0], s), b = NumberArg(argv[1], s);
    if (std::holds_alternative<std::monostate>(a) || std::holds_alternative<std::monostate>(b)) {
      return sqlite3_result_null(ctx);
    }
    const int64_t* ia = std::get_if<int64_t>(&a);
    const int64_t* ib = std::get_if<int64_t>(&b);
    // For integers, a divisor of 0 returns the dividend (MOD(7, 0) = 7), and -1 returns 0
    // directly, since every integer divides by it and INT64_MIN % -1 would overflow. Otherwise C++
    // % applies, whose sign follows the dividend: MOD(-7, 3) = -1.
    if (ia && ib)
      return sqlite3_result_int64(ctx, *ib == 0 || *ib == -1 ? (*ib ? 0 : *ia) : *ia % *ib);
    // Both operands are first normalized to their 15-digit value, and the remainder truncates
    // toward zero: MOD(5.5, 2) = 5.5 - 2 * trunc(2.75) = 1.5.
    double x = text::Normalize(AsDouble(a)), y = text::Normalize(AsDouble(b));
    ResultNumber(ctx, text::Normalize(y == 0 ? x : x - y * std::trunc(x / y)));
  });
}

// kRound selects ROUND, otherwise TRUNC; without a second argument the places default to 0.
template <bool kRound>
void OraRoundTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  Guard(ctx, [&] {
    const SessionSettings& s = Context(ctx).Session();
    Value n = NumberArg(argv[0], s);
    Value d = argc > 1 ? NumberArg(argv[1], s) : Value(int64_t{0});
    if (std::holds_alternative<std::monostate>(n) || std::holds_alternative<std::monostate>(d)) {
      return sqlite3_result_null(ctx);
    }
    // Places are clamped to ±400, beyond any decimal position a double can hold, so the cast to
    // int below cannot overflow.
    int64_t places = std::clamp<int64_t>(IntegerOf(d), -400, 400);
    // A whole number rounded to zero or more places is already exact, so the argument value itself
    // is returned. ROUND(1234, -2) still goes through RoundDecimal and gives 1200.
    if (std::holds_alternative<int64_t>(n) && places >= 0)
      return sqlite3_result_value(ctx, argv[0]);
    double v = AsDouble(n);
    ResultNumber(ctx, kRound ? RoundDecimal(v, static_cast<int>(places))
                             : TruncDecimal(v, static_cast<int>(places)));
  });
}

// kOp is applied only to non-integer input; an integer comes back unchanged, since FLOOR or CEIL
// of an integer is that integer.
template <double (*kOp)(double)>
void OraUnary(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    Value n = NumberArg(argv[0], Context(ctx).Session());
    if (std::holds_alternative<std::monostate>(n)) return sqlite3_result_null(ctx);
    if (const int64_t* i = std::get_if<int64_t>(&n)) return sqlite3_result_int64(ctx, *i);
    ResultNumber(ctx, kOp(AsDouble(n)));
  });
}

void OraAbs(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    Value n = NumberArg(argv[0], Context(ctx).Session());
    if (std::holds_alternative<std::monostate>(n)) return sqlite3_result_null(ctx);
    // INT64_MIN has no int64 negation, so it alone among integers takes the double path.
    if (const int64_t* i = std::get_if<int64_t>(&n);
        i && *i != std::numeric_limits<int64_t>::min()) {
      return sqlite3_result_int64(ctx, *i < 0 ? -*i : *i);
    }
    ResultNumber(ctx, std::fabs(AsDouble(n)));
  });
}

void OraSign(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    Value n = NumberArg(argv[0], Context(ctx).Session());
    if (std::holds_alternative<std::monostate>(n)) return sqlite3_result_null(ctx);
    // SIGN always returns an INTEGER -1, 0 or 1, whatever type the input has.
    double v = AsDouble(n);
    sqlite3_result_int(ctx, v > 0 ? 1 : v < 0 ? -1 : 0);
  });
}

// On the 15-digit value, so that CEIL(3 * 1.1 * 10) is 33 as in Oracle.
double Floor(double v) { return std::floor(text::Normalize(v)); }
double Ceil(double v) { return std::ceil(text::Normalize(v)); }

void OraPower(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    const SessionSettings& s = Context(ctx).Session();
    Value a = NumberArg(argv[0], s), b = NumberArg(argv[1], s);
    if (std::holds_alternative<std::monostate>(a) || std::holds_alternative<std::monostate>(b)) {
      return sqlite3_result_null(ctx);
    }
    // Even two integers are raised through doubles; there is no exact integer path here.
    ResultNumber(ctx, std::pow(AsDouble(a), AsDouble(b)));
  });
}

// The two characters 'NLS_NUMERIC_CHARACTERS = ''dg''' names in a conversion's NLS text; empty
// when the text names other parameters only. ORA-12702 for a malformed value.
std::string NumericCharacters(std::string_view nls) {
  // The key is searched in upper case so it matches however it was written; the two characters
  // returned are cut from the original nls text.
  const std::string t = Upper(nls);
  constexpr std::string_view kKey = "NLS_NUMERIC_CHARACTERS";
  size_t at = t.find(kKey);
  if (at == std::string::npos) return "";
  // Spaces around an optional '=' are skipped, so NLS_NUMERIC_CHARACTERS=',.' and
  // NLS_NUMERIC_CHARACTERS = ',.' both reach the opening quote.
  at = t.find_first_not_of(' ', at + kKey.size());
  if (at != std::string::npos && t[at] == '=') at = t.find_first_not_of(' ', at + 1);
  // The value must be a quote, two different non-digit characters and a closing quote. Anything
  // else, such as ',,' or '5.', raises ORA-12702.
  if (at == std::string::npos || at + 3 >= t.size() || t[at] != '\'' || t[at + 3] != '\'' ||
      t[at + 1] == t[at + 2] || std::isdigit(static_cast<unsigned char>(t[at + 1])) ||
      std::isdigit(static_cast<unsigned char>(t[at + 2]))) {
    Fail(sql::OraMessage(sql::Ora::k12702));
  }
  return std::string(nls.substr(at + 1, 2));
}

// The session's numeric characters as the translator passes them: "<decimal><group>", or the
// third argument of a conversion as written. The session itself when they agree (the usual
// case: no copy), else a copy held in `other`.
const SessionSettings& WithNls(const SessionSettings& session, sqlite3_value* nls,
                               std::optional<SessionSettings>& other) {
  // A NULL third argument keeps the session's marks.
  if (IsNull(nls)) return session;
  std::string_view t = RawText(nls);
  std::string nls_text;
  // Text of two characters or fewer holds the marks themselves; longer text is an NLS clause,
  // whose value NumericCharacters extracts, and a clause naming no numeric characters keeps the
  // session.
  if (t.size() > 2) {  // the third argument of TO_NUMBER / TO_CHAR as written
    nls_text = NumericCharacters(t);
    if (nls_text.empty()) return session;
    t = nls_text;
  }
  // A missing character keeps the session's mark, so a one-character value changes only the
  // decimal mark.
  char decimal = t.size() >= 1 ? t[0] : session.decimal_mark;
  char group = t.size() >= 2 ? t[1] : session.group_mark;
  // Only a real change pays for a copy. Example: a session with '.' decimal and ',' group, given
  // ',.', copies the session into other with ',' as decimal and '.' as group. The returned
  // reference may point into other, so the caller's optional must outlive its use.
  if (decimal == session.decimal_mark && group == session.group_mark) return session;
  other = session;
  other->decimal_mark = decimal;
  other->group_mark = group;
  return *other;
}

void OraToNumber(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    int type = sqlite3_value_type(argv[0]);
    // Numbers pass through untouched, whatever the mask.
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return sqlite3_result_value(ctx, argv[0]);
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    // Plain digits without a mask (a key compared with a NUMBER column) read the same under
    // any settings.
    if (std::string_view digits = RawText(argv[0]);
        IsNull(argv[1]) && !digits.empty() && digits.size() <= 18 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      // At most 18 digits always fit in int64, whose largest value is above 10^18, so from_chars
      // cannot overflow here.
      int64_t value = 0;
      std::from_chars(digits.data(), digits.data() + digits.size(), value);
      return sqlite3_result_int64(ctx, value);
    }
    std::optional<SessionSettings> copy;
    const SessionSettings& session = WithNls(Context(ctx).Session(), argv[2], copy);
    // A mutable copy, so the mask can override marks below without touching the session or the
    // copy WithNls made.
    SessionSettings s = session;
    std::string text(RawText(argv[0]));
    if (!IsNull(argv[1])) {
      // G and D stand for the session's marks; ',' and '.' in a mask stand for themselves.
      std::string mask = Upper(RawText(argv[1]));
      auto has = [&mask](char c) { return mask.find(c) != std::string::npos; };
      // A '.' in a mask without D fixes the decimal mark to '.', and a ',' without G fixes the
      // group mark to ','; when D or G is present, the session's marks apply.
      if (!has('D') && has('.')) s.decimal_mark = '.';
      if (!has('G') && has(',')) s.group_mark = ',';
      // A mask with group separators lets them appear in the text; they carry no value.
      if (has('G') || has(',')) {
        std::string stripped;
        // Every group mark is dropped wherever it stands: mask '9,999' sets the group mark to ','
        // above, and the text '1,234' becomes '1234'.
        for (char c : text) {
          if (c != s.group_mark) stripped += c;
        }
        text = stripped;
      }
    }
    ResultValue(ctx, ParseNumber(text, s));
  });
}

void OraToCharNum(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    std::optional<SessionSettings> copy;
    const SessionSettings& s = WithNls(Context(ctx).Session(), argv[2], copy);
    bool masked = !IsNull(argv[1]);
    // Without a mask, a text argument is returned unchanged rather than parsed and reprinted.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && !masked) {
      return sqlite3_result_value(ctx, argv[0]);
    }
    Value n = NumberArg(argv[0], s);
    if (!masked) {
      // Integers print plainly through to_string; other numbers go through NumberText with the
      // chosen decimal mark.
      if (const int64_t* i = std::get_if<int64_t>(&n)) return ResultText(ctx, std::to_string(*i));
      return ResultText(ctx, NumberText(AsDouble(n), s));
    }
    ResultText(ctx, FormatNumber(AsDouble(n), RawText(argv[1]), s));
  });
}

// The session with the names of the language a conversion's third argument names
// ('NLS_DATE_LANGUAGE = ENGLISH'); the session itself without one. ORA-12702 for a language
// the engine has no names for.
const SessionSettings& WithDateLanguage(const SessionSettings& session, int argc,
                                        sqlite3_value** argv,
                                        std::optional<SessionSettings>& other) {
  // Only a third argument that contains NLS_DATE_LANGUAGE changes the names; other NLS text leaves
  // the session as is.
  if (argc < 3 || IsNull(argv[2])) return session;
  const std::string t = Upper(RawText(argv[2]));
  constexpr std::string_view kKey = "NLS_DATE_LANGUAGE";
  size_t at = t.find(kKey);
  if (at == std::string::npos) return session;
  // Skips both spaces and the '=' after the key; trailing spaces and quotes and one leading quote
  // are then trimmed, so NLS_DATE_LANGUAGE = 'english' yields ENGLISH.
  at = t.find_first_not_of(" =", at + kKey.size());
  std::string_view language = at == std::string::npos ? "" : std::string_view(t).substr(at);
  while (!language.empty() && (language.back() == ' ' || language.back() == '\'')) {
    language.remove_suffix(1);
  }
  if (!language.empty() && language.front() == '\'') language.remove_prefix(1);
  // The two Portuguese names keep the session's own names.
  if (language == "BRAZILIAN PORTUGUESE" || language == "PORTUGUESE") return session;
  if (language != "ENGLISH" && language != "AMERICAN") Fail(sql::OraMessage(sql::Ora::k12702));
  // ENGLISH and AMERICAN get a copy of the session with English names, months from January and
  // days from Sunday, plus three-letter day abbreviations.
  other = session;
  other->month_names = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                        "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
  other->day_names = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
  other->day_abbreviations = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
  return *other;
}

// (date, mask[, nls])
void OraToCharDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  Guard(ctx, [&] {
    // A NULL mask gives NULL, and so does a date argument that DateArg cannot read.
    if (IsNull(argv[1])) return sqlite3_result_null(ctx);
    std::optional<Date> d = DateArg(argv[0], Context(ctx));
    if (!d) return sqlite3_result_null(ctx);
    std::optional<SessionSettings> copy;
    const SessionSettings& s = WithDateLanguage(Context(ctx).Session(), argc, argv, copy);
    ResultText(ctx, FormatDate(*d, RawText(argv[1]), s));
  });
}

// (text, mask[, nls])
void OraToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  Guard(ctx, [&] {
    if (IsNull(argv[0]) || IsNull(argv[1])) return sqlite3_result_null(ctx);
    RuntimeContext& c = Context(ctx);
    std::optional<SessionSettings> copy;
    const SessionSettings& s = WithDateLanguage(c.Session(), argc, argv, copy);
    // Non-text input such as a number is turned into text with the session's conversions and then
    // parsed with the mask.
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
      // A number is read through its text, as Oracle does (TO_DATE(3, 'MM')).
      std::string text = *TextArg(argv[0], s);
      return ResultDate(ctx, ParseDate(text, RawText(argv[1]), s, c.StatementTime()));
    }
    std::string_view text = RawText(argv[0]);
    // Text already in the stored DATE form is returned as it is, and the mask goes unused.
    if (ParseStoredDate(text)) return sqlite3_result_value(ctx, argv[0]);
    // The statement time serves as now, so every row of one statement fills a missing year and
    // month in the same way.
    ResultDate(ctx, ParseDate(text, RawText(argv[1]), s, c.StatementTime()));
  });
}

void OraSysdate(sqlite3_context* ctx, int, sqlite3_value**) {
  // The statement time, not the clock, so every call within one statement returns the same
  // instant.
  Guard(ctx, [&] { ResultDate(ctx, Context(ctx).StatementTime()); });
}

void OraAddDays(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    RuntimeContext& c = Context(ctx);
    std::optional<Date> d = DateArg(argv[0], c);
    Value n = NumberArg(argv[1], c.Session());
    if (!d || std::holds_alternative<std::monostate>(n)) return sqlite3_result_null(ctx);
    // A fractional day count adds hours too: 0.5 adds 12 hours.
    ResultDate(ctx, AddDays(*d, AsDouble(n)));
  });
}

void OraDateDiff(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    RuntimeContext& c = Context(ctx);
    std::optional<Date> a = DateArg(argv[0], c), b = DateArg(argv[1], c);
    if (!a || !b) return sqlite3_result_null(ctx);
    ResultNumber(ctx, DaysBetween(*a, *b));
  });
}

void OraTruncDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    std::optional<Date> d = DateArg(argv[0], Context(ctx));
    if (!d) return sqlite3_result_null(ctx);
    // A NULL unit truncates to the day.
    ResultDate(ctx, TruncDate(*d, IsNull(argv[1]) ? std::string_view("DD") : RawText(argv[1])));
  });
}

void OraLastDay(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    std::optional<Date> d = DateArg(argv[0], Context(ctx));
    if (!d) return sqlite3_result_null(ctx);
    ResultDate(ctx, LastDay(*d));
  });
}

void OraAddMonths(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    RuntimeContext& c = Context(ctx);
    std::optional<Date> d = DateArg(argv[0], c);
    Value n = NumberArg(argv[1], c.Session());
    if (!d || std::holds_alternative<std::monostate>(n)) return sqlite3_result_null(ctx);
    // A fractional month count is reduced to an integer by IntegerOf before AddMonths.
    ResultDate(ctx, AddMonths(*d, IntegerOf(n)));
  });
}

void OraMonthsBetween(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    RuntimeContext& c = Context(ctx);
    std::optional<Date> a = DateArg(argv[0], c), b = DateArg(argv[1], c);
    if (!a || !b) return sqlite3_result_null(ctx);
    // Whole months come from year and month alone. A day fraction over a 31-day month is added
    // only when the days differ and are not both month ends. Example: 2024-03-15 against
    // 2024-01-31 gives 2 + (15 - 31) / 31 ≈ 1.4839, and 2024-02-29 against 2024-01-31 gives
    // exactly 1.
    double months = (a->year - b->year) * 12.0 + (a->month - b->month);
    bool both_last = a->day == LastDay(*a).day && b->day == LastDay(*b).day;
    if (a->day != b->day && !both_last) {
      double seconds_a = a->day * 86400.0 + a->hour * 3600 + a->minute * 60 + a->second;
      double seconds_b = b->day * 86400.0 + b->hour * 3600 + b->minute * 60 + b->second;
      months += (seconds_a - seconds_b) / (31 * 86400.0);
    }
    ResultNumber(ctx, months);
  });
}

void OraConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  Guard(ctx, [&] {
    const SessionSettings& s = Context(ctx).Session();
    // Built on the stack for the usual short texts (SQLite copies the result anyway).
    boost::container::small_vector<char, 256> out;
    auto append = [&out](std::string_view text) {
      // The size check runs before each append, so an oversized result is refused before its bytes
      // are copied.
      CheckTextBytes(out.size() + text.size());
      out.insert(out.end(), text.begin(), text.end());
    };
    for (int i = 0; i < argc; ++i) {
      // TextArg's forms, appended without a text of their own for the usual kinds.
      switch (sqlite3_value_type(argv[i])) {
        case SQLITE_INTEGER: {
          // 24 bytes hold any int64 in decimal, at most 20 characters with the sign.
          char digits[24];
          auto end = std::to_chars(digits, digits + sizeof digits, sqlite3_value_int64(argv[i]));
          append(std::string_view(digits, static_cast<size_t>(end.ptr - digits)));
          break;
        }
        case SQLITE_TEXT:
          append(RawText(argv[i]));
          break;
        default:
          // Other types go through TextArg; a NULL yields no text and adds nothing, so 'a' || NULL
          // is 'a'.
          if (auto t = TextArg(argv[i], s)) append(*t);
      }
    }
    // A result with no characters, whether from NULL or from empty arguments, is NULL, Oracle's
    // empty string.
    if (out.empty()) return sqlite3_result_null(ctx);
    CheckTextLength(std::string_view(out.data(), out.size()));
    sqlite3_result_text64(ctx, out.data(), out.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  });
}

void OraSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  Guard(ctx, [&] {
    const SessionSettings& s = Context(ctx).Session();
    std::optional<std::string> text = TextArg(argv[0], s);
    Value start = NumberArg(argv[1], s);
    Value length = argc > 2 ? NumberArg(argv[2], s) : Value();
    if (!text || std::holds_alternative<std::monostate>(start)) return sqlite3_result_null(ctx);
    // Positions and lengths count UTF-8 characters, not bytes.
    int64_t chars = static_cast<int64_t>(CharLength(*text));
    int64_t from = IntegerOf(start);
    // Start 0 is read as 1. A negative start counts from the end: SUBSTR('abcde', -2) has from = 5
    // - 2 + 1 = 4 and gives 'de'. A start before the first character gives NULL.
    if (from == 0) from = 1;
    if (from < 0) {
      if (-from > chars) return sqlite3_result_null(ctx);
      from = chars + from + 1;
    }
    // A count of -1 means to the end, and it stays so when the length argument is absent or NULL;
    // a length below 1 gives NULL.
    int64_t count = -1;
    if (argc > 2 && !IsNull(argv[2])) {
      count = IntegerOf(length);
      if (count < 1) return sqlite3_result_null(ctx);
    }
    // A start past the last character gives NULL.
    if (from > chars) return sqlite3_result_null(ctx);
    ResultText(ctx, CharSubstr(*text, static_cast<size_t>(from - 1), count));
  });
}

void OraInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  Guard(ctx, [&] {
    const SessionSettings& s = Context(ctx).Session();
    // Fewer than two arguments raise ORA-00909.
    if (argc < 2) Fail(sql::OraMessage(sql::Ora::k00909));
    std::optional<std::string> text = TextArg(argv[0], s), sub = TextArg(argv[1], s);
    Value start = argc > 2 ? NumberArg(argv[2], s) : Value(int64_t{1});
    Value nth = argc > 3 ? NumberArg(argv[3], s) : Value(int64_t{1});
    if (!text || !sub || std::holds_alternative<std::monostate>(start) ||
        std::holds_alternative<std::monostate>(nth)) {
      return sqlite3_result_null(ctx);
    }
    int64_t from = IntegerOf(start), occurrence = IntegerOf(nth);
    // Start position 0 always returns 0, and an occurrence below 1 raises ORA-01428 showing the
    // value.
    if (from == 0) return sqlite3_result_int(ctx, 0);
    if (occurrence < 1) Fail(sql::OraMessage(sql::Ora::k01428, {std::to_string(occurrence)}));
    std::vector<std::string_view> t = Chars(*text), p = Chars(*sub);
    // match_at compares the pattern's characters at character index i; it is false when i is
    // negative or the pattern would run past the text.
    auto match_at = [&](int64_t i) {
      if (i < 0 || i + static_cast<int64_t>(p.size()) > static_cast<int64_t>(t.size()))
        return false;
      for (size_t k = 0; k < p.size(); ++k) {
        if (t[i + k] != p[k]) return false;
      }
      return true;
    };
    int64_t n = static_cast<int64_t>(t.size());
    int64_t found = 0;
    // The forward search steps one character at a time, so matches may overlap: INSTR('aaa', 'aa',
    // 1, 2) is 2.
    if (from > 0) {
      for (int64_t i = from - 1; i < n; ++i) {
        if (match_at(i) && ++found == occurrence) return sqlite3_result_int64(ctx, i + 1);
      }
    } else {
      // A negative start searches backward from index n + from. INSTR('abcabc', 'bc', -1) starts
      // at index 5, where the pattern no longer fits, finds it at index 4 and returns 5.
      for (int64_t i = n + from; i >= 0; --i) {
        if (match_at(i) && ++found == occurrence) return sqlite3_result_int64(ctx, i + 1);
      }
    }
    sqlite3_result_int(ctx, 0);
  });
}

void OraLength(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    std::optional<std::string> text = TextArg(argv[0], Context(ctx).Session());
    if (!text) return sqlite3_result_null(ctx);
    // The length is counted in UTF-8 characters.
    sqlite3_result_int64(ctx, static_cast<int64_t>(CharLength(*text)));
  });
}

// kOp is Upper, Lower or InitCap; the argument is made text first, so numbers and dates can be
// cased as well.
template <std::string (*kOp)(std::string_view)>
void OraCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    std::optional<std::string> text = TextArg(argv[0], Context(ctx).Session());
    if (!text) return sqlite3_result_null(ctx);
    ResultText(ctx, kOp(*text));
  });
}

// Removes characters of `set` from the start (left) and/or the end (right).
std::string TrimSet(const std::string& text, const std::string& set, bool left, bool right) {
  // Text and set are both split into UTF-8 characters, so a multibyte character in the set removes
  // only whole characters.
  std::vector<std::string_view> t = text::Utf8Characters(text);
  std::vector<std::string_view> s = text::Utf8Characters(set);
  auto in_set = [&](std::string_view c) { return std::find(s.begin(), s.end(), c) != s.end(); };
  size_t b = 0, e = t.size();
  // b and e close in from their sides; if every character is in the set they meet and the result
  // is empty.
  if (left) {
    while (b < e && in_set(t[b])) ++b;
  }
  if (right) {
    while (e > b && in_set(t[e - 1])) --e;
  }
  std::string out;
  for (size_t i = b; i < e; ++i) out += t[i];
  return out;
}

void OraTrim(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    std::optional<std::string> text = TextArg(argv[0], Context(ctx).Session());
    if (!text) return sqlite3_result_null(ctx);
    // One-argument TRIM removes spaces from both ends.
    ResultText(ctx, TrimSet(*text, " ", true, true));
  });
}

template <bool kLeft>
void OraSideTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  Guard(ctx, [&] {
    const SessionSettings& s = Context(ctx).Session();
    std::optional<std::string> text = TextArg(argv[0], s);
    if (!text) return sqlite3_result_null(ctx);
    std::string set = " ";
    // Without a set argument, or with a NULL one, only spaces are trimmed.
    if (argc > 1 && !IsNull(argv[1])) set = *TextArg(argv[1], s);
    ResultText(ctx, TrimSet(*text, set, kLeft, !kLeft));
  });
}

template <bool kLeft>
void OraPad(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  Guard(ctx, [&] {
    const SessionSettings& s = Context(ctx).Session();
    std::optional<std::string> text = TextArg(argv[0], s);
    Value width = NumberArg(argv[1], s);
    if (!text || std::holds_alternative<std::monostate>(width)) return sqlite3_result_null(ctx);
    // A width past the longest VARCHAR2 gives that longest text, as Oracle pads no further.
    int64_t n = std::min<int64_t>(IntegerOf(width), kMaxTextChars);
    // A width below 1 gives NULL.
    if (n < 1) return sqlite3_result_null(ctx);
    // A width beyond the connection's longest value is refused before anything is built.
    if (n > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1)) {
      return sqlite3_result_error_toobig(ctx);
    }
    std::string pad = " ";
    if (argc > 2 && !IsNull(argv[2])) pad = *TextArg(argv[2], s);
    std::vector<std::string_view> t = text::Utf8Characters(*text);
    std::vector<std::string_view> p = text::Utf8Characters(pad);
    // A text at least n characters long is cut to its first n characters for both LPAD and RPAD:
    // LPAD('abcd', 2) is 'ab'.
    if (static_cast<int64_t>(t.size()) >= n) return ResultText(ctx, CharSubstr(*text, 0, n));
    std::string fill;
    // The pad repeats character by character and stops at the width: LPAD('7', 5, 'ab') builds
    // 'abab' and gives 'abab7'.
    for (int64_t k = 0; k < n - static_cast<int64_t>(t.size()); ++k) fill += p[k % p.size()];
    ResultText(ctx, kLeft ? fill + *text : *text + fill);
  });
}

void OraReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  Guard(ctx, [&] {
    const SessionSettings& s = Context(ctx).Session();
    std::optional<std::string> text = TextArg(argv[0], s);
    if (!text) return sqlite3_result_null(ctx);
    std::optional<std::string> old = TextArg(argv[1], s);
    std::optional<std::string> with = argc > 2 ? TextArg(argv[2], s) : std::nullopt;
    // A NULL search string returns the text unchanged; a NULL or absent replacement deletes each
    // hit.
    if (!old) return ResultText(ctx, *text);
    // The result's size is known from the number of hits: refuse an oversized one unbuilt.
    size_t hits = 0;
    // Hits are counted left to right without overlap, the same way the building loop below finds
    // them.
    for (size_t hit = 0; (hit = text->find(*old, hit)) != std::string::npos; hit += old->size()) {
      ++hits;
    }
    const size_t added = with ? with->size() : 0;
    // Only a replacement longer than what it replaces can grow the text; the expected size is the
    // text size plus the hits times that growth.
    if (added > old->size()) CheckTextBytes(text->size() + hits * (added - old->size()));
    std::string out;
    size_t pos = 0;
    for (size_t hit; (hit = text->find(*old, pos)) != std::string::npos; pos = hit + old->size()) {
      out.append(*text, pos, hit - pos);
      if (with) out += *with;
    }
    out.append(*text, pos);
    CheckTextLength(out);
    ResultText(ctx, out);
  });
}

void OraChr(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    Value n = NumberArg(argv[0], Context(ctx).Session());
    if (std::holds_alternative<std::monostate>(n)) return sqlite3_result_null(ctx);
    std::string character;
    // The number is mapped through Cp1252 and the character it gives is encoded as UTF-8.
    text::AppendUtf8(character, Cp1252(IntegerOf(n)));
    // CHR(0) is one character; keep it rather than turning it into NULL.
    sqlite3_result_text(ctx, character.data(), static_cast<int>(character.size()),
                        SQLITE_TRANSIENT);
  });
}

std::string SequenceName(sqlite3_value* v) {
  if (IsNull(v)) Fail(sql::OraMessage(sql::Ora::k02289));
  // Names are upper-cased before lookup; a NULL name raises ORA-02289.
  return Upper(RawText(v));
}

void OraNextval(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] { sqlite3_result_int64(ctx, Context(ctx).NextVal(SequenceName(argv[0]))); });
}

void OraCurrval(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Guard(ctx, [&] {
    std::string name = SequenceName(argv[0]);
    // When the context holds no current value for the name, ORA-08002 is raised naming the
    // sequence.
    std::optional<int64_t> v = Context(ctx).CurrVal(name);
    if (!v) {
      Fail(sql::OraMessage(sql::Ora::k08002, {name}));
    }
    sqlite3_result_int64(ctx, *v);
  });
}

// Each entry gives a name, an implementation and whether SQLite may treat the function as
// deterministic. Entries marked false read the statement time or sequence state, so SQLite must
// not reuse their results.
constexpr FunctionEntry kEntries[] = {
    {"ora_nvl", OraNvl, true},
    {"ora_greatest", OraExtreme<1>, true},
    {"ora_least", OraExtreme<-1>, true},
    {"ora_like", OraLike, true},
    {"ora_div", OraDiv, true},
    {"ora_mod", OraMod, true},
    {"ora_round", OraRoundTrunc<true>, true},
    {"ora_trunc_num", OraRoundTrunc<false>, true},
    {"ora_abs", OraAbs, true},
    {"ora_sign", OraSign, true},
    {"ora_floor", OraUnary<Floor>, true},
    {"ora_ceil", OraUnary<Ceil>, true},
    {"ora_power", OraPower, true},
    {"ora_to_number", OraToNumber, true},
    {"ora_to_char_num", OraToCharNum, true},
    {"ora_to_char_date", OraToCharDate, true},
    // TO_DATE reads the current year and month for missing fields.
    {"ora_to_date", OraToDate, false},
    {"ora_to_char_date_nls", OraToCharDate, true},
    {"ora_to_date_nls", OraToDate, false},
    {"ora_sysdate", OraSysdate, false},
    {"ora_add_days", OraAddDays, true},
    {"ora_date_diff", OraDateDiff, true},
    {"ora_trunc_date", OraTruncDate, true},
    {"ora_last_day", OraLastDay, true},
    {"ora_add_months", OraAddMonths, true},
    {"ora_months_between", OraMonthsBetween, true},
    {"ora_concat", OraConcat, true},
    {"ora_substr", OraSubstr, true},
    {"ora_instr", OraInstr, true},
    {"ora_length", OraLength, true},
    {"ora_upper", OraCase<Upper>, true},
    {"ora_lower", OraCase<Lower>, true},
    {"ora_initcap", OraCase<InitCap>, true},
    {"ora_trim", OraTrim, true},
    {"ora_ltrim", OraSideTrim<true>, true},
    {"ora_rtrim", OraSideTrim<false>, true},
    {"ora_lpad", OraPad<true>, true},
    {"ora_rpad", OraPad<false>, true},
    {"ora_replace", OraReplace, true},
    {"ora_chr", OraChr, true},
    {"ora_nextval", OraNextval, false},
    {"ora_currval", OraCurrval, false},
};

// Adapts CompareLinguistic to SQLite's collation callback, which passes byte lengths and raw
// pointers rather than terminated strings.
int LinguisticCompare(void*, int la, const void* a, int lb, const void* b) {
  return CompareLinguistic(std::string_view(static_cast<const char*>(a), la),
                           std::string_view(static_cast<const char*>(b), lb));
}

// ---- ERP routines ----------------------------------------------------------------------------

Value ArgValue(sqlite3_value* v) {
  // INTEGER, FLOAT and NULL keep their kind; TEXT and any other type become a std::string of the
  // raw bytes.
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return static_cast<int64_t>(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
      return sqlite3_value_double(v);
    case SQLITE_NULL:
      return std::monostate{};
    default:
      return std::string(RawText(v));
  }
}

void CallRoutine(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // The routine rides on the function's user data next to the context: see RegisterRoutines.
  auto* binding = static_cast<std::pair<RuntimeContext*, const Routine*>*>(sqlite3_user_data(ctx));
  // The pair holds the context first and the routine second.
  RuntimeContext& c = *binding->first;
  const Routine& routine = *binding->second;
  try {
    const std::vector<sql::ParamDef>& params = routine.def.params;
    // More arguments than declared parameters raise PLS-00306 naming the routine; missing ones
    // become NULL below.
    if (static_cast<size_t>(argc) > params.size()) {
      Fail(sql::OraMessage(sql::Ora::kPls00306, {routine.def.name}));
    }
    std::vector<Value> args(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
      Value raw = static_cast<int>(i) < argc ? ArgValue(argv[i]) : Value();
      // Each argument is converted to its parameter's declared type before the call, and the
      // result to the declared result type after it.
      args[i] = ToDeclaredType(raw, params[i].type, c.Session(), c.StatementTime());
    }
    Value result = routine.function(c.Owner(), args);
    ResultValue(ctx, ToDeclaredType(result, routine.def.result, c.Session(), c.StatementTime()));
  } catch (const std::exception& e) {
    c.RecordError(std::current_exception());
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

}  // namespace

Value ToDeclaredType(const Value& value, sql::Type type, const SessionSettings& session,
                     const Date& now) {
  // NULL stays NULL, and an empty string becomes NULL as in Oracle, whatever the declared type.
  if (std::holds_alternative<std::monostate>(value)) return value;
  if (const std::string* s = std::get_if<std::string>(&value); s && s->empty()) {
    return std::monostate{};
  }
  auto inconsistent = [](const char* expected, const char* got) {
    Fail(sql::OraMessage(sql::Ora::k00932, {expected, got}));
  };
  switch (type) {
    // An unknown type passes values through unconverted.
    case sql::Type::kUnknown:
      return value;
    case sql::Type::kNumber:
      // Text is parsed as a number with the session's decimal mark, and a DATE raises ORA-00932;
      // numbers pass through.
      if (const std::string* s = std::get_if<std::string>(&value)) return ParseNumber(*s, session);
      if (std::holds_alternative<Date>(value)) inconsistent("NUMBER", "DATE");
      return value;
    case sql::Type::kText:
      // Numbers become their session text, and dates are formatted with the session's date format.
      if (const int64_t* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
      if (const double* d = std::get_if<double>(&value)) return NumberText(*d, session);
      if (const Date* d = std::get_if<Date>(&value))
        return FormatDate(*d, session.date_format, session);
      return value;
    case sql::Type::kDate:
      if (const std::string* s = std::get_if<std::string>(&value)) {
        // Text is read first in the stored DATE form, then with the session's date format, with
        // now filling a missing year and month. Any other non-date value is a number here and
        // raises ORA-00932.
        if (auto stored = ParseStoredDate(*s)) return *stored;
        return ParseDate(*s, session.date_format, session, now);
      }
      if (!std::holds_alternative<Date>(value)) inconsistent("DATE", "NUMBER");
      return value;
  }
  return value;
}

void RegisterOracleFunctions(sqlite3* db, RuntimeContext* context) {
  // Every table that may implement a runtime function; a name found in several tables binds to the
  // last, since the search below does not stop at the first hit.
  const std::span<const FunctionEntry> tables[] = {
      kEntries,        NumberFunctions(), CalendarFunctions(),
      TextFunctions(), RegexpFunctions(), MathFunctions()};
  for (const sql::RuntimeFunction& f : sql::kRuntimeFunctions) {
    if (f.aggregate) continue;  // registered below
    const FunctionEntry* entry = nullptr;
    for (std::span<const FunctionEntry> table : tables) {
      for (const FunctionEntry& e : table) {
        if (e.name == f.name) entry = &e;
      }
    }
    // A runtime function with no implementation in any table stops registration with an error,
    // instead of failing later when a statement calls it.
    if (!entry) {
      throw Error(ErrorCategory::kOther,
                  "runtime function " + std::string(f.name) + " has no implementation");
    }
    // Only entries marked deterministic get SQLITE_DETERMINISTIC, and every entry gets the context
    // as user data.
    int flags = SQLITE_UTF8 | (entry->deterministic ? SQLITE_DETERMINISTIC : 0);
    std::string name(f.name);
    if (sqlite3_create_function_v2(db, name.c_str(), f.arity, flags, context, entry->fn, nullptr,
                                   nullptr, nullptr) != SQLITE_OK) {
      throw Error(ErrorCategory::kOther, "cannot register " + name + ": " + sqlite3_errmsg(db));
    }
  }
  // The aggregates, the single-row function and the linguistic collation come next; any failure to
  // register throws.
  RegisterSumFunctions(db, context);
  RegisterSingleRowFunction(db, context);
  std::string collation(sql::kLinguisticCollation);
  if (sqlite3_create_collation_v2(db, collation.c_str(), SQLITE_UTF8, nullptr, LinguisticCompare,
                                  nullptr) != SQLITE_OK) {
    throw Error(ErrorCategory::kOther,
                "cannot register collation: " + std::string(sqlite3_errmsg(db)));
  }
}

void RegisterRoutines(sqlite3* db, RuntimeContext* context, const RoutineRegistry& registry) {
  for (const Routine* routine : registry.Functions()) {
    // Each routine gets its own heap pair of context and routine as user data, and destroy frees
    // it when SQLite drops the function.
    auto* binding = new std::pair<RuntimeContext*, const Routine*>(context, routine);
    auto destroy = [](void* p) {
      delete static_cast<std::pair<RuntimeContext*, const Routine*>*>(p);
    };
    // The translator passes one argument per declared parameter (NULL for omitted ones).
    int arity = static_cast<int>(routine->def.params.size());
    if (sqlite3_create_function_v2(db, routine->def.sqlite_name.c_str(), arity, SQLITE_UTF8,
                                   binding, CallRoutine, nullptr, nullptr, destroy) != SQLITE_OK) {
      throw Error(ErrorCategory::kOther,
                  "cannot register " + routine->def.name + ": " + sqlite3_errmsg(db));
    }
  }
}

}  // namespace db::sqlite
