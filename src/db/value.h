// Values as the database layer hands them on, the one function that renders them as the text
// the records carry, and their reading as numbers.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace db {

// A DATE: date and time to the second, no time zone.
struct Date {
  int year = 1900;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  friend bool operator==(const Date&, const Date&) = default;
};

// Null, integer, other number, text, date.
using Value = std::variant<std::monostate, int64_t, double, std::string, Date>;

// null -> ""; integers plain; other numbers with a decimal comma, no thousands separator,
// rounded to 15 significant digits (text/decimal_text.h); dates "DD/MM/YYYY HH:MM:SS", or
// "DD/MM/YYYY" at exactly midnight.
std::string Render(const Value& value);
// The same; a text value is moved out instead of copied.
std::string Render(Value&& value);

// A fetched value read as a number: null and "" are 0, a text goes through text::StrToFloat.
// A stored text that is no number is the database's fault, not the device's: db::Error.
double AsFloat(const Value& value);
// A fetched value read as an integer: null and "" are 0, other numbers are rounded, a text goes
// through text::StrToInt (db::Error as above).
int64_t AsInteger(const Value& value);

}  // namespace db
