/*
 * Turns device texts and fetched database values into numbers. StrToFloat hands the text to
 * text::ParseDecimal with a comma as the decimal mark. StrToInt trims blanks and parses with
 * std::from_chars. AsFloat and AsInteger pick the variant's alternative and send any text through
 * those two parsers.
 */
#include "server/uploads/text_number.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

#include "text/decimal_text.h"

namespace server {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

double StrToFloat(std::string_view text) {
  std::optional<double> value = text::ParseDecimal(text, text::DecimalMark::kComma);
  if (!value) {
    throw std::invalid_argument("'" + std::string(text) + "' is not a valid floating point value");
  }
  return *value;
}

int32_t StrToInt(std::string_view text) {
  std::string_view trimmed = Trim(text);
  // std::from_chars accepts a leading '-' but not a '+', so a '+' is dropped here before parsing.
  if (!trimmed.empty() && trimmed.front() == '+') trimmed.remove_prefix(1);
  int32_t value = 0;
  const char* end = trimmed.data() + trimmed.size();
  auto [ptr, ec] = std::from_chars(trimmed.data(), end, value);
  // Empty text, an out-of-range value or leftover characters all throw: for "12a" parsing stops at
  // 'a', so ptr != end.
  if (trimmed.empty() || ec != std::errc() || ptr != end) {
    throw std::invalid_argument("'" + std::string(text) + "' is not a valid integer value");
  }
  return value;
}

double AsFloat(const db::Value& value) {
  if (const auto* i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&value)) return *d;
  // An empty text counts as 0 instead of throwing.
  if (const auto* s = std::get_if<std::string>(&value)) return s->empty() ? 0.0 : StrToFloat(*s);
  return 0.0;
}

int64_t AsInteger(const db::Value& value) {
  if (const auto* i = std::get_if<int64_t>(&value)) return *i;
  // std::llround rounds halves away from zero: 2.5 gives 3, -2.5 gives -3.
  if (const auto* d = std::get_if<double>(&value)) return std::llround(*d);
  if (const auto* s = std::get_if<std::string>(&value)) return s->empty() ? 0 : StrToInt(*s);
  return 0;
}

}  // namespace server
