#include "server/uploads/text_number.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace server {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

double StrToFloat(std::string_view text) {
  std::string_view trimmed = Trim(text);
  std::string c_form(trimmed);
  bool has_digit = false;
  for (char& c : c_form) {
    if (c == ',') {
      c = '.';
    } else if (c == '.') {
      c = ',';  // a point is not the decimal separator here: make it fail below
    }
    if (c >= '0' && c <= '9') has_digit = true;
  }
  if (!c_form.empty() && c_form.front() == '+') c_form.erase(0, 1);
  double value = 0;
  const char* end = c_form.data() + c_form.size();
  auto [ptr, ec] = std::from_chars(c_form.data(), end, value, std::chars_format::general);
  if (!has_digit || ec != std::errc() || ptr != end || !std::isfinite(value)) {
    throw std::invalid_argument("'" + std::string(text) + "' is not a valid floating point value");
  }
  return value;
}

int32_t StrToInt(std::string_view text) {
  std::string_view trimmed = Trim(text);
  if (!trimmed.empty() && trimmed.front() == '+') trimmed.remove_prefix(1);
  int32_t value = 0;
  const char* end = trimmed.data() + trimmed.size();
  auto [ptr, ec] = std::from_chars(trimmed.data(), end, value);
  if (trimmed.empty() || ec != std::errc() || ptr != end) {
    throw std::invalid_argument("'" + std::string(text) + "' is not a valid integer value");
  }
  return value;
}

double AsFloat(const db::Value& value) {
  if (const auto* i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (const auto* s = std::get_if<std::string>(&value)) return s->empty() ? 0.0 : StrToFloat(*s);
  return 0.0;
}

int64_t AsInteger(const db::Value& value) {
  if (const auto* i = std::get_if<int64_t>(&value)) return *i;
  if (const auto* d = std::get_if<double>(&value)) return std::llround(*d);
  if (const auto* s = std::get_if<std::string>(&value)) return s->empty() ? 0 : StrToInt(*s);
  return 0;
}

}  // namespace server
