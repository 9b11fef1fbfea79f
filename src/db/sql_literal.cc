/*
 * Builds Oracle string literals by doubling each single quote: one function writes the escaped
 * body, one wraps it in quotes, one returns it.
 */
#include "db/sql_literal.h"

namespace db {

void AppendLiteralText(std::string& sql, std::string_view text) {
  for (char c : text) {
    if (c == '\'') sql += '\'';
    sql += c;
  }
}

void AppendQuoted(std::string& sql, std::string_view text) {
  sql.reserve(sql.size() + text.size() + 2);
  sql += '\'';
  AppendLiteralText(sql, text);
  sql += '\'';
}

std::string Quoted(std::string_view text) {
  std::string out;
  AppendQuoted(out, text);
  return out;
}

}  // namespace db
