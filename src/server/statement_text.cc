/*
 * Builds SQL statement text from fragments and quoted literals. QuotedTemplate splits a template
 * once at its quoted markers, and Fill splices freshly quoted values between the stored pieces.
 * Today, D and BareInteger supply date text and bare integers. OperatorCustomersFrom gives the
 * join that several statements share. DocumentProductTotals assembles one aggregate SELECT over a
 * document's product lines: each sum is wrapped in the ERP rounding, and Tax swaps in component
 * sums for composite products.
 */
#include "server/statement_text.h"

#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <utility>

#include "text/number_text.h"

namespace server {
namespace {

// The ERP's rounding to two places, as the statements use it.
std::string Rounded(const std::string& x) {
  // Nested calls in DocumentProductTotals round each line's amount first and then round the sum
  // again.
  return "PCK_UTILITARIOS.F_ROUND_ABNT(" + x + ", 2, 'S')";
}
// Without NVL, a null column would make that line's whole arithmetic expression null.
std::string ZeroIfNull(const std::string& x) { return "NVL(" + x + ", 0)"; }

// The tax column `column` of a line: its own value, or for a composite product the sum of its
// components' values.
std::string Tax(const DocumentLines& l, std::string_view column) {
  const std::string c(column);
  // The subquery sums the components of this same line (NREG_PECAS = PC.NREG) of this document
  // kind. A null TIPO_COMPOSICAO falls to ELSE. The callers wrap the whole CASE in NVL, so an
  // empty component set adds 0.
  return "CASE WHEN PT.TIPO_COMPOSICAO = 'C' THEN (SELECT " +
         Rounded("SUM(" + ZeroIfNull("I." + c) + ")") +
         " FROM ITENS_VENDA_COMPOSTO I WHERE I.NREG_PECAS = PC.NREG AND I.TIPO_VENDA = '" +
         std::string(l.composite) + "') ELSE PC." + c + " END";
}

}  // namespace

// The marker ends as it begins, so marker 1 never matches the start of marker 10.
std::string QuotedTemplate::Marker(size_t i) { return "\x01" + std::to_string(i) + "\x01"; }

// Example with 2 values: "A = " + q(Marker(1)) + " AND B = " + q(Marker(0)) splits into {"A = ",
// 1}, {" AND B = ", 0}, {"", npos}. Each pass takes the earliest quoted marker at or after `at`.
QuotedTemplate::QuotedTemplate(std::string_view text, size_t values) : values_(values) {
  std::vector<std::string> quoted;
  for (size_t i = 0; i < values; ++i) quoted.push_back(q(Marker(i)));
  size_t at = 0;
  while (at < text.size()) {
    size_t found = std::string_view::npos;
    size_t which = 0;
    for (size_t i = 0; i < values; ++i) {
      size_t f = text.find(quoted[i], at);
      if (f < found) found = f, which = i;
    }
    // When no quoted marker remains, the rest of the text becomes the final piece.
    if (found == std::string_view::npos) break;
    pieces_.push_back({std::string(text.substr(at, found - at)), which});
    at = found + quoted[which].size();
  }
  // The final piece is always added with npos, even when empty, so Fill appends no value after it.
  pieces_.push_back({std::string(text.substr(at)), std::string::npos});
  for (const Piece& p : pieces_) {
    // A leftover \x01 in a fragment can only come from a marker that was not enclosed by q().
    if (p.text.find('\x01') != std::string::npos) {
      throw std::logic_error("statement template: a value is used outside q()");
    }
    // The total fragment length is kept so that Fill can reserve in one step.
    fixed_size_ += p.text.size();
  }
}

std::string QuotedTemplate::Fill(std::initializer_list<std::string_view> values) const {
  // The count must match exactly, even if the template never uses some value.
  if (values.size() != values_) throw std::logic_error("statement template: wrong value count");
  const std::string_view* value = values.begin();
  size_t size = fixed_size_;
  for (const Piece& p : pieces_) {
    // Each use of a value adds its length plus 4 for the quotes. A value with many inner quotes
    // can outgrow this, but the reservation is only a hint.
    if (p.value != std::string::npos) size += value[p.value].size() + 4;
  }
  std::string sql;
  sql.reserve(size);
  for (const Piece& p : pieces_) {
    sql += p.text;
    if (p.value != std::string::npos) AppendQuoted(sql, value[p.value]);
  }
  return sql;
}

// Uses the POSIX localtime_r. The 40-byte buffer holds the 10-character date with room to spare.
std::string Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", local.tm_mday, local.tm_mon + 1,
                local.tm_year + 1900);
  return text;
}

std::string D(std::string_view text) { return "TO_DATE(" + q(text) + ",'DD/MM/YYYY HH24:MI:SS')"; }

