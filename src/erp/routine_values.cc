/*
 * Turns the loosely typed db::Value that routines receive into text, numbers, integers and dates,
 * and runs single-value queries. IntegerOf goes through NumberOf, so numeric text also yields an
 * integer. NextKey builds on ScalarOf.
 */
#include "erp/routine_values.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "text/decimal_text.h"

namespace erp {

bool IsNull(const db::Value& value) {
  if (std::holds_alternative<std::monostate>(value)) return true;
  // Empty text counts as null, the way Oracle treats ''.
  if (const auto* text = std::get_if<std::string>(&value)) return text->empty();
  return false;
}

std::string TextOf(const db::Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* integer = std::get_if<int64_t>(&value)) return std::to_string(*integer);
  if (const auto* number = std::get_if<double>(&value)) {
    return text::FormatDecimal(*number, '.');
  }
  if (const auto* date = std::get_if<db::Date>(&value)) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", date->year, date->month,
                  date->day, date->hour, date->minute, date->second);
    return buffer;
  }
  return {};
}

std::optional<double> NumberOf(const db::Value& value) {
  if (const auto* integer = std::get_if<int64_t>(&value)) return static_cast<double>(*integer);
  if (const auto* number = std::get_if<double>(&value)) return *number;
  if (const auto* text = std::get_if<std::string>(&value)) {
    return text::ParseDecimal(*text, text::DecimalMark::kEither);
  }
  return std::nullopt;
}

std::optional<int64_t> IntegerOf(const db::Value& value) {
  if (const auto* integer = std::get_if<int64_t>(&value)) return *integer;
  const std::optional<double> number = NumberOf(value);
  // Fractions are refused. So are magnitudes above 9e15, which stay below 2^53, so every accepted
  // double converts to int64_t exactly. For example, text "12.0" gives 12 and "12.5" gives
  // nullopt.
  if (!number || *number != std::trunc(*number) || std::fabs(*number) > 9e15) return std::nullopt;
  return static_cast<int64_t>(*number);
}

std::optional<db::Date> DateOf(const db::Value& value) {
  if (const auto* date = std::get_if<db::Date>(&value)) return *date;
  const auto* text = std::get_if<std::string>(&value);
  if (!text || text->empty()) return std::nullopt;
  db::Date date;
  int consumed = 0;
  // The ISO form is tried first. "31/12/2024" fails it at the '/' and then matches DD/MM/YYYY. %n
  // records how many characters the date took, so the time is read after them.
  if (std::sscanf(text->c_str(), "%4d-%2d-%2d%n", &date.year, &date.month, &date.day, &consumed) ==
          3 ||
      std::sscanf(text->c_str(), "%2d/%2d/%4d%n", &date.day, &date.month, &date.year, &consumed) ==
          3) {
    // The time is optional. Fields it does not match keep their initial values, and "08:30" sets
    // only hour and minute.
    std::sscanf(text->c_str() + consumed, " %2d:%2d:%2d", &date.hour, &date.minute, &date.second);
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) return std::nullopt;
    return date;
  }
  return std::nullopt;
}

const db::Value& Arg(const std::vector<db::Value>& args, size_t position) {
  static const db::Value kNull;
  // A static null lets a reference be returned for a position the caller did not pass.
  return position < args.size() ? args[position] : kNull;
}

db::Value ScalarOf(db::Connection& connection, std::string_view sql, const db::Binds& binds) {
  db::ResultSet rows = connection.Query(sql, binds);
  if (rows.Empty() || rows.rows[0].empty()) return {};
  return rows.rows[0][0];
}

int64_t NextKey(db::Connection& connection, std::string_view table, std::string_view column) {
  const db::Value next = ScalarOf(
      connection, "SELECT NVL(MAX(" + std::string(column) + "), 0) + 1 FROM " + std::string(table));
  // NVL makes an empty table give 0 + 1. value_or(1) covers a result that is null or not integral.
  return IntegerOf(next).value_or(1);
}

}  // namespace erp
