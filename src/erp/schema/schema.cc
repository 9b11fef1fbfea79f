/*
 * Lists the DDL scripts in a fixed load order and splits a script into statements. Each line goes
 * into the current statement until a line holding only "/" closes it. Blank lines and lines that
 * are only comments are dropped.
 */
#include "erp/schema/schema.h"

#include <array>

namespace erp::schema {

std::span<const Script> SchemaScripts() {
  static const std::array<Script, 9> kScripts = {{
      {"system", kSystemDdl},
      {"catalog", kCatalogDdl},
      {"sales", kSalesDdl},
      {"logistics", kLogisticsDdl},
      {"service", kServiceDdl},
      {"collection", kCollectionDdl},
      {"inventory", kInventoryDdl},
      {"restaurant", kRestaurantDdl},
      {"sequences", kSequencesDdl},
  }};
  return kScripts;
}

namespace {

// Stripping '\r' lets CRLF scripts still match "/" and blank lines.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

}  // namespace

std::vector<std::string> SplitStatements(std::string_view script) {
  std::vector<std::string> statements;
  std::string current;
  while (!script.empty()) {
    size_t end = script.find('\n');
    std::string_view line = script.substr(0, end);
    // A last line without a newline consumes the rest of the script and ends the loop.
    script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
    std::string_view trimmed = Trim(line);
    if (trimmed == "/") {
      if (!current.empty()) statements.push_back(std::move(current));
      current.clear();
      continue;
    }
    // Only whole-line comments are dropped. A "--" after code stays, because the untrimmed line is
    // appended.
    if (trimmed.empty() || trimmed.starts_with("--")) continue;
    if (!current.empty()) current += '\n';
    current += line;
  }
  // A final statement without a closing "/" is still returned.
  if (!Trim(current).empty()) statements.push_back(std::move(current));
  return statements;
}

}  // namespace erp::schema
