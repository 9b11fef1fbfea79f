// The four sales documents of the ERP and where each keeps its header and lines. Table and
// column names here are constants of the schema, never device input, so statements may be
// built from them; every value still travels as a bind.
#pragma once

#include <string_view>

namespace erp {

struct DocumentKind {
  char type;                     // 'C', 'V', 'S', 'O' (the callers' FTipo_Pedido)
  std::string_view label;        // "Cotação", ...
  std::string_view header;       // header table
  std::string_view key;          // header key column (and the lines' link column)
  std::string_view date_column;  // creation date of the header
  std::string_view operator_column;
  std::string_view products;      // product lines
  std::string_view quantity;      // quantity column of the product lines
  std::string_view services;      // service lines, empty when the kind has none
  std::string_view history;       // observation history table, empty when none
  std::string_view history_key;   // its key column
  std::string_view history_link;  // its link to the header
  bool sequenced;                 // ORCAMENTO: header key plus CD_SEQUENCIA, lines CD_SEQUENCIA_ORC
};

// nullptr for any other type.
const DocumentKind* FindDocumentKind(std::string_view type);

// ITENS_VENDA_COMPOSTO.TIPO_VENDA of the kind's composite lines: "VB", "ORC" or "COT".
std::string_view CompositeSaleType(const DocumentKind& kind);

}  // namespace erp
