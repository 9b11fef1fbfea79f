// Statements are text built from fragments and literals. Every device value enters a statement
// through q() or D(); a value that must stand bare (a number placed in a select list, say) goes
// through BareInteger() first, which refuses anything but a plain integer. Fragments that several
// statements share live here too.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "db/sql_literal.h"

namespace server {

// `text` as an SQL string literal: enclosed in single quotes, every inner quote doubled.
inline std::string q(std::string_view text) { return db::Quoted(text); }
// Appends q(text) to `sql`.
using db::AppendQuoted;

// A long statement whose device values enter only through q(): its text is built once with a
// marker in place of each value and filled per call, instead of being put together again from
// its fragments every time. Build the text with q(QuotedTemplate::Marker(i)) where value i goes;
// a marker left outside q() is a programming error (std::logic_error at construction).
class QuotedTemplate {
 public:
  QuotedTemplate(std::string_view text, size_t values);
  static std::string Marker(size_t i);
  // The text with q(values[i]) in place of every q(Marker(i)).
  std::string Fill(std::initializer_list<std::string_view> values) const;

 private:
  struct Piece {
    std::string text;  // the fragment before the value
    size_t value;      // npos after the last fragment
  };
  std::vector<Piece> pieces_;
  size_t values_;
  size_t fixed_size_ = 0;
};

// Today's date in the server's local time, "DD/MM/YYYY" (the date several list statements compare
// with).
std::string Today();

// A device date "DD/MM/YYYY HH24:MI:SS", converted by the database.
std::string D(std::string_view text);

// `text` when it is a plain decimal integer (text::IsPlainInteger); otherwise throws
// text::ConversionError naming `what` (the device sent it; it answers 400).
std::string BareInteger(std::string_view text, std::string_view what);

// FROM and WHERE of the operator's customers: the customers (C) of the quote categories (CC)
// assigned to operator `vCd_Operador` (O) for mobile use (CO), ending in a blank.
// `also_from` names one more table after the customer's, `also_where` one more condition before
// the operator's.
std::string OperatorCustomersFrom(std::string_view vCd_Operador, std::string_view also_from = {},
                                  std::string_view also_where = {});
// "SELECT C.CD_CLIENTE " and the above: the codes of the operator's customers, for an IN list.
std::string OperatorCustomerCodes(std::string_view vCd_Operador);

// Where the product lines of one kind of document live.
struct DocumentLines {
  std::string_view table;      // PECAS_COTACAO, ITENS_VENDA_BALCAO, PECAS_ORCAMENTO
  std::string_view key;        // link column to the header
  std::string_view quantity;   // QUANTIDADE, or QTD_PRODUTO for counter sales
  bool rejection;              // only lines with ITEM_REJEITADO = 'N' count
  bool counter_sale;           // the counter-sale form of PECAS_ACRES
  std::string_view composite;  // TIPO_VENDA of the components in ITENS_VENDA_COMPOSTO
};
inline constexpr DocumentLines kQuoteLines{"PECAS_COTACAO", "CD_COTACAO", "QUANTIDADE", true,
                                           false,           "COT"};
inline constexpr DocumentLines kCounterSaleLines{
    "ITENS_VENDA_BALCAO", "NR_VENDA", "QTD_PRODUTO", false, true, "VB"};
// Budget components are filed under "ORC", as the ERP files them and every other statement
// that reads them (history, deliveries, dashboards) expects.
inline constexpr DocumentLines kBudgetLines{
    "PECAS_ORCAMENTO", "CD_ORCAMENTO", "QUANTIDADE", true, false, "ORC"};

// The product totals of one document, with the ERP's rounding: PECAS, PECAS_ACRES, PECAS_BRUTO,
// DESCONTO, AGENCIAMENTO, VL_ACRESCIMO, PESO and the taxes VL_ICMS_SUB, VL_IPI,
// VL_ICMS_SUB_POBR, VL_ICMS_SUB_RET_POBR, VL_ICMS_ZF, VL_PIS_ZF, VL_COFINS_ZF. A line whose
// product has TIPO_COMPOSICAO 'C' takes the sums of its components' taxes; any other line, also
// one whose TIPO_COMPOSICAO is null, its own. One row; the stored totals, the quote document and
// the quote-totals named query all read it. `document` is the document's code as the statement
// names it: the bind ":COD" or a quoted literal.
std::string DocumentProductTotals(const DocumentLines& lines, std::string_view document = ":COD");

}  // namespace server
