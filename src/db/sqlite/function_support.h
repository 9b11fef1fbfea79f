// What the SQLite functions of the embedded engine share: reading arguments as Oracle types,
// setting results, and turning a C++ failure into a SQLite error that keeps its category.
// Used by the files that implement the runtime functions (oracle_functions.cc and its siblings).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/session_settings.h"
#include "db/sqlite/oracle_functions.h"
#include "db/value.h"
#include "sql/runtime_functions.h"

namespace db::sqlite {

// Throws db::Error of category kInvalidStatement.
[[noreturn]] void Fail(const std::string& message);
RuntimeContext& Context(sqlite3_context* ctx);

// NULL, or '' (Oracle has no empty text).
bool IsNull(sqlite3_value* v);
bool AnyNull(int argc, sqlite3_value** argv);
std::string_view RawText(sqlite3_value* v);
// A NUMBER argument: int64, double or null. Text is converted by the session's rules.
Value NumberArg(sqlite3_value* v, const SessionSettings& session);
double AsDouble(const Value& v);
// REQUIRES: `v` is a number. Its integer part; ORA-01426 beyond int64.
int64_t IntegerOf(const Value& v);
// A VARCHAR2 argument; numbers are turned into text as TO_CHAR without a mask would.
std::optional<std::string> TextArg(sqlite3_value* v, const SessionSettings& session);
// A DATE argument: the stored form, or text in the session's date format.
std::optional<Date> DateArg(sqlite3_value* v, RuntimeContext& context);

// The longest VARCHAR2 a SQL function may give (sql::kMaxTextLength characters). UTF-8 takes at
// most four bytes a character, so a text of more than kMaxTextBytes bytes is surely too long:
// functions that grow a text check that bound before and while they build it, and the exact
// count once built.
inline constexpr size_t kMaxTextChars = sql::kMaxTextLength;
inline constexpr size_t kMaxTextBytes = 4 * kMaxTextChars;
// ORA-01489 when `text` has more than kMaxTextChars characters.
void CheckTextLength(std::string_view text);
// ORA-01489 when a text of `bytes` bytes is surely longer than kMaxTextChars characters.
void CheckTextBytes(size_t bytes);

// Results: '' becomes NULL; whole doubles become integers; dates take the stored form.
void ResultText(sqlite3_context* ctx, const std::string& text);
void ResultNumber(sqlite3_context* ctx, double v);
void ResultDate(sqlite3_context* ctx, const Date& d);
void ResultValue(sqlite3_context* ctx, const Value& v);

// The character of code `code` (taken modulo 256) in the ERP's character set, WE8MSWIN1252, and
// back: the code of a character ('?' for one the set lacks).
char32_t Cp1252(int64_t code);
int64_t Cp1252Code(char32_t cp);

// The characters of UTF-8 text, each as its bytes.
std::vector<std::string_view> Chars(std::string_view s);

// Runs `body`, turning exceptions into a SQLite error the statement rethrows with its category.
template <typename F>
void Guard(sqlite3_context* ctx, F&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    Context(ctx).RecordError(std::current_exception());
    sqlite3_result_error(ctx, e.what(), -1);
  } catch (...) {
    Context(ctx).RecordError(std::current_exception());
    sqlite3_result_error(ctx, "erro desconhecido", -1);
  }
}

// One SQLite function of the runtime table (sql/runtime_functions.h) and its body.
using SqlFunction = void (*)(sqlite3_context*, int, sqlite3_value**);
struct FunctionEntry {
  std::string_view name;
  SqlFunction fn;
  bool deterministic;
};

// The runtime functions implemented outside oracle_functions.cc.
std::span<const FunctionEntry> NumberFunctions();
std::span<const FunctionEntry> CalendarFunctions();
std::span<const FunctionEntry> TextFunctions();
std::span<const FunctionEntry> RegexpFunctions();
std::span<const FunctionEntry> MathFunctions();
// ora_sum and ora_avg: aggregates that also serve as window functions.
void RegisterSumFunctions(sqlite3* db, RuntimeContext* context);
// ora_single_row: a scalar subquery's one value.
void RegisterSingleRowFunction(sqlite3* db, RuntimeContext* context);

}  // namespace db::sqlite
