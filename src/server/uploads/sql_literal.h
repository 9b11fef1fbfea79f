// Literals for statements built as text: every device value enters a statement through q() or
// D(), never bare.
#pragma once

#include <string>
#include <string_view>

namespace server {

// `text` as an SQL string literal: enclosed in single quotes, every inner quote doubled.
inline std::string q(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

// A device date "DD/MM/YYYY HH24:MI:SS", converted by the database.
inline std::string D(std::string_view text) {
  return "TO_DATE(" + q(text) + ",'DD/MM/YYYY HH24:MI:SS')";
}

}  // namespace server
