/*
 * Builds the Oracle SQL texts of the order history: the ranked documents of an operator's
 * customers (counter sales, budgets and open quotations, at most five per customer in each kind),
 * the items of one document, and a counter sale's or budget's items still to deliver. DocumentKind
 * holds the fragments in which counter sales and budgets differ, so Member and Group serve both.
 * Each public builder makes its statement once, with QuotedTemplate markers where the values go,
 * keeps it in a function-local static and fills the call's values into it. The private Build
 * functions are called only from those builders.
 */
#include "server/lists/historico_statements.h"

#include <cstdint>

#include "base/input_error.h"
#include "server/statement_text.h"

namespace server::lists {
namespace {

// What differs between the counter-sale and the budget members.
struct DocumentKind {
  std::string_view tipo;      // 'Venda balcão' TIPO
  std::string_view table;     // VENDAS_BALCAO IA
  std::string_view code;      // IA.NR_VENDA
  std::string_view sequence;  // 0 or IA.CD_SEQUENCIA
  std::string_view date;      // IA.DATA
  std::string_view letter;    // V or O (DEVOLUCAO.TIPO, LOGISTICA.TIPO_VENDA)
  std::string_view returns;   // the DEVOLUCAO condition beyond the code
  std::string_view history;   // HISTORICO_OBS_<...> table
  std::string_view history_key;
  std::string_view history_doc;  // the history table's document column
  std::string_view status;       // the STATUS column
  std::string_view nf_date;      // member A's invoice date
  // not_invoiced keeps documents with no delivery that has an invoice number. invoiced joins
  // LOGISTICA L to those deliveries, giving one row per invoiced delivery.
  std::string_view not_invoiced;
  std::string_view invoiced;
  // Adds the STATUS join and the code limit, and drops the counter-sale condition VL_DEVOLUCAO =
  // 0.
  bool budget;
};

// Counter sales have no sequence, so SEQUENCIA is the constant 0 and the returns condition adds
// nothing beyond the code and type.
constexpr DocumentKind kCounterSale{
    "'Venda balcão' TIPO",
    "VENDAS_BALCAO IA",
    "IA.NR_VENDA",
    "0",
    "IA.DATA",
    "V",
    "",
    "HISTORICO_OBS_VENDA_BALCAO",
    "CD_HISTORICO_OBS_VENDA_BALCAO",
    "NR_VENDA",
    "'Sem Status' STATUS",
    "PCK_FISCAL.F_RETORNA_DATA_NF(IA.NR_VENDA,0,'V') DATA_NF",
    " AND IA.NR_VENDA NOT IN (SELECT NR_VENDA FROM LOGISTICA WHERE TIPO_VENDA "
    "= 'V' "
    "AND NR_VENDA = IA.NR_VENDA AND NR_NOTA IS NOT NULL) ",
    " AND IA.NR_VENDA = L.NR_VENDA AND L.TIPO_VENDA = 'V' AND L.NR_NOTA IS NOT "
    "NULL ",
    false};

// A budget is identified by code and sequence together: returns are matched on SEQUENCIA_ORI and
// deliveries on CD_SEQ, besides the code.
constexpr DocumentKind kBudget{
    "'Orçamento' TIPO",
    "ORCAMENTO IA",
    "IA.CD_ORCAMENTO",
    "IA.CD_SEQUENCIA",
    "IA.DT_ORCAMENTO",
    "O",
    " AND D.SEQUENCIA_ORI = IA.CD_SEQUENCIA",
    "HISTORICO_OBS_ORCAMENTO",
    "CD_HISTORICO_OBS_ORCAMENTO",
    "CD_ORCAMENTO",
    "NVL(INITCAP(S.DESCRICAO), 'Sem Status') STATUS",
    "PCK_FISCAL.F_RETORNA_DATA_NF(IA.CD_ORCAMENTO,IA.CD_SEQUENCIA,'O') DATA_NF",
    " AND IA.CD_ORCAMENTO || IA.CD_SEQUENCIA NOT IN (SELECT NR_VENDA || CD_SEQ "
    "FROM LOGISTICA "
    "WHERE TIPO_VENDA = 'O' AND NR_VENDA = IA.CD_ORCAMENTO AND CD_SEQ = "
    "IA.CD_SEQUENCIA "
    "AND NR_NOTA IS NOT NULL) ",
    " AND IA.CD_ORCAMENTO = L.NR_VENDA AND IA.CD_SEQUENCIA = L.CD_SEQ AND "
    "L.TIPO_VENDA = 'O' "
    "AND L.NR_NOTA IS NOT NULL ",
    true};

// The operator's customers: categories, assignments, operator, customer.
constexpr std::string_view kCustomerJoins =
    " AND IA.CD_CLIENTE = C.CD_CLIENTE AND CC.CD_CATEGORIA = CO.CD_CATEGORIA "
    "AND CO.CD_OPERADOR = O.CD_OPERADOR AND CO.CD_CLIENTE = C.CD_CLIENTE ";

// An empty customer adds no customer condition, so every customer of the operator is kept. Only
// assignments flagged AO_MOBILE 'S' count, and only documents not cancelled (null reads 'N'). Both
// values pass through q.
std::string OperatorAndCustomer(std::string_view vCd_Operador, std::string_view vCd_Cliente) {
  std::string sql =
      " AND O.CD_OPERADOR = " + q(vCd_Operador) + " AND NVL(IA.AO_CANCELADO,'N') = 'N' ";
  if (!vCd_Cliente.empty()) sql += " AND C.CD_CLIENTE = " + q(vCd_Cliente);
  sql += " AND CO.AO_MOBILE = 'S' ";
  return sql;
}

// Member A (`invoiced` false) or B of a counter-sale or budget group.
std::string Member(const DocumentKind& k, bool invoiced, std::string_view vCd_Operador,
                   std::string_view vCd_Cliente) {
  // Member A takes the invoice number and carrier from the document itself. Member B takes them
  // from each invoiced delivery L, so a document with two invoiced deliveries gives two B rows.
  // Both members and QuoteGroup must keep the same columns in the same order, since their results
  // are joined with UNION.
  const std::string code(k.code), letter(k.letter);
  std::string sql = "SELECT " + std::string(k.tipo) + ", " + code + " CODIGO, " +
                    std::string(k.sequence) + " SEQUENCIA, " + std::string(k.date) +
                    " DATA, IA.CD_CLIENTE, NVL(IA.VL_TOTAL_LIQUIDO, 0) VALOR, ";
  sql +=
      "NVL((SELECT SUM(NVL(D.VL_TOTAL_DEV,0) + NVL(D.VL_IPI,0) + "
      "NVL(D.VL_ICMS_SUB,0)) "
      "FROM DEVOLUCAO D WHERE D.CHAVE_ORI = " +
      code + std::string(k.returns) + " AND D.TIPO = '" + letter + "'), 0) VL_DEVOLUCAO, ";
  sql += std::string(k.status) + ", ";
  sql += "(NVL(IA.VL_TOTAL_PECAS,0) - NVL(IA.VL_TOTAL_DESCONTO,0)) VL_PRODUTO, ";
  sql +=
      "(SELECT NVL(SUM(I.VL_TOTAL),0) FROM LOGISTICA L,ITENS_LOGISTICA I "
      "WHERE L.NR_VENDA = " +
      code + " AND L.CD_LOGISTICA = I.CD_LOGISTICA AND L.TIPO_VENDA = '" + letter +
      "') VL_CONFERIDO, ";
  sql += LatestObservation(k.history, k.history_key, k.history_doc, code);
  sql += invoiced ? "NVL(L.NR_NOTA, 0) NR_NOTA, " : "NVL(IA.NR_NOTA, 0) NR_NOTA, ";
  sql +=
      "NVL(T.ABREVIADO_MOBILE, SUBSTR(T.NO_TRANSPORTADORA, 1, 10)) "
      "NO_TRANSPORTADORA, ";
  sql += invoiced ? "PCK_FISCAL.F_RETORNA_DATA_NF(L.CD_LOGISTICA,0,'L') DATA_NF"
                  : std::string(k.nf_date);
  sql += " FROM " + std::string(k.table) +
         ", CATEGORIA_COTACAO_ORCAMENTO CC, CLIENTE_CATEGORIA_OPERADOR CO, "
         "OPERADOR O, CLIENTE C, ";
  if (k.budget) sql += "STATUS S, ";
  if (invoiced) sql += "LOGISTICA L, ";
  sql += "TRANSPORTADORA T ";
  // Only documents closed within the number of days given by the QUANTIDADE_DIA_HISTORICO_PEDIDOS
  // parameter, compared by day.
  sql +=
      "WHERE IA.DT_ENCERRAMENTO IS NOT NULL AND TRUNC(IA.DT_ENCERRAMENTO) "
      ">= TRUNC(SYSDATE - "
      "F_VERIFICA_PARAMETRO('QUANTIDADE_DIA_HISTORICO_PEDIDOS')) ";
  if (!k.budget) sql += " AND NVL(IA.VL_DEVOLUCAO, 0) = 0 ";
  sql += kCustomerJoins;
  sql += invoiced ? " AND L.CD_TRANSPORTADORA = T.CD_TRANSPORTADORA(+) "
                  : " AND IA.CD_TRANSPORTADORA = T.CD_TRANSPORTADORA(+) ";
  sql += OperatorAndCustomer(vCd_Operador, vCd_Cliente);
  if (k.budget) sql += " AND IA.CD_ORCAMENTO < 100000000 AND IA.CD_STATUS = S.CD_STATUS(+) ";
  sql += invoiced ? k.invoiced : k.not_invoiced;
  return sql;
}

std::string Group(const DocumentKind& k, std::string_view vCd_Operador,
                  std::string_view vCd_Cliente) {
  // Numbers the union of both members per customer from the highest code down and keeps the first
  // five; UNION has already removed identical rows. For example, a customer with budgets 40, 41
  // and 42, where 42 has two invoiced deliveries, ranks 42, 42, 41, 40 and keeps all four rows.
  return "SELECT * FROM (SELECT ROW_NUMBER() OVER(PARTITION BY A.CD_CLIENTE "
         "ORDER BY A.CODIGO "
         "DESC) LINHA, A.* FROM (" +
         Member(k, false, vCd_Operador, vCd_Cliente) + " UNION " +
         Member(k, true, vCd_Operador, vCd_Cliente) + ") A) WHERE LINHA BETWEEN 1 AND 5 ";
}

// Open quotations not turned into a budget (a null CD_ORCAMENTO reads 0), with codes below
// 100000000. They have no returns, deliveries or invoice date, so those columns are constants.
// Like Group, it ranks and keeps five rows per customer.
std::string QuoteGroup(std::string_view vCd_Operador, std::string_view vCd_Cliente) {
  std::string sql =
      "SELECT * FROM (SELECT ROW_NUMBER() OVER(PARTITION BY "
      "IA.CD_CLIENTE ORDER BY IA.CD_COTACAO "
      "DESC) LINHA, 'Cotação' TIPO, IA.CD_COTACAO CODIGO, 0 "
      "SEQUENCIA, IA.DT_COTACAO DATA, "
      "IA.CD_CLIENTE, NVL(IA.VL_TOTAL_LIQUIDO, 0) VALOR, 0 "
      "VL_DEVOLUCAO, 'Sem Status' STATUS, "
      "(NVL(IA.VL_TOTAL_PECAS,0) - NVL(IA.VL_TOTAL_DESCONTO,0)) "
      "VL_PRODUTO, 0 VL_CONFERIDO, ";
  sql += LatestObservation("HISTORICO_OBS_COTACAO", "CD_HISTORICO_OBS_COTACAO", "CD_COTACAO",
                           "IA.CD_COTACAO");
  sql +=
      "NVL(IA.NR_NOTA, 0) NR_NOTA, "
      "NVL(T.ABREVIADO_MOBILE, SUBSTR(T.NO_TRANSPORTADORA, 1, 10)) "
      "NO_TRANSPORTADORA, "
      "NULL DATA_NF "
      "FROM COTACAO IA, CATEGORIA_COTACAO_ORCAMENTO CC, "
      "CLIENTE_CATEGORIA_OPERADOR CO, "
      "OPERADOR O, CLIENTE C, TRANSPORTADORA T "
      "WHERE IA.AOENCERRAMENTO = 'N' AND IA.CD_COTACAO < 100000000 "
      "AND NVL(IA.CD_ORCAMENTO, 0) = 0 ";
  sql += kCustomerJoins;
  sql += " AND IA.CD_TRANSPORTADORA = T.CD_TRANSPORTADORA(+) ";
  sql += OperatorAndCustomer(vCd_Operador, vCd_Cliente);
  sql += ") WHERE LINHA BETWEEN 1 AND 5 ";
  return sql;
}

// The returned items of a document that went through no delivery (after " UNION
// ").
std::string ReturnsWithoutDelivery(char letter, std::string_view codigo) {
  // Appended after another item statement, so its columns match the item columns. Taxes are spread
  // per unit with PerUnit. A return is left out when a delivery of the same document and type
  // holds its product. Letters other than V and O add no type condition.
  std::string sql =
      " SELECT D.CD_PRODUTO, P.NO_PRODUTO, ROUND(NVL( NVL(D.VL_UNITARIO,0) + "
      "NVL(D.VL_ACRESCIMO, 0) + NVL(" +
      PerUnit("D.VL_IPI", "D.QTD") + ", 0) + NVL(" + PerUnit("D.VL_ICMS_SUB", "D.QTD") +
      ", 0), 0),4) VL_UNITARIO, "
      "ROUND(NVL(D.VL_TOTAL,0) +  NVL(D.VL_ACRESCIMO * D.QTD, 0) + "
      "NVL(D.VL_IPI, 0) + "
      "NVL(D.VL_ICMS_SUB, 0),4) VL_TOTAL, D.QTD QUANTIDADE, NVL(D.QTD, 0) "
      "QTD_DEVOLUCAO "
      "FROM DEVOLUCAO D, PRODUTO P WHERE P.CD_PRODUTO = D.CD_PRODUTO AND "
      "D.CHAVE_ORI = " +
      q(codigo);
  if (letter == 'V') sql += " AND D.TIPO = 'V' ";
  if (letter == 'O') sql += " AND D.TIPO = 'O' ";
  // The deliveries of a document carry its number in NR_VENDA.
  sql +=
      " AND D.CHAVE_ORI NOT IN ( SELECT L.NR_VENDA FROM LOGISTICA L, "
      "ITENS_LOGISTICA I "
      "WHERE L.CD_LOGISTICA = I.CD_LOGISTICA AND L.NR_VENDA = D.CHAVE_ORI "
      "AND L.TIPO_VENDA = D.TIPO AND I.CD_ITEM = D.CD_PRODUTO) ";
  return sql;
}

// Unit value with the line's taxes per unit; the line total is the unit value
// times the quantity plus the line's taxes.
std::string UnitWithTaxes(std::string_view alias, std::string_view unit, std::string_view taxes_of,
                          std::string_view quantity) {
  // For example, unit 10, IPI 6, ICMS substitution 4 and quantity 2 give a unit value of 10 + 3 +
  // 2 = 15 and a total of 10 × 2 + 6 + 4 = 30. With quantity 0, PerUnit yields null and the unit
  // value is just 10.
  const std::string a(alias), t(taxes_of), u(unit);
  return "NVL(NVL(" + a + "." + u + ",0) + NVL(" + PerUnit(t + ".VL_IPI", quantity) + ",0) + NVL(" +
         PerUnit(t + ".VL_ICMS_SUB", quantity) + ",0),0)";
}
std::string TotalWithTaxes(std::string_view alias, std::string_view unit, std::string_view taxes_of,
                           std::string_view quantity) {
  const std::string a(alias), t(taxes_of), u(unit), n(quantity);
  return "NVL(NVL(" + a + "." + u + ",0) * " + n + " + NVL(" + t + ".VL_IPI,0) + NVL(" + t +
         ".VL_ICMS_SUB,0),0)";
}

}  // namespace

// The OBS of the document's history row with the highest key, or 'Sem histórico' when it has none.
// code is an SQL expression inserted as it stands, not quoted. The text ends with ", " so the
// caller can continue the select list.
std::string LatestObservation(std::string_view table, std::string_view key, std::string_view doc,
                              std::string_view code) {
  const std::string t(table), k(key), d(doc);
  return "NVL((SELECT OBS FROM " + t + " H WHERE H." + d + " = " + std::string(code) + " AND " + k +
         " = (SELECT MAX(" + k + ") FROM " + t + " HH WHERE HH." + d + " = H." + d +
         ")), 'Sem histórico') HISTORICO, ";
}

// DECODE turns a zero quantity into null, so the division gives null instead of an error; every
// caller here wraps it in NVL(...,0). For example, 6 over 3 gives 2, and 6 over 0 gives null.
std::string PerUnit(std::string_view value, std::string_view quantity) {
  const std::string n(quantity);
  return "NVL(" + std::string(value) + ",0) / DECODE(" + n + ",0,NULL," + n + ")";
}

namespace {

// Each group keeps at most five rows per customer, so a customer has at most fifteen ranked rows.
std::string BuildRankedDocuments(std::string_view vCd_Operador, std::string_view vCd_Cliente) {
  return Group(kCounterSale, vCd_Operador, vCd_Cliente) + " UNION " +
         Group(kBudget, vCd_Operador, vCd_Cliente) + " UNION " +
         QuoteGroup(vCd_Operador, vCd_Cliente);
}

// `nf` is the invoice number's text, empty for a document without one.
std::string BuildDocumentItems(char letter, std::string_view codigo, std::string_view nota,
                               bool dudir) {
  std::string sql;
  // With an invoice and the integration on, a counter sale's or budget's delivery lines with that
  // invoice number are listed. They are priced from the document line plus the delivery line's
  // taxes, with the returned quantity taken from the conference. Otherwise the invoice's own lines
  // are listed, net of discount and plus surcharge. Either way, the returns that went through no
  // delivery are added.
  if (!nota.empty()) {
    const std::string nf = q(nota);
    // Only counter sales and budgets have deliveries: for a quote or another
    // kind the invoice's items are listed, with the integration on or off.
    if (dudir && (letter == 'V' || letter == 'O')) {
      const bool v = letter == 'V';
      sql = "SELECT IV.CD_PRODUTO, P.NO_PRODUTO, ROUND(" +
            UnitWithTaxes("IV", "VL_UNITARIO_ACRESCIMO", "I", "I.QTD") + ",4) VL_UNITARIO, ROUND(" +
            TotalWithTaxes("IV", "VL_UNITARIO_ACRESCIMO", "I", "I.QTD") +
            ",4) VL_TOTAL, I.QTD QUANTIDADE, NVL((SELECT QTD_DEV FROM "
            "CONFERENCIA C WHERE "
            "C.CHAVE_ITEM = IV.NREG AND C.NREG = I.NREG_CONFERENCIA AND C.TIPO "
            "= " +
            std::string(v ? "'VB'" : "'ORC'") +
            "),0) QTD_DEVOLUCAO FROM ITENS_LOGISTICA I, LOGISTICA L, " +
            std::string(v ? "ITENS_VENDA_BALCAO IV" : "PECAS_ORCAMENTO IV") +
            ", PRODUTO P WHERE I.CD_LOGISTICA = L.CD_LOGISTICA AND "
            "L.TIPO_VENDA = " +
            std::string(v ? "'V'" : "'O'") + " AND L.NR_VENDA = " + q(codigo) +
            " AND I.CD_ITEM = P.CD_PRODUTO AND IV.CD_PRODUTO = I.CD_ITEM AND " +
            std::string(v ? "IV.NR_VENDA = L.NR_VENDA" : "IV.CD_ORCAMENTO = L.NR_VENDA") +
            " AND L.NR_NOTA = " + nf;
    } else {
      sql =
          "SELECT INF.CD_PRODUTO, P.NO_PRODUTO, (NVL(INF.VL_UNITARIO,0) - "
          "NVL(" +
          PerUnit("INF.DESCONTO", "INF.QTD") + ",0)) + NVL(" +
          PerUnit("INF.VL_ACRESCIMO", "INF.QTD") +
          ",0) VL_UNITARIO, INF.VL_TOTAL  - NVL(INF.DESCONTO,0) + "
          "(NVL(INF.VL_ACRESCIMO,0)) "
          "VL_TOTAL, INF.QTD QUANTIDADE, NVL(INF.QTD_DEVOLUCAO,0) "
          "QTD_DEVOLUCAO "
          "FROM ITENS_NOTA_FISCAL INF, PRODUTO P WHERE INF.CD_PRODUTO = "
          "P.CD_PRODUTO "
          "AND INF.NR_DA_NOTA = " +
          nf;
    }
    sql += " UNION ";
    sql += ReturnsWithoutDelivery(letter, codigo);
    return sql;
  }
  // Without an invoice the document's own lines are listed: budget lines for O, quotation lines
  // with no returns for C, and counter-sale lines for any other letter.
  const std::string quantity = letter == 'V' ? "P.QTD_PRODUTO" : "P.QUANTIDADE";
  sql = " SELECT P.CD_PRODUTO, PR.NO_PRODUTO, " +
        UnitWithTaxes("P", "VL_UNITARIO_ACRESCIMO", "P", quantity) + " VL_UNITARIO, " +
        TotalWithTaxes("P", "VL_UNITARIO_ACRESCIMO", "P", quantity) + " VL_TOTAL, ";
  if (letter == 'O') {
    sql +=
        "P.QUANTIDADE, NVL(P.QTD_DEVOLUCAO,0) QTD_DEVOLUCAO FROM "
        "PECAS_ORCAMENTO P, ";
  } else if (letter == 'C') {
    sql += "P.QUANTIDADE, 0 QTD_DEVOLUCAO FROM PECAS_COTACAO P, ";
  } else {
    sql +=
        "P.QTD_PRODUTO QUANTIDADE, NVL(P.QTD_DEVOLUCAO,0) QTD_DEVOLUCAO "
        "FROM ITENS_VENDA_BALCAO P, ";
  }
  sql += " PRODUTO PR  WHERE P.CD_PRODUTO = PR.CD_PRODUTO ";
  sql += letter == 'O'   ? " AND P.CD_ORCAMENTO = "
         : letter == 'C' ? " AND P.CD_COTACAO = "
                         : " AND P.NR_VENDA = ";
  sql += q(codigo);
  return sql;
}

// Lists a counter sale's or budget's lines, and the production components of composed products,
// with what is still to deliver. The counter-sale form reads only codigo; sequencia enters only
// the budget's conditions.
std::string BuildItemsToDeliver(bool budget, std::string_view codigo, std::string_view sequencia) {
  const std::string code = q(codigo);
  const std::string qty = budget ? "PC.QUANTIDADE" : "PC.QTD_PRODUTO";
  const std::string conf = budget ? "'ORC'" : "'VB'";
  // When a calculated field flagged AO_CONSIDERA_QTD_CONF 'S' is joined, its RESULTADO replaces
  // the line quantity. With no such field, the outer join leaves X null and the line quantity
  // stands.
  const std::string quantity = "DECODE(X.AO_CONSIDERA_QTD_CONF, NULL, " + qty + ", X.RESULTADO)";
  // The unit value divides the line's taxes by the line's own quantity column.
  const std::string unit = UnitWithTaxes("PC", "VL_UNITARIO_ACRESCIMO", "PC", qty) + " VL_UNITARIO";
  // QTD_ENTREGAR is 0 when the line quantity equals the conferred total. Otherwise it is the
  // quantity minus the returned quantity minus (conferred minus conference returns). For example,
  // 10 ordered, 2 returned and 5 conferred, of which 1 was returned, give 10 - 2 - 4 = 4. With no
  // conference rows the sum is null, the equality fails, and the result is quantity minus
  // returned.
  std::string sql =
      "SELECT ROWNUM CD_SEQUENCIA, X.* FROM (SELECT PC.CD_PRODUTO, "
      "PR.CD_PRODUTO_ORIGINAL, "
      "SUBSTR(PR.NO_PRODUTO || F_CONCATENA_PROD_CALC(PC.CD_PRODUTO, " +
      std::string(budget ? "'O', PC.CD_ORCAMENTO" : "'V', PC.NR_VENDA") +
      ", PC.NREG), 1, 200) NO_PRODUTO, " + quantity +
      " QUANTIDADE, "
      "CASE WHEN (" +
      qty +
      " = (SELECT SUM(QTD_CONFERENCIA) FROM CONFERENCIA C WHERE CHAVE_ITEM "
      "= PC.NREG AND TIPO = " +
      conf + ")) THEN 0 ELSE (NVL(" + quantity +
      " - PC.QTD_DEVOLUCAO - (SELECT NVL(SUM(QTD_CONFERENCIA - QTD_DEV), 0) "
      "FROM CONFERENCIA C "
      "WHERE CHAVE_ITEM = PC.NREG AND TIPO = " +
      conf +
      "), 0)) END QTD_ENTREGAR, "
      "PC.QTD_DEVOLUCAO, " +
      unit;
  const std::string calculated =
      "(SELECT * FROM ITENS_PRODUTO_CAMPO_CALCULADO IP, "
      "PRODUTO_CAMPO_CALCULADO P WHERE "
      "P.CD_PRODUTO_CAMPO_CALCULADO = IP.CD_PRODUTO_CAMPO_CALCULADO AND "
      "P.AO_CONSIDERA_QTD_CONF = 'S' AND IP.TIPO = " +
      std::string(budget ? "'O'" : "'V'") + ") X";
  if (budget) {
    sql +=
        " FROM PECAS_ORCAMENTO PC, PRODUTO PR, ORCAMENTO V, "
        "CATEGORIA_COTACAO_ORCAMENTO CP, " +
        calculated + " WHERE PC.CD_PRODUTO = PR.CD_PRODUTO AND PC.CD_ORCAMENTO = " + code +
        " AND PC.CD_SEQUENCIA_ORC = " + q(sequencia) +
        " AND PR.TIPO_COMPOSICAO <> 'C' AND X.CHAVE(+) = PC.CD_ORCAMENTO "
        "AND PC.CD_PRODUTO = X.CD_PRODUTO_PAI(+) AND PC.NREG = X.NREG_CHAVE(+) "
        "AND V.CD_ORCAMENTO = PC.CD_ORCAMENTO AND V.CD_SEQUENCIA = "
        "PC.CD_SEQUENCIA_ORC "
        "AND PC.CD_PROD_CATEG_COT_ORC = CP.CD_CATEGORIA(+) ";
  } else {
    sql += " FROM ITENS_VENDA_BALCAO PC, PRODUTO PR, VENDAS_BALCAO V, " + calculated +
           " WHERE PC.CD_PRODUTO = PR.CD_PRODUTO AND PC.NR_VENDA = " + code +
           " AND X.CHAVE(+) = PC.NR_VENDA AND PC.CD_PRODUTO = X.CD_PRODUTO_PAI(+) "
           "AND PC.NREG = X.NREG_CHAVE(+) AND V.NR_VENDA = PC.NR_VENDA "
           "AND PR.TIPO_COMPOSICAO <> 'C' ";
  }
  const std::string component_conf =
      "FROM CONFERENCIA C WHERE CHAVE_ITEM = PC.NREG AND CD_ITENS_PROD = "
      "IV.CD_ITENS_PRODUCAO "
      "AND TIPO = " +
      conf + ")";
  // The component rows scale the line's returns by IVC.QTD and match conference rows by production
  // item. Their unit value comes from the parent line, because unit reads PC.
  sql +=
      " UNION SELECT IV.CD_PRODUTO, PR.CD_PRODUTO_ORIGINAL, PR.NO_PRODUTO, "
      "IV.QTD_UTILIZADA QUANTIDADE, CASE WHEN (IVC.QTD_TOTAL = (SELECT "
      "NVL(SUM(QTD_CONFERENCIA), 0) " +
      component_conf +
      ") THEN 0 ELSE (NVL(IVC.QTD_TOTAL - (IVC.QTD * PC.QTD_DEVOLUCAO) - "
      "(SELECT "
      "NVL(SUM(QTD_CONFERENCIA - QTD_DEV), 0) " +
      component_conf + ", 0)) END QTD_ENTREGAR, (PC.QTD_DEVOLUCAO * IVC.QTD) QTD_DEVOLUCAO, " +
      unit;
  if (budget) {
    sql +=
        " FROM PECAS_ORCAMENTO PC, PRODUTO PR, ITENS_PRODUCAO IV, PRODUCAO P, "
        "ORCAMENTO V, "
        "ITENS_VENDA_COMPOSTO IVC WHERE PR.CD_PRODUTO = IV.CD_PRODUTO "
        "AND P.CD_PRODUCAO = IV.CD_PRODUCAO AND P.CD_PRODUCAO = PC.CD_PRODUCAO "
        "AND V.CD_ORCAMENTO = PC.CD_ORCAMENTO AND V.CD_SEQUENCIA = "
        "PC.CD_SEQUENCIA_ORC "
        "AND PC.NREG = IVC.NREG_PECAS AND PR.CD_PRODUTO = IVC.CD_PRODUTO "
        "AND IVC.TIPO_VENDA = 'ORC' AND PC.CD_ORCAMENTO = " +
        code + " AND PC.CD_SEQUENCIA_ORC = " + q(sequencia);
  } else {
    sql +=
        " FROM ITENS_VENDA_BALCAO PC, PRODUTO PR, VENDAS_BALCAO V, "
        "ITENS_PRODUCAO IV, "
        "PRODUCAO P, ITENS_VENDA_COMPOSTO IVC WHERE V.NR_VENDA = PC.NR_VENDA "
        "AND PR.CD_PRODUTO = IV.CD_PRODUTO AND P.CD_PRODUCAO = IV.CD_PRODUCAO "
        "AND P.CD_PRODUCAO = PC.CD_PRODUCAO AND PC.NREG = IVC.NREG_PECAS "
        "AND PR.CD_PRODUTO = IVC.CD_PRODUTO AND IVC.TIPO_VENDA = 'VB' AND "
        "V.NR_VENDA = " +
        code;
  }
  // Keeps rows with something to deliver or something returned. ROWNUM is given to the kept rows
  // before the outer ORDER BY, so CD_SEQUENCIA follows the inner order by product name, not the
  // final product-code order.
  sql +=
      " ORDER BY 3) X  WHERE ((X.QTD_ENTREGAR > 0) OR (X.QTD_DEVOLUCAO > "
      "0))  ORDER BY "
      "CD_PRODUTO ";
  return sql;
}

std::string Marker(size_t i) { return QuotedTemplate::Marker(i); }

}  // namespace

// The texts below run to kilobytes and are asked for once per listed document: each form is
// built once and only its values change per call.

std::string RankedDocuments(std::string_view vCd_Operador, std::string_view vCd_Cliente) {
  // An empty customer needs a form without the customer condition, because OperatorAndCustomer
  // drops the condition rather than comparing with an empty value.
  static const QuotedTemplate kEveryCustomer(BuildRankedDocuments(Marker(0), ""), 1);
  static const QuotedTemplate kOneCustomer(BuildRankedDocuments(Marker(0), Marker(1)), 2);
  return vCd_Cliente.empty() ? kEveryCustomer.Fill({vCd_Operador})
                             : kOneCustomer.Fill({vCd_Operador, vCd_Cliente});
}

std::string DocumentItems(char letter, std::string_view codigo, int64_t nota, bool dudir) {
  // '?' stands for any other letter: only an invoiced document of another kind
  // has items (its invoice's); without an invoice there is no statement for it.
  static constexpr std::string_view kLetters = "VOC?";
  // Maps V, O and C to kinds 0 to 2, and any other letter with an invoice to kind 3; without an
  // invoice, such a letter throws base::InputError.
  size_t kind = kLetters.find(letter);
  if (kind == std::string_view::npos || letter == '?') {
    if (nota <= 0) {
      throw base::InputError("Tipo de documento sem itens: \"" + std::string(1, letter) + "\"");
    }
    kind = kLetters.find('?');
  }
  // By letter, invoiced or not, integration on or off.
  static const std::vector<QuotedTemplate> kForms = [] {
    std::vector<QuotedTemplate> forms;
    for (char l : kLetters) {
      for (bool invoiced : {false, true}) {
        for (bool d : {false, true}) {
          forms.emplace_back(BuildDocumentItems(l, Marker(0), invoiced ? Marker(1) : "", d), 2);
        }
      }
    }
    return forms;
  }();
  // Each kind has four forms: +2 for an invoice and +1 for the integration. For example, a budget
  // ('O', kind 1) with invoice 123 and no integration picks 1 × 4 + 2 + 0 = 6. A number of 0 or
  // less means no invoice and fills an empty value.
  const QuotedTemplate& form = kForms[kind * 4 + (nota > 0 ? 2 : 0) + (dudir ? 1 : 0)];
  const std::string nf = nota > 0 ? std::to_string(nota) : std::string();
  return form.Fill({codigo, nf});
}

std::string ItemsToDeliver(bool budget, std::string_view codigo, std::string_view sequencia) {
  // Built on first use, one form per kind.
  static const QuotedTemplate kCounterSale(BuildItemsToDeliver(false, Marker(0), Marker(1)), 2);
  static const QuotedTemplate kBudget(BuildItemsToDeliver(true, Marker(0), Marker(1)), 2);
  return (budget ? kBudget : kCounterSale).Fill({codigo, sequencia});
}

}  // namespace server::lists
