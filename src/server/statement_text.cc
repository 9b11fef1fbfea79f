#include "server/statement_text.h"

#include "db/error.h"

namespace server {

std::string q(std::string_view text) {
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

std::string D(std::string_view text) {
  return "TO_DATE(" + q(text) + ",'DD/MM/YYYY HH24:MI:SS')";
}

std::string BareInteger(std::string_view text, std::string_view what) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  bool plain = !digits.empty() && digits.size() <= 18;
  for (char c : digits) plain = plain && c >= '0' && c <= '9';
  if (!plain) {
    throw db::Error(
        db::ErrorCategory::kInvalidStatement,
        std::string(what) + " inválido (não é um número): \"" + std::string(text) + "\"");
  }
  return std::string(text);
}

}  // namespace server
