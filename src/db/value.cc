#include "db/value.h"

#include <cstdio>

#include "text/decimal_text.h"

namespace db {
namespace {

std::string RenderDate(const Date& d) {
  char buf[64];
  if (d.hour == 0 && d.minute == 0 && d.second == 0) {
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
  } else {
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", d.day, d.month, d.year, d.hour,
                  d.minute, d.second);
  }
  return buf;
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
  if (auto* text = std::get_if<std::string>(&value)) return std::move(*text);
  return Render(static_cast<const Value&>(value));
}

}  // namespace db
