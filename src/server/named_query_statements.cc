// The statements of RetornaSelect's keys. Device values enter through q(); the
// statement of PESQUISA_CAMPO_DINAMICO_VENDA and the `vWhere` tail are the
// device's own text.
//
// Mends over the statements as the devices first knew them (docs/history.md):
// the item keys share the history's statements and their mends
// (lists/historico_statements.h); the dashboards count a document's freight
// once, not once per item line, and no cancelled document; the monthly
// dashboard asks the goal of the calling operator; a key 5 invoice number that
// is not an integer, or a type letter without an item statement, is refused
// (HTTP 400) before anything runs; key 18 reads one closed flag however many
// appropriations the technician holds on a line.
#include <string>

#include "server/lists/historico_statements.h"
#include "server/named_queries.h"
#include "server/statement_text.h"
#include "text/number_text.h"

namespace server {
namespace {

using Context = NamedQueryContext;

// Key AGENDA_RESIDUO: scheduling rows of type S. It ends in a blank so a vWhere tail starting with
// AND follows directly.
std::string AgendaResiduo(const Context&) {
  return "SELECT * FROM V_AGENDAMENTO_MOBILE WHERE TIPO = 'S' ";
}
// Key AGENDA_RECICLADO: the same view, filtered to type R.
std::string AgendaReciclado(const Context&) {
  return "SELECT * FROM V_AGENDAMENTO_MOBILE WHERE TIPO = 'R' ";
}

// Key 3: the last documents of each customer of the operator.
std::string HistoricoPedidoCliente(const Context& c) {
  return "SELECT TIPO||' - '||CODIGO||' - Saldo: R$ '||TO_CHAR(Vl_PRODUTO - "
         "VL_CONFERIDO) "
         "DESC_LINHA1, DATA||' - Total: R$ '||TO_CHAR(VALOR)||' - Dev: R$ '||"
         "TO_CHAR(ROUND(VL_DEVOLUCAO ,4)) DESC_LINHA2, "
         "CASE WHEN NR_NOTA <> '0' THEN 'NF: '||NR_NOTA||' - '||DATA_NF||' - "
         "Status: '||STATUS "
         "ELSE 'Status: '||STATUS END DESC_LINHA3, "
         "CASE WHEN NO_TRANSPORTADORA IS NOT NULL THEN 'Transp: "
         "'||NO_TRANSPORTADORA||' - "
         "Histórico: '||HISTORICO ELSE 'Histórico: '||HISTORICO END "
         "DESC_LINHA4, "
         "CD_CLIENTE, CODIGO, TIPO, DATA, VALOR, NR_NOTA "
         "FROM (SELECT ROWNUM LINHA_SYNC, X.* FROM (" +
         lists::RankedDocuments(c.arguments.vOperador, c.arguments.vOutrasInformacoes) +
         ") X WHERE X.LINHA IS NOT NULL) Z ";
}

// The competence period containing the device's date "DD/MM/RRRR".
std::string Period(std::string_view column, std::string_view date) {
  // Returns a scalar subquery, so it can stand after >= or <=. The date is quoted by q() and
  // parsed as DD/MM/RRRR. A date in no period yields NULL, and then the comparison keeps no rows.
  return "(SELECT " + std::string(column) + " FROM PERIODO_COMPETENCIA WHERE TO_DATE(" + q(date) +
         ", 'DD/MM/RRRR') BETWEEN DT_INICIAL AND DT_FINAL)";
}

// The number of days back is a database parameter read inside the statement. With 30, the limit is
// midnight of the day 30 days before today.
constexpr std::string_view kDaysBack =
    "TRUNC(SYSDATE - F_VERIFICA_PARAMETRO('QUANTIDADE_DIA_HISTORICO_PEDIDOS'))";

// The period window of key 4 over `date_column` (DT_ENCERRAMENTO when closed).
std::string OperatorWindow(bool closed, std::string_view date_column, std::string_view date) {
  // TRUNC drops the time of day, so whole days compare with the period bounds.
  const std::string col = "TRUNC(IA." + std::string(date_column) + ")";
  // A closed document must fall inside both the days-back limit and the whole period, judged by
  // its closing date.
  if (closed) {
    return " AND " + col + " >= " + std::string(kDaysBack) +
           " AND IA.DT_ENCERRAMENTO IS NOT NULL AND " + col + " >= " + Period("DT_INICIAL", date) +
           " AND " + col + " <= " + Period("DT_FINAL", date) + " ";
  }
  // An open document needs no lower period bound: anything since the days-back limit up to the
  // period's end counts. An order opened before the period and still open therefore appears.
  return " AND " + col + " >= " + std::string(kDaysBack) + " AND IA.DT_ENCERRAMENTO IS NULL AND " +
         col + " <= " + Period("DT_FINAL", date) + " ";
}

// The carrier name is the mobile abbreviation, or else the first 10 characters of the full name.
// The trailing comma expects one more column after it.
constexpr std::string_view kCarrier =
    "NVL(T.ABREVIADO_MOBILE, SUBSTR(T.NO_TRANSPORTADORA, 1, 10)) "
    "NO_TRANSPORTADORA, ";

// One counter-sale (budget false) or budget member of key 4.
std::string OperatorMember(bool budget, bool invoiced, const Context& c, bool closed) {
  const auto& a = c.arguments;
  // Budgets are identified by CD_ORCAMENTO plus sequence, counter sales by NR_VENDA alone. The
  // letter O or V is the document type stored in DEVOLUCAO and LOGISTICA.
  const std::string code = budget ? "IA.CD_ORCAMENTO" : "IA.NR_VENDA";
  const std::string letter = budget ? "O" : "V";
  // The return value sums returned totals with IPI and substituted ICMS for the same document and
  // type. VL_CONFERIDO sums the logistics items recorded for the document.
  std::string sql =
      "SELECT " + std::string(budget ? "'Orçamento' TIPO" : "'Venda balcão' TIPO") + ", " + code +
      " CODIGO, " + (budget ? "IA.CD_SEQUENCIA" : "0") + " SEQUENCIA, " +
      (budget ? "IA.DT_ORCAMENTO" : "IA.DATA") +
      " DATA, IA.CD_CLIENTE, NVL(IA.VL_TOTAL_LIQUIDO, 0) VALOR, "
      "NVL((SELECT SUM(NVL(D.VL_TOTAL_DEV,0) + NVL(D.VL_IPI,0) + "
      "NVL(D.VL_ICMS_SUB,0)) FROM DEVOLUCAO D WHERE D.CHAVE_ORI = " +
      code + (budget ? " AND D.SEQUENCIA_ORI = IA.CD_SEQUENCIA" : "") + " AND D.TIPO = '" + letter +
      "'), 0) VL_DEVOLUCAO, " +
      (budget ? "NVL(INITCAP(S.DESCRICAO), 'Sem Status') STATUS, " : "'Sem Status' STATUS, ") +
      "(NVL(IA.VL_TOTAL_PECAS,0) - NVL(IA.VL_TOTAL_DESCONTO,0)) VL_PRODUTO, "
      "(SELECT NVL(SUM(I.VL_TOTAL),0) FROM LOGISTICA L,ITENS_LOGISTICA I WHERE "
      "L.NR_VENDA = " +
      code + " AND L.CD_LOGISTICA = I.CD_LOGISTICA AND L.TIPO_VENDA = '" + letter +
      "') VL_CONFERIDO, ";
  // Adds the latest observation of the document, taken from the history table matching its type.
  sql += budget ? lists::LatestObservation("HISTORICO_OBS_ORCAMENTO", "CD_HISTORICO_OBS_ORCAMENTO",
                                           "CD_ORCAMENTO", code)
                : lists::LatestObservation("HISTORICO_OBS_VENDA_BALCAO",
                                           "CD_HISTORICO_OBS_VENDA_BALCAO", "NR_VENDA", code);
  // Invoiced members take the invoice number and date from the logistics row; the other members
  // take them from the document itself.
  sql += invoiced ? "NVL(L.NR_NOTA, 0) NR_NOTA, " : "NVL(IA.NR_NOTA, 0) NR_NOTA, ";
  sql += kCarrier;
  if (invoiced) {
    sql += "PCK_FISCAL.F_RETORNA_DATA_NF(L.CD_LOGISTICA,0,'L') DATA_NF";
  } else {
    sql += budget ? "PCK_FISCAL.F_RETORNA_DATA_NF(IA.CD_ORCAMENTO,IA.CD_SEQUENCIA,'O') DATA_NF"
                  : "PCK_FISCAL.F_RETORNA_DATA_NF(IA.NR_VENDA,0,'V') DATA_NF";
  }
  // STATUS is joined only for budgets, and LOGISTICA only for invoiced members, matching the
  // columns chosen above.
  sql +=
      budget ? " FROM ORCAMENTO IA, CLIENTE C, STATUS S, " : " FROM VENDAS_BALCAO IA, CLIENTE C, ";
  if (invoiced) sql += "LOGISTICA L, ";
  sql += "TRANSPORTADORA T WHERE IA.CD_CLIENTE = C.CD_CLIENTE ";
  // A closed window tests the closing date. An open window tests the registration date for budgets
  // or the sale date for counter sales.
  sql += OperatorWindow(closed, closed ? "DT_ENCERRAMENTO" : (budget ? "DT_CADASTRO" : "DATA"),
                        a.vOutrasInformacoes);
  // Key 4 leaves out any counter sale that has a return value.
  if (!budget) sql += " AND NVL(IA.VL_DEVOLUCAO, 0) = 0 ";
  sql += invoiced ? " AND L.CD_TRANSPORTADORA = T.CD_TRANSPORTADORA(+) "
                  : " AND IA.CD_TRANSPORTADORA = T.CD_TRANSPORTADORA(+) ";
  sql += budget ? " AND IA.CD_OPERADOR_REALIZACAO = " : " AND IA.CD_OPERADOR = ";
  sql += q(a.vOperador);
  sql += " AND NVL(IA.AO_CANCELADO, 'N') = 'N' ";
  if (budget) sql += " AND IA.CD_ORCAMENTO < 100000000 AND IA.CD_STATUS = S.CD_STATUS(+) ";
  // The two members of each type split its documents. The invoiced one joins a logistics row that
  // has an invoice number; the other keeps only documents with no such row, so each document falls
  // in one of them.
  if (budget) {
    sql += invoiced ? " AND IA.CD_ORCAMENTO = L.NR_VENDA AND IA.CD_SEQUENCIA = "
                      "L.CD_SEQ AND "
                      "L.TIPO_VENDA = 'O' AND L.NR_NOTA IS NOT NULL "
                    : " AND IA.CD_ORCAMENTO || IA.CD_SEQUENCIA NOT IN (SELECT "
                      "NR_VENDA || CD_SEQ FROM "
                      "LOGISTICA WHERE TIPO_VENDA = 'O' AND NR_VENDA = "
                      "IA.CD_ORCAMENTO AND CD_SEQ = "
                      "IA.CD_SEQUENCIA AND NR_NOTA IS NOT NULL) ";
  } else {
    sql += invoiced ? " AND IA.NR_VENDA = L.NR_VENDA AND L.TIPO_VENDA = 'V' AND "
                      "L.NR_NOTA IS NOT "
                      "NULL "
                    : " AND IA.NR_VENDA NOT IN (SELECT NR_VENDA FROM LOGISTICA "
                      "WHERE TIPO_VENDA "
                      "= 'V' AND NR_VENDA = IA.NR_VENDA AND NR_NOTA IS NOT NULL) ";
  }
  return sql;
}

// Key 4: the operator's documents of one competence period, closed or open.
std::string HistoricoPedidoOperador(const Context& c) {
  const auto& a = c.arguments;
  // An empty second text counts as ENCERRADO, so only some other word lists open documents.
  const bool closed = a.vOutrasInformacoes2.empty() || a.vOutrasInformacoes2 == "ENCERRADO";
  // An Oracle number mask with group and decimal separators, two decimals and no padding: 1234.5
  // shows as 1,234.50 with comma grouping.
  const std::string money = "'FM999G999G990D90'";
  std::string sql =
      "SELECT TIPO||' - '||CODIGO||' - Saldo: R$ '||TO_CHAR(Vl_PRODUTO - "
      "VL_CONFERIDO, " +
      money + ") DESC_LINHA1, DATA||' - Total: R$ '||TO_CHAR(VALOR, " + money +
      ")||' - Dev: R$ '||TO_CHAR(ROUND(VL_DEVOLUCAO, 4)," + money +
      ") DESC_LINHA2, "
      "CASE WHEN NR_NOTA <> '0' THEN 'NF: '||NR_NOTA||' - '||DATA_NF||' - "
      "Status: '||STATUS "
      "ELSE 'Status: '||STATUS END DESC_LINHA3, "
      "CASE WHEN NO_TRANSPORTADORA IS NOT NULL THEN 'Transp: "
      "'||NO_TRANSPORTADORA||' - "
      "Histórico: '||HISTORICO ELSE 'Histórico: '||HISTORICO END DESC_LINHA4, "
      "CD_CLIENTE, CODIGO, TIPO, DATA, VALOR, NR_NOTA, STATUS FROM (";
  // Five members joined by UNION: counter sales without and with invoice, budgets without and with
  // invoice, then open quotes. UNION also removes identical rows.
  sql += OperatorMember(false, false, c, closed) + " UNION ";
  sql += OperatorMember(false, true, c, closed) + " UNION ";
  sql += OperatorMember(true, false, c, closed) + " UNION ";
  sql += OperatorMember(true, true, c, closed) + " UNION ";
  // Quotes are filtered by quote date against the period of the device's date, with no days-back
  // limit and no closed/open switch. Only quotes that are not closed, not turned into a budget and
  // not cancelled are kept.
  sql +=
      "SELECT 'Cotação' TIPO, IA.CD_COTACAO CODIGO, 0 SEQUENCIA, IA.DT_COTACAO "
      "DATA, "
      "IA.CD_CLIENTE, NVL(IA.VL_TOTAL_LIQUIDO, 0) VALOR, 0 VL_DEVOLUCAO, 'Sem "
      "Status' STATUS, "
      "(NVL(IA.VL_TOTAL_PECAS,0) - NVL(IA.VL_TOTAL_DESCONTO,0)) VL_PRODUTO, 0 "
      "VL_CONFERIDO, " +
      lists::LatestObservation("HISTORICO_OBS_COTACAO", "CD_HISTORICO_OBS_COTACAO", "CD_COTACAO",
                               "IA.CD_COTACAO") +
      "NVL(IA.NR_NOTA, 0) NR_NOTA, " + std::string(kCarrier) +
      "NULL DATA_NF FROM COTACAO IA, OPERADOR O, CLIENTE C, TRANSPORTADORA T "
      "WHERE IA.AOENCERRAMENTO = 'N' AND IA.CD_CLIENTE = C.CD_CLIENTE "
      "AND IA.CD_COTACAO < 100000000 AND NVL(IA.CD_ORCAMENTO, 0) = 0 "
      "AND IA.CD_TRANSPORTADORA = T.CD_TRANSPORTADORA(+) AND "
      "IA.CD_OPERADOR_REALIZACAO = " +
      q(a.vOperador) + " AND NVL(IA.AO_CANCELADO, 'N') = 'N' AND TRUNC(IA.DT_COTACAO) >= " +
      Period("DT_INICIAL", a.vOutrasInformacoes) +
      " AND TRUNC(IA.DT_COTACAO) <= " + Period("DT_FINAL", a.vOutrasInformacoes);
  sql += ") X ";
  return sql;
}

// Key 5: the item lines of one history document.
std::string HistoricoPedidoOperadorItens(const Context& c) {
  const auto& a = c.arguments;
  // The invoice number must be an integer; anything else is the device's input error.
  const int64_t nota = std::stoll(BareInteger(a.vOutrasInformacoes3, "Número da nota"));
  // Only the first character of the type text is used as the letter; an empty text becomes a
  // blank.
  const char letter = a.vOutrasInformacoes.empty() ? ' ' : a.vOutrasInformacoes[0];
  // The parameter is read only for an invoice number above zero, and only when a reader was given.
  // Without a reader, dudir stays false.
  const bool dudir = nota > 0 && c.parameter && c.parameter("AO_UTILIZA_INTEGRACAO_DUDIR") == "S";
  // CODIGO and TIPO echo the device texts through q(), so every item row carries the document it
  // belongs to.
  std::string sql =
      "SELECT 'Código: '||X.CD_PRODUTO DESC_CODIGO, "
      "X.NO_PRODUTO, 'Qtde: '||X.QUANTIDADE||' - "
      "Vl. Unitário R$ '||TO_CHAR(X.VL_UNITARIO, "
      "'FM999G999G990D90') DESC_VALOR, 'Total com "
      "impostos - R$ '||TO_CHAR(X.VL_TOTAL, 'FM999G999G990D90') "
      "DESC_VALOR_TOTAL, " +
      q(a.vOutrasInformacoes2) + " CODIGO, " + q(a.vOutrasInformacoes) +
      " TIPO, X.CD_PRODUTO, X.VL_UNITARIO, X.VL_TOTAL, "
      "X.QTD_DEVOLUCAO, CASE WHEN "
      "X.QTD_DEVOLUCAO > 0 THEN 'Qtde devolvido: "
      "'||X.QTD_DEVOLUCAO ELSE '' END DESC_DEVOLVIDO "
      "FROM (";
  // The inner select comes from lists::DocumentItems, chosen by letter and built from the code,
  // the invoice number and the dudir switch.
  sql += lists::DocumentItems(letter, a.vOutrasInformacoes2, nota, dudir);
  sql += ") X ";
  return sql;
}

// Keys 6 and 7: the returned items, or the items still to deliver, of one
// document. The type word is compared exactly ("Venda Balcão"); any other word
// gives an empty set.
std::string ItemsFrame(const Context& c, bool returned) {
  const auto& a = c.arguments;
  std::string inner;
  if (a.vOutrasInformacoes == "Orçamento") {
    inner = lists::ItemsToDeliver(true, a.vOutrasInformacoes2, a.vOutrasInformacoes3);
  } else if (a.vOutrasInformacoes == "Venda Balcão") {
    inner = lists::ItemsToDeliver(false, a.vOutrasInformacoes2, a.vOutrasInformacoes3);
  } else {
    // A select with the same columns that can never return a row (1 = 2), so the outer frame stays
    // valid and returns an empty set.
    inner =
        "SELECT 0 CD_SEQUENCIA, '' CD_PRODUTO, '' CD_PRODUTO_ORIGINAL, '' "
        "NO_PRODUTO, "
        "0 QUANTIDADE, 0 QTD_ENTREGAR, 0 QTD_DEVOLUCAO, 0 VL_UNITARIO FROM "
        "DUAL WHERE 1 = 2";
  }
  // The frame shows either the returned or the still-to-deliver quantity and keeps only rows where
  // that quantity is above zero.
  return std::string(
             "SELECT YZ.NO_PRODUTO, 'Código: '||YZ.CD_PRODUTO "
             "DESC_CODIGO, 'Qtde: '||") +
         (returned ? "YZ.QTD_DEVOLUCAO" : "YZ.QTD_ENTREGAR") +
         "||' - Vl. Unitário R$ '||TO_CHAR(YZ.VL_UNITARIO, 'FM999G999G990D90') "
         "DESC_VALOR, "
         "YZ.CD_PRODUTO_ORIGINAL, YZ.QUANTIDADE FROM (" +
         inner + ") YZ WHERE " + (returned ? "YZ.QTD_DEVOLUCAO > 0 " : "YZ.QTD_ENTREGAR > 0 ");
}
std::string ItensDevolvido(const Context& c) { return ItemsFrame(c, true); }
std::string ItensRestante(const Context& c) { return ItemsFrame(c, false); }

// Key 8: totals and taxes of one quote, from the same product totals as the quote's stored
// totals and its document.
std::string ImpostoPedidoCotacao(const Context& c) {
  // The quote number is quoted once and reused in all three places.
  const std::string cot = q(c.arguments.vOutrasInformacoes);
  // The total is the product totals with surcharges, plus accepted services net of discount, plus
  // freight, substituted ICMS and IPI, minus VL_ICMS_ZF, VL_PIS_ZF and VL_COFINS_ZF. For example,
  // products 100, services 20, freight 10, IPI 5, ICMS-ST 3 and no ZF values give 138. MAX makes
  // the freight one row, so the cross join keeps T's row count.
  return R"sql(
SELECT (PECAS_ACRES
        + NVL((SELECT SUM(SC.VL_TOTAL - SC.VL_DESCONTO) FROM SERVICOS_COTACAO SC
                WHERE SC.CD_COTACAO = )sql" +
         cot + R"sql( AND SC.ITEM_REJEITADO = 'N'), 0)
        + VL_FRETE + VL_ICMS_SUB + VL_IPI - VL_ICMS_ZF - VL_PIS_ZF - VL_COFINS_ZF) VL_TOTAL,
       VL_IPI, VL_ICMS_SUB
  FROM ()sql" +
         DocumentProductTotals(kQuoteLines, cot) + R"sql() T,
       (SELECT MAX(VL_FRETE) VL_FRETE FROM COTACAO WHERE CD_COTACAO = )sql" +
         cot + ") C";
}

std::string Inventario(const Context&) {
  // Lists open inventories only (no closing or cancel date, status A) that have at least one item,
  // with three display lines each.
  return "SELECT I.NR_INVENTARIO, I.DT_INVENTARIO, I.CD_ESTOQUE, E.DESCRICAO, "
         "'Inventário: '||"
         "NR_INVENTARIO LINHA1, 'Estoque: '||DESCRICAO LINHA2, 'Data: "
         "'||DT_INVENTARIO LINHA3 "
         "FROM INVENTARIO_ESTOQUE I INNER JOIN ESTOQUE E ON I.CD_ESTOQUE = "
         "E.CD_ESTOQUE "
         "WHERE I.DT_ENCERRAMENTO IS NULL AND I.DT_CANCELAMENTO IS NULL AND "
         "I.STATUS = 'A' "
         "AND (SELECT COUNT(*) FROM ITENS_INVENTARIO_ESTOQUE II WHERE "
         "I.NR_INVENTARIO = "
         "II.NR_INVENTARIO) > 0 ORDER BY I.NR_INVENTARIO ";
}

std::string ItensInventario(const Context&) {
  // Returns the item lines of every inventory; the device narrows them through vWhere. The
  // statement ends after an IS NOT NULL condition, so the tail can start with AND.
  return "SELECT CASE WHEN P.CD_PRODUTO_ORIGINAL IS NULL THEN P.CD_PRODUTO "
         "ELSE "
         "P.CD_PRODUTO||' / '||P.CD_PRODUTO_ORIGINAL END LINHA1, I.NREG, "
         "I.NR_INVENTARIO, "
         "P.CD_PRODUTO, P.CD_PRODUTO_ORIGINAL, P.NO_PRODUTO DESCRICAO, "
         "NVL(I.QTD_CONTADA, 0) "
         "QTD_CONFERIDA, PP.DS_PLANO_CONTAS DSPLANO_CONTAS, "
         "SUBSTR(PCK_VENDA.F_PRODUTO_ENDERECO_EMPRESA(P.CD_PRODUTO, "
         "IE.CD_ESTOQUE), 1,25) "
         "DSENDERECO, G.DS_GRUPO DSGRUPO, "
         "PCK_MOBILE.F_RETORNA_FABRICANTE(P.CD_PRODUTO) "
         "DSFABRICANTE FROM ITENS_INVENTARIO_ESTOQUE I INNER JOIN PRODUTO P ON "
         "I.CD_PRODUTO = "
         "P.CD_PRODUTO INNER JOIN PLANO_CONTAS_PRODUTO PP ON "
         "P.CD_PLANO_CONTAS_PRODUTO = "
         "PP.CD_PLANO_CONTAS_PRODUTO INNER JOIN GRUPO G ON P.CD_GRUPO = "
         "G.CD_GRUPO INNER JOIN "
         "INVENTARIO_ESTOQUE IE ON IE.NR_INVENTARIO = I.NR_INVENTARIO WHERE "
         "I.NR_INVENTARIO IS "
         "NOT NULL ";
}

// The dashboards' three sales members (budget products P, budget services S,
// counter sales V). `extra_columns` follow VL_FRETE, `extra_from` ends the
// sources, `window` and `extra_where` are conditions, `group` closes each
// member.
struct SalesShape {
  // Each text is empty or starts with its own comma, AND or GROUP BY, because the members
  // concatenate them with no separator. For example, DashboardCategoria passes ", A.CD_CATEGORIA,
  // CCO.DS_CATEGORIA".
  std::string extra_columns;
  std::string extra_from;
  std::string extra_join;  // second filter
  std::string window;      // over A.DT_ENCERRAMENTO
  std::string group;
};

std::string Composed(std::string_view type, std::string_view quantity) {
  // This local q hides the quoting function inside the body; quantity is a column name here, not a
  // device value.
  const std::string q(quantity);
  // Per item: total minus discount plus surcharge, plus ST taxes and IPI. For a composed product
  // ('C'), the IPI is the sum over its composition lines. The result is scaled by the share not
  // returned: value 100, quantity 4 and 1 returned gives 100 × 3/4 = 75.
  return "SUM((NVL(D.VL_TOTAL, 0) - NVL(D.VL_DESCONTO, 0) + "
         "NVL(D.VL_ACRESCIMO, 0) + "
         "(NVL(D.VL_ICMS_SUB, 0) + NVL(D.VL_ICMS_SUB_POBR, 0) + ROUND(NVL(CASE "
         "WHEN "
         "G.TIPO_COMPOSICAO = 'C' THEN (SELECT ROUND(SUM(NVL(I.VL_IPI, 0)), 2) "
         "FROM "
         "ITENS_VENDA_COMPOSTO I WHERE I.TIPO_VENDA = '" +
         std::string(type) +
         "' AND I.NREG_PECAS = D.NREG) ELSE NVL(D.VL_IPI, 0) END, 0), 2))) "
         "* (NVL(D." +
         q + " - D.QTD_DEVOLUCAO, 1) / NVL(D." + q + ", 1)))";
}

// A document's freight, counted on its first item line only.
std::string Freight(std::string_view lines, std::string_view link) {
  // The document's VL_FRETE is added only on its line with the lowest NREG. A document with
  // freight 10 and three lines therefore adds 10, not 30.
  return "SUM(CASE WHEN D.NREG = (SELECT MIN(D2.NREG) FROM " + std::string(lines) + " D2 WHERE " +
         std::string(link) + ") THEN A.VL_FRETE ELSE 0 END)";
}

// A closed document counts as a sale unless it was cancelled.
constexpr char kClosedNotCancelled[] =
    " AND A.AOENCERRAMENTO = 'S' AND NVL(A.AO_CANCELADO, 'N') = 'N'";

// op arrives already quoted. Each member is limited to closed, uncancelled documents of the
// operator, in companies linked to the operator through OPERADOR_EMPRESA.
std::string SalesMembers(const SalesShape& s, const std::string& op) {
  const std::string company =
      " AND A.ID IN (SELECT ID FROM OPERADOR_EMPRESA WHERE CD_OPERADOR = " + op + ")";
  std::string p = "SELECT " + Composed("ORC", "QUANTIDADE") +
                  " \"TOTAL_PROD_BRUTO\", 0 \"TOTAL_SERV\", " +
                  Freight("PECAS_ORCAMENTO",
                          "D2.CD_ORCAMENTO = A.CD_ORCAMENTO AND "
                          "D2.CD_SEQUENCIA_ORC = A.CD_SEQUENCIA") +
                  " VL_FRETE" + s.extra_columns +
                  " FROM ORCAMENTO A, OPERADOR C, PECAS_ORCAMENTO D, PRODUTO G, PARAMETROS "
                  "H, NOTA_FISCAL NF" +
                  s.extra_from + " WHERE A.CD_OPERADOR_REALIZACAO = C.CD_OPERADOR" + s.extra_join +
                  " AND A.CD_ORCAMENTO = D.CD_ORCAMENTO AND D.CD_PRODUTO = G.CD_PRODUTO "
                  "AND A.CD_SEQUENCIA "
                  "= D.CD_SEQUENCIA_ORC" +
                  s.window + kClosedNotCancelled + company +
                  " AND NF.NR_DA_NOTA(+) = A.NR_NOTA AND NF.ID(+) = A.ID AND "
                  "NF.CD_SERIE(+) = A.CD_SERIE "
                  "AND C.CD_OPERADOR = " +
                  op + s.group;
  // The service member reports TOTAL_SERV and no freight, so freight comes only from the product
  // members. The outer joins keep budgets that have no service lines.
  std::string sv =
      "SELECT 0 \"TOTAL_PROD_BRUTO\", SUM(NVL(D.VL_TOTAL, 0) - "
      "NVL(D.VL_DESCONTO, 0) + "
      "NVL(D.VL_ACRESCIMO, 0)) \"TOTAL_SERV\", 0 VL_FRETE" +
      s.extra_columns +
      " FROM ORCAMENTO A, OPERADOR C, SERVICOS_ORCAMENTO D, SERVICO G, "
      "CATEGORIA_COTACAO_ORCAMENTO CC, PARAMETROS H" +
      s.extra_from + " WHERE A.CD_OPERADOR_REALIZACAO = C.CD_OPERADOR" + s.extra_join +
      " AND A.CD_ORCAMENTO = D.CD_ORCAMENTO(+) AND D.CD_SERVICO = "
      "G.CD_SERVICO(+) AND "
      "A.CD_SEQUENCIA = D.CD_SEQUENCIA_ORC(+) AND A.CD_CATEGORIA = "
      "CC.CD_CATEGORIA" +
      s.window + kClosedNotCancelled + company + " AND C.CD_OPERADOR = " + op + s.group;
  // For counter sales, the quantity column is QTD_PRODUTO and the composed-IPI type is VB; they
  // also join the customer and customer type.
  std::string v =
      "SELECT " + Composed("VB", "QTD_PRODUTO") + " \"TOTAL_PROD_BRUTO\", 0 \"TOTAL_SERV\", " +
      Freight("ITENS_VENDA_BALCAO", "D2.NR_VENDA = A.NR_VENDA") + " VL_FRETE" + s.extra_columns +
      " FROM VENDAS_BALCAO A, CLIENTE B, OPERADOR C, "
      "ITENS_VENDA_BALCAO D, TIPO_DE_CLIENTE F, "
      "PRODUTO G, PARAMETROS H, NOTA_FISCAL NF2" +
      s.extra_from + " WHERE A.CD_CLIENTE = B.CD_CLIENTE" + s.extra_join +
      " AND A.CD_OPERADOR = C.CD_OPERADOR AND A.NR_VENDA = "
      "D.NR_VENDA AND A.TP_CLIENTE = "
      "F.TP_CLIENTE AND D.CD_PRODUTO = G.CD_PRODUTO" +
      s.window + kClosedNotCancelled + company +
      " AND NF2.NR_DA_NOTA(+) = A.NR_NOTA AND NF2.ID(+) = A.ID AND "
      "NF2.CD_SERIE(+) = A.CD_SERIE "
      "AND C.CD_OPERADOR = " +
      op + s.group;
  return p + " UNION " + sv + " UNION " + v;
}

// Applies the competence period of the device's date to the closing date.
std::string CompetenceWindow(std::string_view date) {
  return " AND TRUNC(A.DT_ENCERRAMENTO) >= " + Period("DT_INICIAL", date) +
         " AND TRUNC(A.DT_ENCERRAMENTO) <= " + Period("DT_FINAL", date);
}

// The shared head of the dashboard selects; each caller appends its goal column and its FROM.
constexpr std::string_view kSalesTotals =
    "SELECT SUM(X.TOTAL_PROD_BRUTO) + SUM(X.TOTAL_SERV) TOTAL_VENDA, "
    "SUM(X.VL_FRETE) VL_FRETE, ";

// Totals the operator's period sales with the operator's goal at the device's date. With no group
// clause, each member returns a single aggregate row.
std::string DashboardTotal(const Context& c) {
  const auto& a = c.arguments;
  const std::string op = q(a.vOperador), date = q(a.vOutrasInformacoes);
  return std::string(kSalesTotals) + "PCK_UTILITARIOS.F_META_OPERADOR_TOTAL(" + op + ",TO_DATE(" +
         date + ", 'DD/MM/RRRR')) VL_META FROM (" +
         SalesMembers({"", "", "", CompetenceWindow(a.vOutrasInformacoes), ""}, op) + ") X ";
}

// The join to CCO applies to all three members, which group by category. The outer GROUP BY then
// sums the members per category and asks the goal per category.
std::string DashboardCategoria(const Context& c) {
  const auto& a = c.arguments;
  const std::string op = q(a.vOperador), date = q(a.vOutrasInformacoes);
  return std::string(kSalesTotals) + "PCK_UTILITARIOS.F_META_OPERADOR_CATEGORIA(" + op +
         ",TO_DATE(" + date +
         ", 'DD/MM/RRRR'),X.CD_CATEGORIA) VL_META, X.CD_CATEGORIA, "
         "X.DS_CATEGORIA FROM (" +
         SalesMembers(
             {", A.CD_CATEGORIA, CCO.DS_CATEGORIA", ", CATEGORIA_COTACAO_ORCAMENTO CCO",
              " AND A.CD_CATEGORIA = CCO.CD_CATEGORIA", CompetenceWindow(a.vOutrasInformacoes),
              " GROUP BY A.CD_CATEGORIA, CCO.DS_CATEGORIA"},
             op) +
         ") X GROUP BY X.CD_CATEGORIA, X.DS_CATEGORIA ORDER BY X.DS_CATEGORIA ";
}

// The goal of each month is the calling operator's.
std::string DashboardAcompanhamento(const Context& c) {
  const std::string op = q(c.arguments.vOperador);
  // The window runs from the first day of the month three months back through today: on 20 May,
  // from 1 February. The goal is asked for the 15th of each month in the result.
  return std::string(kSalesTotals) + "PCK_UTILITARIOS.F_META_OPERADOR_TOTAL(" + op +
         ",TO_DATE('15/'||X.MES||'/'||X.ANO, 'DD/MM/RRRR')) VL_META, "
         "F_REMOVE_CARACTERES_ESPECIAIS2(TRIM(TO_CHAR(TO_DATE(X.MES, 'MM'), "
         "'MONTH'))) MES, "
         "X.ANO FROM (" +
         SalesMembers({", TO_CHAR(A.DT_ENCERRAMENTO,'MM') MES, "
                       "TO_CHAR(A.DT_ENCERRAMENTO,'RRRR') "
                       "ANO",
                       "", "",
                       " AND TRUNC(A.DT_ENCERRAMENTO) >= "
                       "TRUNC((LAST_DAY(ADD_MONTHS(SYSDATE, "
                       "-4)) + 1)) AND TRUNC(A.DT_ENCERRAMENTO) <= TRUNC(SYSDATE)",
                       " GROUP BY TO_CHAR(A.DT_ENCERRAMENTO,'MM'), "
                       "TO_CHAR(A.DT_ENCERRAMENTO,'RRRR')"},
                      op) +
         ") X GROUP BY X.MES, X.ANO ORDER BY X.ANO, X.MES ";
}

// The device composes the whole statement.
std::string PesquisaCampoDinamicoVenda(const Context& c) { return c.arguments.vOutrasInformacoes; }

std::string ConsumoFrom(const Context& c) {
  // The unit price is the sale price plus all positive add-on values, rounded to two places by
  // F_ROUND_ABNT.
  const std::string price =
      "PCK_UTILITARIOS.F_ROUND_ABNT(P.VL_VENDA + "
      "NVL((SELECT SUM(PC.VALOR) FROM "
      "PRODUTO_COMPLEMENTO PC WHERE PC.CD_PRODUTO = "
      "P.CD_PRODUTO AND PC.VALOR > 0), 0), 2, 'S')";
  std::string sql =
      " FROM ( SELECT P.NO_PRODUTO, CASE WHEN I.AO_CORTESIA = 'S' THEN 0 "
      "ELSE " +
      price +
      " END VL_UNITARIO, I.QUANTIDADE, CASE WHEN I.AO_CORTESIA = 'S' THEN 0 "
      "ELSE I.QUANTIDADE * " +
      price +
      " END VL_TOTAL, CASE WHEN AO_CORTESIA = 'S' THEN 'Sim' ELSE 'Não' END "
      "AO_CORTESIA, "
      "I.DT_LANCAMENTO FROM LANCAMENTO_REST L LEFT JOIN ITENS_LANCAMENTO_REST "
      "I ON "
      "(L.CD_LANCAMENTO_REST = I.CD_LANCAMENTO_REST AND L.DT_FECHAMENTO IS "
      "NULL) JOIN PRODUTO P "
      "ON (I.CD_PRODUTO = P.CD_PRODUTO) JOIN OPERADOR O ON (O.CD_OPERADOR = "
      "I.CD_OPERADOR) "
      "LEFT JOIN UNIDADES U ON (P.UNIDADE_ESTOQUE = U.CD_UNIDADE) ";
  // With parameter value M, the device text is matched as a place code; otherwise it is a tab
  // number matched against open tabs only. Without a reader, the tab branch is used.
  const bool by_place = c.parameter && c.parameter("AO_TIPO_CONTROLE_RESTAURANTE") == "M";
  if (by_place) {
    sql += "WHERE L.CD_LOCAL_REST = " + q(c.arguments.vOutrasInformacoes);
  } else {
    sql +=
        "JOIN COMANDA D ON (D.CD_COMANDA = L.CD_COMANDA AND "
        "D.DT_ENCERRAMENTO IS NULL) "
        "WHERE D.NR_COMANDA = " +
        q(c.arguments.vOutrasInformacoes);
  }
  // Keeps only lines with no CD_OPERADOR_EXCLUSAO. The trailing blank lets callers append ORDER BY
  // or vWhere.
  sql += " AND CD_OPERADOR_EXCLUSAO IS NULL) X ";
  return sql;
}

std::string ConsumoComanda(const Context& c) {
  // One display line per item, newest first: unit price × quantity = total, or the quantity with
  // Cortesia.
  return "SELECT INITCAP(X.NO_PRODUTO) PRODUTO, CASE WHEN X.AO_CORTESIA = "
         "'Não' THEN 'R$ ' || "
         "TO_CHAR(X.VL_UNITARIO, 'FM999G999G990D90') || ' x ' ||X.QUANTIDADE "
         "|| ' = R$ ' "
         "||TO_CHAR(X.VL_TOTAL, 'FM999G999G990D90') ELSE 'Qtde: ' || "
         "X.QUANTIDADE || ' - "
         "Cortesia' END TOTAL, X.DT_LANCAMENTO" +
         ConsumoFrom(c) + "ORDER BY X.DT_LANCAMENTO DESC ";
}

std::string ConsumoComandaTotal(const Context& c) {
  // Sums the same rows, and courtesy lines add 0. With no rows, SUM is NULL and the text reduces
  // to 'Total: R$ '.
  return "SELECT 'Total: R$ '||TO_CHAR(SUM(X.VL_TOTAL), 'FM999G999G990D90') "
         "TOTAL" +
         ConsumoFrom(c);
}

std::string ParametroVlCouvert(const Context&) {
  // Reads the VL_COUVERT parameter row, formatted as money.
  return "SELECT 'R$'||TO_CHAR(VALOR, 'FM999G999G990D90') VALOR FROM PARAMETRO "
         "WHERE CHAVE = "
         "'VL_COUVERT' ";
}

std::string AppropriationCount(std::string_view op_compare, const std::string& op,
                               std::string_view alias) {
  // Gives 'S' when this operator ('=') or some other operator ('<>') holds a service appropriation
  // of the line, and 'N' otherwise.
  return "CASE WHEN (SELECT COUNT(*) FROM APRO_SERV_ORC AO WHERE "
         "AO.CD_OPERADOR " +
         std::string(op_compare) + " " + op +
         " AND AO.NREG = SO.NREG AND TIPO = 'S') = 0 THEN 'N' ELSE 'S' END " + std::string(alias);
}

// Key 18. A technician's line counts as closed only when every one of the technician's
// appropriations of it is closed (one value however many there are).
std::string ApropriacaoServicoOnline(const Context& c) {
  const std::string op = q(c.arguments.vOperador);
  // SERVICO_ENCERRADO is the minimum over the operator's appropriations, with a missing flag read
  // as 'N'. Since 'N' < 'S', one open appropriation leaves the line open, and a line with none
  // also reads 'N'.
  std::string sql =
      "SELECT *  FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT SO.NREG, "
      "SO.CD_COTACAO, "
      "SO.CD_SEQUENCIA, SO.CD_SERVICO, S.DS_SERVICO, O.CD_CLIENTE, "
      "NVL(TRIM(C.APELIDO), "
      "C.NO_CLIENTE||' '||C.SOBRENOME) NOME_CLIENTE, S.CD_INDICE, I.DS_INDICE, "
      "SO.QTD_HORAS, "
      "SUBSTR(DECODE(F_VERIFICA_PARAMETRO('AO_UTILIZA_HR_FRAC'), 'S', "
      "TO_CHAR(SO.QTD_HORAS), "
      "F_FULLTIMETOSTR_TRIM(SO.QTD_HORAS)), 1, 8) QTD_HORAS_TRATADA, "
      "NVL(SO.OBSERVACAO, "
      "O.OBSERVACAO) OBSERVACAO, O.PLACA, NVL((SELECT MIN(NVL(AO.AO_ENCERRADO,'N')) FROM "
      "APRO_SERV_ORC AO "
      "WHERE AO.CD_OPERADOR = " +
      op +
      " AND AO.NREG = SO.NREG AND TIPO = 'S'),'N') "
      "SERVICO_ENCERRADO, " +
      AppropriationCount("<>", op, "APROPRIADO_OUTRO_OPERADOR") + ", " +
      AppropriationCount("=", op, "APROPRIADO_MESMO_OPERADOR") +
      ", NVL(TO_CHAR(SO.DT_PREVISAO,'DD/MM/YYYY'), O.PREVISAO_ENTREGA||' '||"
      "TO_CHAR(O.HORARIO_ENTREGA,'HH24:MI:SS')) DATA_PREVISAO FROM "
      "SERVICOS_COTACAO_NEW SO "
      "INNER JOIN COTACAO_NEW O ON SO.CD_COTACAO = O.CD_COTACAO INNER JOIN "
      "CLIENTE C ON "
      "O.CD_CLIENTE = C.CD_CLIENTE INNER JOIN SERVICO S ON SO.CD_SERVICO = "
      "S.CD_SERVICO INNER "
      "JOIN INDICE I ON S.CD_INDICE = I.CD_INDICE INNER JOIN SERVICO_OPERADOR "
      "SSO ON "
      "SO.CD_SERVICO = SSO.CD_SERVICO AND SSO.CD_OPERADOR = " +
      op + " WHERE O.AOENCERRAMENTO <> 'S' AND O.CD_COTACAO = " + q(c.arguments.vOutrasInformacoes);
  // With status-driven appropriation, a line passes when its service needs no status change or the
  // quote has an approver. In addition, the quote must have the approved status or the operator
  // must hold an open appropriation; failing that, the service must not change status and nobody
  // may have appropriated the line.
  if (c.parameter && c.parameter("TRABALHA_APROPRIACAO_STATUS") == "S") {
    // The approved status code is itself a parameter value, so it is quoted.
    const std::string approved = q(c.parameter("PAR_APROVADO_COT"));
    sql +=
        " AND ((S.AO_MUDA_STATUS_CONTROLE = 'S') AND "
        "(O.APROVADA_REPROVADA_POR IS NOT NULL) "
        "OR S.AO_MUDA_STATUS_CONTROLE = 'N') AND (( (EXISTS  (SELECT "
        "SN.CD_STATUS_COTACAO_NEW "
        "FROM STATUS_COTACAO_NEW SN WHERE SN.CD_STATUS = " +
        approved +
        " AND SN.CD_COTACAO = O.CD_COTACAO)) OR (EXISTS  (SELECT AO.NREG "
        "FROM APRO_SERV_ORC AO "
        "WHERE AO.CD_OPERADOR  = " +
        op +
        " AND AO.NREG         = SO.NREG AND AO.AO_ENCERRADO = 'N' AND TIPO  "
        "          = "
        "'S'))) OR ( NVL(S.AO_MUDA_STATUS_CONTROLE,'N') = 'N' AND (NOT "
        "EXISTS (SELECT AO.NREG "
        "FROM APRO_SERV_ORC AO WHERE AO.NREG         = SO.NREG AND TIPO     "
        "       = 'S' ) ) "
        "))";
  }
  // The outer filter drops lines with no customer and lines the operator has closed. LINHA is
  // numbered before this filter.
  sql +=
      " AND O.AO_CANCELADO <> 'S' ORDER BY 1) X WHERE X.CD_CLIENTE IS NOT "
      "NULL AND "
      "X.SERVICO_ENCERRADO = 'N') Z ";
  return sql;
}

std::string ApropriacaoServicoOnlineEquipamento(const Context& c) {
  const auto& a = c.arguments;
  // Returns patrimony rows (sequence 0) from the serial-number items of the customer and quote,
  // plus telephony equipment rows (sequence 1). The outer ROWNUM = 1 keeps a single row.
  return "SELECT * FROM( SELECT 0 SEQUENCIA, 'Patrimônio' DESC_TIPO, 'P' TIPO, "
         "N.CD_NUMERO_SERIE, MAR.DS_MARCA, M.DS_MODELO, I.DEFEITO, I.DETALHE, "
         "N.NREG, "
         "TO_CHAR(I.CD_ITENS_NUMERO_SERIE) CD_ITENS_NUMERO_SERIE FROM "
         "SERVICOS_INFORMADO_COTACAO_NEW N, ITENS_NUMERO_SERIE I, MODELOS M, "
         "MARCAS MAR WHERE "
         "N.CD_CLIENTE = " +
         q(a.vOutrasInformacoes) + " AND I.CD_COTACAO = " + q(a.vOutrasInformacoes2) +
         " AND N.NREG = I.CD_SERV_INFO_COT_NEW AND N.CD_MODELO = "
         "M.CD_MODELO(+) AND N.CD_MARCA = "
         "MAR.CD_MARCA(+) UNION SELECT 1 SEQUENCIA, 'Equipamento' DESC_TIPO, "
         "'E' TIPO, NULL "
         "CD_NUMERO_SERIE, T.MARCA DS_MARCA, T.MODELO DS_MODELO, 'Não "
         "informado' DEFEITO, NULL "
         "DETALHE, T.NREG, 'Não informado' CD_ITENS_NUMERO_SERIE FROM "
         "COTACAO_NEW_TELEFONIA C, "
         "TELEFONIA T WHERE C.CD_COTACAO = " +
         q(a.vOutrasInformacoes2) +
         " AND C.NREG_TELEFONIA = T.NREG) WHERE ROWNUM = 1 ORDER BY "
         "SEQUENCIA ";
}

// Keys in the order they are tested. Keys are distinct, so the order only
// matters for the cost of the look-up.
constexpr NamedQuery kNamedQueries[] = {
    {"AGENDA_RESIDUO", &AgendaResiduo},
    {"AGENDA_RECICLADO", &AgendaReciclado},
    {"HISTORICO_PEDIDO_CLIENTE", &HistoricoPedidoCliente},
    {"HISTORICO_PEDIDO_OPERADOR", &HistoricoPedidoOperador},
    {"HISTORICO_PEDIDO_OPERADOR_ITENS", &HistoricoPedidoOperadorItens},
    {"HISTORICO_PEDIDO_OPERADOR_ITENS_DEVOLVIDO", &ItensDevolvido},
    {"HISTORICO_PEDIDO_OPERADOR_ITENS_RESTANTE", &ItensRestante},
    {"IMPOSTO_PEDIDO_COTACAO", &ImpostoPedidoCotacao},
    {"INVENTARIO", &Inventario},
    {"ITENS_INVENTARIO", &ItensInventario},
    {"DASHBOARD_META_OPERADOR_TOTAL", &DashboardTotal},
    {"DASHBOARD_META_OPERADOR_CATEGORIA", &DashboardCategoria},
    {"DASHBOARD_META_OPERADOR_ACOMPANHAMENTO", &DashboardAcompanhamento},
    {"PESQUISA_CAMPO_DINAMICO_VENDA", &PesquisaCampoDinamicoVenda},
    {"CONSUMO_COMANDA", &ConsumoComanda},
    {"CONSUMO_COMANDA_TOTAL", &ConsumoComandaTotal},
    {"PARAMETRO_VL_COUVERT", &ParametroVlCouvert},
    {"APROPRIACAO_SERVICO_ONLINE", &ApropriacaoServicoOnline},
    {"APROPRIACAO_SERVICO_ONLINE_EQUIPAMENTO", &ApropriacaoServicoOnlineEquipamento},
};

}  // namespace

// Returns a span over the static table, which lives for the whole program, so callers may keep it.
std::span<const NamedQuery> NamedQueries() { return kNamedQueries; }

}  // namespace server
