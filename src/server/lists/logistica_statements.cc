/*
 * Builds the SQL fragments that turn a delivery's document kind into its supplier, observation,
 * address and item lines. DeliverySupplier, DeliveryObservation and DeliveryAddress each write an
 * Oracle DECODE on L.TIPO_VENDA. Its branches come from kDocumentKinds; transfers and stock issues
 * get their own branches. ItensLogisticaSql picks its item source through ItemViewOf and compares
 * each document line with what other deliveries and returns already account for.
 */
#include "server/lists/logistica_statements.h"

#include <array>

#include "server/statement_text.h"

namespace server::lists {
namespace {

// The sales document behind a delivery, per kind: its header table and how a row of it (X)
// matches the delivery (L).
struct DocumentKind {
  std::string_view tipo;
  std::string_view table;
  std::string_view match;
};

// 'SE' must stay last: DeliveryObservation closes its DECODE on that entry.
constexpr std::array<DocumentKind, 6> kDocumentKinds{{
    {"O", "ORCAMENTO", "X.CD_ORCAMENTO = L.NR_VENDA AND X.CD_SEQUENCIA = L.CD_SEQ"},
    {"V", "VENDAS_BALCAO", "X.NR_VENDA = L.NR_VENDA"},
    {"S", "COTACAO_NEW", "X.CD_COTACAO = L.NR_VENDA"},
    {"C", "COTACAO", "X.CD_COTACAO = L.NR_VENDA"},
    {"T", "TRANSFERENCIA_ESTOQUE", "X.NR_TRANSFERENCIA = L.NR_VENDA"},
    {"SE", "SAIDA_ESTOQUE", "X.NR_SAIDA = L.NR_VENDA"},
}};

// " '<tipo>', (SELECT <column> FROM <table> X WHERE <match>)," for the sales kinds.
void AppendSalesBranches(std::string& sql, std::string_view column) {
  for (const DocumentKind& kind : kDocumentKinds) {
    // Transfers and stock issues have no matching sales header column, so each caller writes their
    // branches itself. Each branch written here ends in a comma, so more branches must follow it.
    if (kind.tipo == "T" || kind.tipo == "SE") continue;
    sql += " '";
    sql += kind.tipo;
    sql += "', (SELECT ";
    sql += column;
    sql += " FROM ";
    sql += kind.table;
    sql += " X WHERE ";
    sql += kind.match;
    sql += "),";
  }
}

// A customer's address for transfers and stock issues: the one of the delivery address type,
// else any one.
constexpr std::string_view kCustomerDeliveryAddress =
    "(SELECT NVL(COD_ENTREGA, COD_OUTRO) "
    "FROM (SELECT (SELECT E.NREG "
    "FROM CLIENTE CLI "
    "JOIN ENDERECO E "
    "ON CLI.CD_CLIENTE = E.CD_CLIENTE "
    "WHERE E.TP_ENDERECO = "
    "F_VERIFICA_PARAMETRO('COD_TIPO_ENDERECO_ENTREGA') "
    "AND CLI.CD_CLIENTE = C.CD_CLIENTE) COD_ENTREGA, "
    "(SELECT E.NREG "
    "FROM CLIENTE CLI "
    "JOIN ENDERECO E "
    "ON CLI.CD_CLIENTE = E.CD_CLIENTE "
    "WHERE CLI.CD_CLIENTE = C.CD_CLIENTE "
    "AND ROWNUM = 1) COD_OUTRO "
    "FROM DUAL))";

// A quote's lines in the item-view columns, without rejected lines.
constexpr std::string_view kQuoteItems =
    "(SELECT I.CD_COTACAO CODIGO, I.CD_PRODUTO PRODUTO, I.CD_PRODUTO, I.NREG, P.NO_PRODUTO, "
    "I.QUANTIDADE "
    "FROM PECAS_COTACAO I, PRODUTO P "
    "WHERE P.CD_PRODUTO = I.CD_PRODUTO "
    "AND I.ITEM_REJEITADO = 'N')";

// The same as kQuoteItems, read from the service-quote lines.
constexpr std::string_view kServiceQuoteItems =
    "(SELECT I.CD_COTACAO CODIGO, I.CD_PRODUTO PRODUTO, I.CD_PRODUTO, I.NREG, P.NO_PRODUTO, "
    "I.QUANTIDADE "
    "FROM PECAS_COTACAO_NEW I, PRODUTO P "
    "WHERE P.CD_PRODUTO = I.CD_PRODUTO "
    "AND I.ITEM_REJEITADO = 'N')";

}  // namespace

// A 'V' branch reads " 'V', (SELECT X.CD_CLI_FORNECEDOR FROM VENDAS_BALCAO X WHERE X.NR_VENDA =
// L.NR_VENDA),". A transfer's supplier is the company that owns the destination stock.
std::string DeliverySupplier(std::string_view stock_issue_supplier) {
  std::string sql = "DECODE(L.TIPO_VENDA,";
  AppendSalesBranches(sql, "X.CD_CLI_FORNECEDOR");
  sql +=
      " 'T', (SELECT EMP.CD_FORNECEDOR "
      "FROM TRANSFERENCIA_ESTOQUE X JOIN ESTOQUE EST ON X.CD_ESTOQUE_DESTINO = EST.CD_ESTOQUE "
      "JOIN EMPRESA EMP ON EST.ID = EMP.ID "
      "WHERE X.NR_TRANSFERENCIA = L.NR_VENDA), 'SE', ";
  // The caller's expression is the last branch and takes no comma.
  sql += stock_issue_supplier;
  sql += ") CD_FORNECEDOR";
  return sql;
}

std::string DeliveryObservation() {
  std::string sql = "SUBSTR(DECODE(L.TIPO_VENDA,";
  for (const DocumentKind& kind : kDocumentKinds) {
    sql += " '";
    sql += kind.tipo;
    sql += "', (SELECT X.OBSERVACAO FROM ";
    sql += kind.table;
    sql += " X WHERE ";
    sql += kind.match;
    // On 'SE' the DECODE is closed, so the concatenation below applies to its result.
    sql += kind.tipo == "SE" ? ") )" : "),";
  }
  // Oracle treats a NULL operand of || as empty. So a missing observation still leaves CHR(13)
  // followed by the designation note.
  sql += "||CHR(13)||L.OBS_DESIG,1,250) OBS_DESIG, ";
  return sql;
}

std::string DeliveryAddress() {
  std::string sql = "DECODE(L.TIPO_VENDA,";
  // The document's delivery address is used, falling back to its tax (ICMS) address.
  AppendSalesBranches(sql, "NVL(X.NREG_ENDERECO_ENTREGA, X.NREG_ENDERECO_ICMS)");
  sql += " 'T', ";
  sql += kCustomerDeliveryAddress;
  sql += ", 'SE', ";
  sql += kCustomerDeliveryAddress;
  sql += ")";
  return sql;
}

// Every code not handled above, 'SE' included, falls to the stock-issue view.
std::string ItemViewOf(std::string_view vTipoVenda) {
  if (vTipoVenda == "V") return "V_DETALHES_VB_LOGISTICA";
  if (vTipoVenda == "O") return "V_DETALHES_ORC_LOGISTICA";
  // Deliveries store transfers as "T"; "TR" is the code other ERP screens use for them.
  if (vTipoVenda == "T" || vTipoVenda == "TR") return "V_DETALHES_TRANSF_LOGISTICA";
  // The ERP has no item view for quotes and service quotes: their lines, in the views' columns,
  // not rejected ones (as the budget view).
  if (vTipoVenda == "C") return std::string(kQuoteItems);
  if (vTipoVenda == "S") return std::string(kServiceQuoteItems);
  return "V_DETALHES_SAIDA_ESTOQUE";
}

std::string ItensLogisticaSql(std::string_view vCdLogistica, std::string_view vTipoVenda,
                              std::string_view vNrVenda) {
  // What other deliveries of type 'C' of the document carry, and what was returned of it.
  std::string remaining =
      "(B.QUANTIDADE - "
      "(SELECT NVL(SUM(IX.QTD), 0) "
      "FROM LOGISTICA LX, ITENS_LOGISTICA IX "
      "WHERE IX.CD_LOGISTICA = LX.CD_LOGISTICA "
      "AND LX.NR_VENDA = B.CODIGO "
      "AND IX.CD_ITEM = B.PRODUTO "
      "AND IX.NREG_ITENS = B.NREG "
      "AND LX.TIPO = 'C' "
      "AND LX.CD_LOGISTICA <> L.CD_LOGISTICA)) - "
      "(SELECT NVL(SUM(QTD), 0) "
      "FROM DEVOLUCAO D "
      "WHERE D.TIPO = ";
  // Returns count only when they are of this document kind.
  AppendQuoted(remaining, vTipoVenda);
  remaining +=
      " AND D.CHAVE_ORI = B.CODIGO "
      "AND D.CD_PRODUTO = B.CD_PRODUTO)";
  // This delivery's own recorded quantity of the line. QTD uses it when present, else the
  // remaining quantity.
  constexpr std::string_view kRecorded =
      "(SELECT I.QTD "
      "FROM ITENS_LOGISTICA I "
      "WHERE I.CD_ITEM = B.PRODUTO "
      "AND I.CD_LOGISTICA = L.CD_LOGISTICA "
      "AND I.NREG_ITENS = B.NREG)";

  std::string sql =
      "SELECT X.*, "
      "CASE WHEN X.QTD < X.QTD_AUX THEN 'S' ELSE '' END QTDLOG, "
      "CASE "
      "WHEN (SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'UTILIZA_VOLUME_LOGISTICA') = 'S' THEN "
      "0 "
      "ELSE "
      "X.QTD "
      "END QTD_VOLUME "
      "FROM (SELECT B.PRODUTO CD_PRODUTO, "
      "B.NREG NREG_ITENS, "
      "B.NO_PRODUTO, "
      "NVL((SELECT IL.NREG_CONFERENCIA "
      "FROM ITENS_LOGISTICA IL "
      "WHERE IL.CD_LOGISTICA = L.CD_LOGISTICA "
      "AND IL.CD_ITEM = B.PRODUTO "
      "AND IL.NREG_ITENS = B.NREG "
      "AND ROWNUM = 1), "
      "0) NREG_CONFERENCIA, ";
  sql += kRecorded;
  sql += " QTD_AUX, NVL(";
  sql += kRecorded;
  sql += ", ";
  sql += remaining;
  sql += ") QTD, ";
  sql += remaining;
  sql +=
      " MAX, "
      "(SELECT I.CD_ITEM_LOGISTICA "
      "FROM ITENS_LOGISTICA I "
      "WHERE I.CD_ITEM = B.PRODUTO "
      "AND I.CD_LOGISTICA = L.CD_LOGISTICA "
      "AND I.NREG_ITENS = B.NREG) CD_ITEM_LOGISTICA "
      "FROM PRODUTO P, ";
  // The item source comes from ItemViewOf, either a view or a parenthesised select.
  sql += ItemViewOf(vTipoVenda);
  // L is narrowed to the one delivery, so L's correlated subqueries read only that delivery.
  sql += " B, (SELECT * FROM LOGISTICA L WHERE L.CD_LOGISTICA = ";
  AppendQuoted(sql, vCdLogistica);
  sql +=
      " ) L "
      "WHERE P.CD_PRODUTO = B.CD_PRODUTO "
      "AND B.CODIGO = L.NR_VENDA(+) "
      "AND B.CODIGO = ";
  AppendQuoted(sql, vNrVenda);
  // Only the document lines already on this delivery's items are kept, matched by product and line
  // NREG.
  sql +=
      " AND B.PRODUTO IN (SELECT CD_ITEM "
      "FROM ITENS_LOGISTICA I "
      "WHERE I.CD_LOGISTICA = ";
  AppendQuoted(sql, vCdLogistica);
  sql += " AND B.NREG = I.NREG_ITENS)) X";
  return sql;
}

}  // namespace server::lists
