/*
 * Turns database values into the text the records carry and into numbers. Render dispatches on the
 * variant's alternative: dates are formatted here and doubles by text::FormatDecimal. AsFloat and
 * AsInteger accept integers, doubles and numeric text, and report a failed conversion of stored
 * text as db::Error.
 */
#include "db/value.h"

#include <cmath>
#include <cstdio>

#include "db/error.h"
#include "text/decimal_text.h"
#include "text/number_text.h"

namespace db {
namespace {

std::string RenderDate(const Date& d) {
  char buf[64];
  // Only an exact midnight drops the time, so a Date at 00:00:01 still shows it.
  if (d.hour == 0 && d.minute == 0 && d.second == 0) {
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
  } else {
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", d.day, d.month, d.year, d.hour,
                  d.minute, d.second);
  }
  return buf;
}

// `convert()` of a stored text; a text that is no number fails as the database's error.
template <class Convert>
auto StoredNumber(Convert convert) {
  try {
    return convert();
  } catch (const text::ConversionError& e) {
    // The conversion failure leaves as ErrorCategory::kInvalidStatement, keeping its message.
    throw Error(ErrorCategory::kInvalidStatement, e.what());
  }
}

}  // namespace

std::string Render(const Value& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(int64_t v) const { return std::to_string(v); }
    std::string operator()(double v) const { return text::FormatDecimal(v, ','); }
    std::string operator()(const std::string& v) const { return v; }
    std::string operator()(const Date& v) const { return RenderDate(v); }
  };
  return std::visit(Visitor{}, value);
}

std::string Render(Value&& value) {
  // Text is moved out; every other alternative goes through the const overload.
  if (auto* text = std::get_if<std::string>(&value)) return std::move(*text);
  return Render(static_cast<const Value&>(value));
}

double AsFloat(const Value& value) {
  if (const auto* i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (const auto* s = std::get_if<std::string>(&value)) {
    // Empty text gives 0 without parsing, and a Date falls through to 0.0 like null.
    return s->empty() ? 0.0 : StoredNumber([&] { return text::StrToFloat(*s); });
  }
  return 0.0;
}

int64_t AsInteger(const Value& value) {
  if (const auto* i = std::get_if<int64_t>(&value)) return *i;
  // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
  if (const auto* d = std::get_if<double>(&value)) return std::llround(*d);
  if (const auto* s = std::get_if<std::string>(&value)) {
    return s->empty() ? 0 : StoredNumber([&] { return text::StrToInt(*s); });
  }
  return 0;
}

}  // namespace db
