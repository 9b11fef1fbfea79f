#include "server/statement_text.h"

#include "db/error.h"

namespace server {

void AppendQuoted(std::string& sql, std::string_view text) {
  sql.reserve(sql.size() + text.size() + 2);
  sql += '\'';
  for (char c : text) {
    if (c == '\'') sql += '\'';
    sql += c;
  }
  sql += '\'';
}

std::string q(std::string_view text) {
  std::string out;
  AppendQuoted(out, text);
  return out;
}

std::string D(std::string_view text) { return "TO_DATE(" + q(text) + ",'DD/MM/YYYY HH24:MI:SS')"; }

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

std::string OperatorCustomersFrom(std::string_view vCd_Operador, std::string_view also_from,
                                  std::string_view also_where) {
  std::string sql =
      "FROM CATEGORIA_COTACAO_ORCAMENTO CC, "
      "CLIENTE_CATEGORIA_OPERADOR CO, "
      "OPERADOR O, "
      "CLIENTE C";
  if (!also_from.empty()) sql.append(", ").append(also_from);
  sql +=
      " WHERE CC.CD_CATEGORIA = CO.CD_CATEGORIA "
      "AND CO.CD_OPERADOR = O.CD_OPERADOR "
      "AND CO.CD_CLIENTE = C.CD_CLIENTE ";
  if (!also_where.empty()) sql.append("AND ").append(also_where).append(" ");
  sql += "AND O.CD_OPERADOR = ";
  AppendQuoted(sql, vCd_Operador);
  sql += " AND CO.AO_MOBILE = 'S' ";
  return sql;
}

std::string OperatorCustomerCodes(std::string_view vCd_Operador) {
  return "SELECT C.CD_CLIENTE " + OperatorCustomersFrom(vCd_Operador);
}

}  // namespace server