// The text is returned unchanged, so callers place exactly what was checked.
std::string BareInteger(std::string_view text, std::string_view what) {
  if (!text::IsPlainInteger(text)) {
    throw text::ConversionError(std::string(what) + " inválido (não é um número): \"" +
                                std::string(text) + "\"");
  }
  return std::string(text);
}

// Example: also_from "PEDIDO P", also_where "P.CD_CLIENTE = C.CD_CLIENTE" and operator 7 give "...
// CLIENTE C, PEDIDO P WHERE ... AND P.CD_CLIENTE = C.CD_CLIENTE AND O.CD_OPERADOR = '7' AND
// CO.AO_MOBILE = 'S' ".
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

std::string DocumentProductTotals(const DocumentLines& l, std::string_view document) {
  // The price is the agency value when it is nonzero, otherwise the unit price. For example, a
  // null agency value and a unit price of 10 give 10.
  const std::string price = "DECODE(" + ZeroIfNull("PC.VL_INFO_AGENCIAMENTO") + ", 0, " +
                            ZeroIfNull("PC.VL_UNITARIO") + ", PC.VL_INFO_AGENCIAMENTO)";
  const std::string qty = ZeroIfNull("PC." + std::string(l.quantity));
  const std::string desconto = Rounded(ZeroIfNull("PC.VL_DESCONTO"));
  const std::string acrescimo = ZeroIfNull("PC.VL_ACRESCIMO");
  // PECAS is the rounded price × quantity minus the rounded discount per line, then summed and
  // rounded. Example: price 10, quantity 3, discount 5 gives 25.
  std::string sql = "SELECT " +
                    Rounded("SUM(" + Rounded(price + " * " + qty) + " - " + desconto + ")") +
                    " PECAS, ";
  // Counter sales use VL_UNITARIO alone and add the surcharge after the product is rounded, and
  // their sum is not rounded again. Other kinds add the surcharge inside the product's rounding
  // and round the total.
  if (l.counter_sale) {
    sql += "SUM(" +
           Rounded(Rounded(ZeroIfNull("PC.VL_UNITARIO") + " * " + qty) + " - " + desconto + " + " +
                   acrescimo) +
           ") PECAS_ACRES, ";
  } else {
    sql += Rounded("SUM(" + Rounded(price + " * " + qty + " + " + acrescimo) + " - " + desconto +
                   ")") +
           " PECAS_ACRES, ";
  }
  sql += Rounded("SUM(" + Rounded(price + " * " + qty) + ")") + " PECAS_BRUTO, ";
  // Unlike PECAS, the discount here is summed raw and rounded only once.
  sql += Rounded("SUM(" + ZeroIfNull("PC.VL_DESCONTO") + ")") + " DESCONTO, ";
  sql += Rounded("SUM(" + ZeroIfNull("PC.VL_AGENCIAMENTO") + ")") + " AGENCIAMENTO, ";
  sql += Rounded("SUM(" + acrescimo + ")") + " VL_ACRESCIMO, ";
  sql += "SUM(" + ZeroIfNull("PC.PESO_TOTAL") + ") PESO";
  // Each alias equals its column name, so readers find VL_IPI under VL_IPI.
  for (std::string_view c : {"VL_ICMS_SUB", "VL_IPI", "VL_ICMS_SUB_POBR", "VL_ICMS_SUB_RET_POBR"}) {
    sql += ", " + Rounded("SUM(" + ZeroIfNull(Tax(l, c)) + ")") + " " + std::string(c);
  }
  // Example: "ICMS" sums Tax(l, "VL_ICMS") only on lines with PC.AO_ICMS_ZF = 'S', under the alias
  // VL_ICMS_ZF.
  const std::pair<std::string_view, std::string_view> zona_franca[] = {
      {"VL_ICMS_ZF", "ICMS"}, {"VL_PIS_ZF", "PIS"}, {"VL_COFINS_ZF", "COFINS"}};
  for (const auto& [name, tax] : zona_franca) {
    const std::string t(tax);
    sql += ", " +
           Rounded("SUM(CASE WHEN PC.AO_" + t + "_ZF = 'S' THEN " + ZeroIfNull(Tax(l, "VL_" + t)) +
                   " ELSE 0 END)") +
           " " + std::string(name);
  }
  // `document` is placed as given, either a bind or a literal. The inner join to PRODUTO supplies
  // TIPO_COMPOSICAO to Tax and drops lines whose product is missing.
  sql += " FROM " + std::string(l.table) +
         " PC INNER JOIN PRODUTO PT ON PT.CD_PRODUTO = PC.CD_PRODUTO WHERE PC." +
         std::string(l.key) + " = " + std::string(document);
  if (l.rejection) sql += " AND PC.ITEM_REJEITADO = 'N'";
  return sql;
}

}  // namespace server
