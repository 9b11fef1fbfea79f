/*
 * Finds a document kind by its one-letter type in a fixed table of four kinds (C, V, S and O),
 * each naming its document's tables and columns. It also maps a kind to its composite sale type.
 */
#include "erp/procedures/document_kind.h"

namespace erp {

namespace {

constexpr DocumentKind kKinds[] = {
    {'C', "Cotação", "COTACAO", "CD_COTACAO", "DT_COTACAO", "CD_OPERADOR_REALIZACAO",
     "PECAS_COTACAO", "QUANTIDADE", "SERVICOS_COTACAO", "HISTORICO_OBS_COTACAO",
     "CD_HISTORICO_OBS_COTACAO", "CD_COTACAO", false},
    {'V', "Venda Balcão", "VENDAS_BALCAO", "NR_VENDA", "DATA", "CD_OPERADOR", "ITENS_VENDA_BALCAO",
     "QTD_PRODUTO", "", "HISTORICO_OBS_VENDA_BALCAO", "CD_HISTORICO_OBS_VENDA_BALCAO", "NR_VENDA",
     false},
    {'S', "Ctrl. Serviço", "COTACAO_NEW", "CD_COTACAO", "DT_COTACAO", "CD_OPERADOR_REALIZACAO",
     "PECAS_COTACAO_NEW", "QUANTIDADE", "SERVICOS_COTACAO_NEW", "", "", "", false},
    {'O', "Orçamento", "ORCAMENTO", "CD_ORCAMENTO", "DT_ORCAMENTO", "CD_OPERADOR_REALIZACAO",
     "PECAS_ORCAMENTO", "QUANTIDADE", "SERVICOS_ORCAMENTO", "HISTORICO_OBS_ORCAMENTO",
     "CD_HISTORICO_OBS_ORCAMENTO", "CD_ORCAMENTO", true},
};

}  // namespace

const DocumentKind* FindDocumentKind(std::string_view type) {
  // Empty or longer strings never match, and neither does an unknown letter; both answer nullptr.
  if (type.size() != 1) return nullptr;
  for (const DocumentKind& kind : kKinds) {
    if (kind.type == type[0]) return &kind;
  }
  return nullptr;
}

// V gives VB and O gives ORC; every other kind, C and S included, gives COT.
std::string_view CompositeSaleType(const DocumentKind& kind) {
  switch (kind.type) {
    case 'V':
      return "VB";
    case 'O':
      return "ORC";
    default:
      return "COT";
  }
}

}  // namespace erp
