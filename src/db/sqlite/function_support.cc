/*
 * Helpers for the SQLite functions that mimic Oracle built-ins. They read arguments as NUMBER,
 * VARCHAR2 or DATE under the session settings, which they reach through the function's user data.
 * They raise failures as db::Error of category kInvalidStatement. They set results by Oracle's
 * rules: '' becomes NULL and a whole double becomes an integer. They also map WE8MSWIN1252 codes
 * to and from code points.
 */
#include "db/sqlite/function_support.h"

#include <algorithm>
#include <cmath>

#include "db/error.h"
#include "db/sqlite/oracle_format.h"
#include "sql/oracle_messages.h"
#include "text/utf8.h"

namespace db::sqlite {

[[noreturn]] void Fail(const std::string& message) {
  throw Error(ErrorCategory::kInvalidStatement, message);
}

RuntimeContext& Context(sqlite3_context* ctx) {
  // Expects the function to have been registered with a RuntimeContext as its user data, as
  // RegisterSumFunctions does.
  return *static_cast<RuntimeContext*>(sqlite3_user_data(ctx));
}

// ---- reading arguments -----------------------------------------------------------------------

bool IsNull(sqlite3_value* v) {
  int t = sqlite3_value_type(v);
  // A zero-byte text counts as NULL because Oracle has no empty string; a zero-length blob does
  // not.
  return t == SQLITE_NULL || (t == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}

std::string_view RawText(sqlite3_value* v) {
  const unsigned char* t = sqlite3_value_text(v);
  // The byte count is taken after sqlite3_value_text, so it measures the UTF-8 form; the view
  // lives only as long as the value.
  return t ? std::string_view(reinterpret_cast<const char*>(t), sqlite3_value_bytes(v))
           : std::string_view();
}

// A NUMBER argument: int64, double or null. Text is converted by the session's rules.
Value NumberArg(sqlite3_value* v, const SessionSettings& session) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return static_cast<int64_t>(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
      return sqlite3_value_double(v);
    case SQLITE_NULL:
      return std::monostate{};
    default:
      // Text or blob: '' is NULL, and anything else is parsed as a number by the session's rules.
      if (IsNull(v)) return std::monostate{};
      return ParseNumber(RawText(v), session);
  }
}

double AsDouble(const Value& v) {
  if (const int64_t* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  return std::get<double>(v);
}

// A VARCHAR2 argument; numbers are turned into text as TO_CHAR without a mask would.
std::optional<std::string> TextArg(sqlite3_value* v, const SessionSettings& session) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
      return NumberText(sqlite3_value_double(v), session);
    case SQLITE_NULL:
      return std::nullopt;
    default:
      if (IsNull(v)) return std::nullopt;
      return std::string(RawText(v));
  }
}

// A DATE argument: the stored form, or text in the session's date format.
std::optional<Date> DateArg(sqlite3_value* v, RuntimeContext& context) {
  if (IsNull(v)) return std::nullopt;
  if (sqlite3_value_type(v) != SQLITE_TEXT) {
    // A number or a blob where a date is expected fails with ORA-00932.
    Fail(sql::OraMessage(sql::Ora::k00932, {"DATE", "NUMBER"}));
  }
  std::string_view text = RawText(v);
  // The stored form that ResultDate writes is tried first; only other text is parsed with the
  // session's date format, relative to the statement time.
  if (auto stored = ParseStoredDate(text)) return stored;
  return ParseDate(text, context.Session().date_format, context.Session(), context.StatementTime());
}

int64_t IntegerOf(const Value& v) {
  if (const int64_t* i = std::get_if<int64_t>(&v)) return *i;
  double d = std::trunc(std::get<double>(v));
  // The bounds stay inside int64's ±9.22e18 range, so the cast cannot overflow; for example, 1e19
  // raises ORA-01426.
  if (d >= 9.2e18 || d <= -9.2e18) Fail(sql::OraMessage(sql::Ora::k01426));
  return static_cast<int64_t>(d);
}

void CheckTextBytes(size_t bytes) {
  if (bytes > kMaxTextBytes) Fail(sql::OraMessage(sql::Ora::k01489));
}

void CheckTextLength(std::string_view text) {
  CheckTextBytes(text.size());
  // The costly character count runs only beyond kMaxTextChars bytes, since a text of at most that
  // many bytes cannot have more characters.
  if (text.size() > kMaxTextChars && CharLength(text) > kMaxTextChars) {
    Fail(sql::OraMessage(sql::Ora::k01489));
  }
}

// ---- results ---------------------------------------------------------------------------------

void ResultText(sqlite3_context* ctx, const std::string& text) {
  if (text.empty()) {
    sqlite3_result_null(ctx);
  } else {
    sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
}

void ResultNumber(sqlite3_context* ctx, double v) {
  if (!std::isfinite(v)) Fail(sql::OraMessage(sql::Ora::k01426));
  // Whole values below 2^53 in magnitude are exact as doubles and become integers: 3.0 gives 3,
  // while 2.5 or 1e17 stay doubles.
  if (v == std::trunc(v) && std::fabs(v) < 9007199254740992.0) {
    sqlite3_result_int64(ctx, static_cast<int64_t>(v));
  } else {
    sqlite3_result_double(ctx, v);
  }
}

void ResultDate(sqlite3_context* ctx, const Date& d) { ResultText(ctx, StoreDate(d)); }

void ResultValue(sqlite3_context* ctx, const Value& v) {
  struct Visitor {
    sqlite3_context* ctx;
    void operator()(std::monostate) const { sqlite3_result_null(ctx); }
    void operator()(int64_t i) const { sqlite3_result_int64(ctx, i); }
    void operator()(double d) const { ResultNumber(ctx, d); }
    void operator()(const std::string& s) const { ResultText(ctx, s); }
    void operator()(const Date& d) const { ResultDate(ctx, d); }
  };
  std::visit(Visitor{ctx}, v);
}

bool AnyNull(int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i) {
    if (IsNull(argv[i])) return true;
  }
  return false;
}

std::vector<std::string_view> Chars(std::string_view s) { return text::Utf8Characters(s); }

char32_t Cp1252(int64_t code) {
  static constexpr char32_t k80[32] = {
      0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  // Brings the code into 0..255 even when it is negative: -1 gives 255 and 300 gives 44.
  code = ((code % 256) + 256) % 256;
  // Only 0x80..0x9F differ from Latin-1 and use the table; every other code is its own code point.
  if (code >= 0x80 && code < 0xA0) return k80[code - 0x80];
  return static_cast<char32_t>(code);
}

int64_t Cp1252Code(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp < 0x100)) return cp;
  // A character outside ASCII and Latin-1 is found by scanning the 32 table codes: U+20AC gives
  // 0x80.
  for (int64_t code = 0x80; code < 0xA0; ++code) {
    if (Cp1252(code) == cp) return code;
  }
  return '?';  // what the ERP's character set stores for a character it lacks
}

}  // namespace db::sqlite
