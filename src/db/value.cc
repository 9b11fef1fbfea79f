#include "db/value.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace db {
namespace {

// Shortest text that reads back as `v`, in plain positional notation (never an exponent), with
// the decimal comma. Whole values print as integers.
std::string RenderDouble(double v) {
  if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
  if (v == 0) return "0";  // also -0
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  std::string s(buf, ec == std::errc() ? end : buf);
  for (char& c : s) {
    if (c == '.') c = ',';
  }
  return s;
}

std::string RenderDate(const Date& d) {
  char buf[64];
  if (d.hour == 0 && d.minute == 0 && d.second == 0) {
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
  } else {
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", d.day, d.month, d.year,
                  d.hour, d.minute, d.second);
  }
  return buf;
}

}  // namespace

std::string Render(const Value& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(int64_t v) const { return std::to_string(v); }
    std::string operator()(double v) const { return RenderDouble(v); }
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
