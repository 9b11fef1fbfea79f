// The demo ERP answers the statements each device app runs, as the server writes them, with
// work for every app: the customers of a salesperson, the pending deliveries of a carrier,
// open service quotes, receipts awaiting conference, inventories, tabs and collections.
#include <gtest/gtest.h>

#include <string>

#include "support/erp_files.h"

namespace erp {
namespace {

using testing_util::OpenDemo;

// Runs the statement with no binds and keeps only its row count, for checks that need no column
// values; a db::Error from Query is not caught here, so it fails the calling test.
size_t Rows(db::Connection& connection, const std::string& sql) {
  return connection.Query(sql).RowCount();
}

// Runs the three statements for operator '2': its customer portfolio, the products it may sell
// with their stock, and the closed sales of its customers in the history window.
TEST(AppQueriesTest, SalesApp) {
  auto connection = OpenDemo();
  // Two UNION branches. The first gives the customers linked to operator 2 through
  // CLIENTE_CATEGORIA_OPERADOR rows with AO_MOBILE = 'S'. The second gives the one customer whose
  // code is the COD_CLIENTE_CONSUMIDOR parameter, under category -1 with CONSUMIDOR_FINAL 'S'. The
  // two branches differ in that literal column, so UNION cannot merge a row of one branch with a
  // row of the other. ORDER BY 4 sorts on CD_CLIENTE, and the outer ROWNUM numbers the sorted rows
  // as LINHA.
  const std::string customers =
      " SELECT * FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT CC.CD_CATEGORIA, CC.DS_CATEGORIA, "
      "CO.CD_OPERADOR, C.CD_CLIENTE, C.NO_CLIENTE||' '||C.SOBRENOME NOME_CLIENTE, C.APELIDO, "
      "C.CPF, C.TELEFONE, C.CELULAR, C.EMAIL, 'N' CONSUMIDOR_FINAL, C.TAB_PRECO_UTIL, "
      "NVL(TC.LIMITE_DESCONTO_PECAS,0) LIMITE_DESCONTO FROM CATEGORIA_COTACAO_ORCAMENTO CC, "
      "CLIENTE_CATEGORIA_OPERADOR  CO, OPERADOR                    O, "
      "CLIENTE                     C, TIPO_DE_CLIENTE             TC "
      "WHERE CC.CD_CATEGORIA = CO.CD_CATEGORIA AND CO.CD_OPERADOR  = O.CD_OPERADOR "
      "AND CO.CD_CLIENTE   = C.CD_CLIENTE AND C.TP_CLIENTE = TC.TP_CLIENTE "
      "AND O.CD_OPERADOR   = '2' AND CO.AO_MOBILE    = 'S' UNION SELECT -1 CD_CATEGORIA, "
      "'CONSUMIDOR FINAL' DS_CATEGORIA , 2 CD_OPERADOR, C.CD_CLIENTE, "
      "C.NO_CLIENTE||' '||C.SOBRENOME NOME_CLIENTE, C.APELIDO, C.CPF, C.TELEFONE, C.CELULAR, "
      "C.EMAIL, 'S' CONSUMIDOR_FINAL, C.TAB_PRECO_UTIL, NVL(TC.LIMITE_DESCONTO_PECAS,0) "
      "LIMITE_DESCONTO FROM CLIENTE C, TIPO_DE_CLIENTE TC "
      "WHERE C.CD_CLIENTE = F_VERIFICA_PARAMETRO('COD_CLIENTE_CONSUMIDOR') "
      "AND C.TP_CLIENTE = TC.TP_CLIENTE  ORDER BY 4  ) X  WHERE X.CD_CLIENTE IS NOT NULL) Z";
  const db::ResultSet rows = connection->Query(customers);
  ASSERT_EQ(rows.RowCount(), 7u);  // six customers in the portfolio and the final consumer
  // Sorted by CD_CLIENTE, code 1 comes first, and it is the parameter's customer from the second
  // branch.
  EXPECT_EQ(rows.Text(0, "CD_CLIENTE"), "1");
  EXPECT_EQ(rows.Text(0, "CONSUMIDOR_FINAL"), "S");
  // NOME_CLIENTE is NO_CLIENTE, one space and SOBRENOME, so the expected text is both columns
  // joined.
  EXPECT_EQ(rows.Text(1, "NOME_CLIENTE"), "Construtora Horizonte Ltda");

  // Products qualify through GRUPO_MOBILE rows of operator 2, and each takes its stock row from
  // the operator's own CD_ESTOQUE. Inactive products and products without AO_ENVIA_MOBILE = 'S'
  // drop out. GREATEST only clamps negative stock to 0 and does not change the count.
  EXPECT_EQ(Rows(*connection,
                 "SELECT P.CD_PRODUTO, GREATEST(E.QTD_ESTOQUE,0) QTD_ESTOQUE FROM PRODUTO P, "
                 "GRUPO_MOBILE M, PRODUTO_ESTOQUE E, OPERADOR O, GRUPO G "
                 "WHERE P.CD_GRUPO = M.CD_GRUPO AND M.CD_OPERADOR = '2' "
                 "AND E.CD_ESTOQUE = O.CD_ESTOQUE AND E.CD_PRODUTO = P.CD_PRODUTO "
                 "AND M.CD_OPERADOR = O.CD_OPERADOR AND M.CD_GRUPO = G.CD_GRUPO "
                 "AND P.ATIVO = 'S' AND P.AO_ENVIA_MOBILE = 'S' ORDER BY P.CD_PRODUTO"),
            16u);
  // Closed sales of the operator's customers in the history period.
  EXPECT_EQ(Rows(*connection,
                 "SELECT IA.NR_VENDA FROM VENDAS_BALCAO IA, CLIENTE_CATEGORIA_OPERADOR CO "
                 "WHERE IA.CD_CLIENTE = CO.CD_CLIENTE AND CO.CD_OPERADOR = '2' "
                 "AND IA.DT_ENCERRAMENTO IS NOT NULL AND NVL(IA.AO_CANCELADO,'N') = 'N' "
                 "AND TRUNC(IA.DT_ENCERRAMENTO) >= TRUNC(SYSDATE - "
                 "F_VERIFICA_PARAMETRO('QUANTIDADE_DIA_HISTORICO_PEDIDOS'))"),
            4u);
}

// Pending deliveries (STATUS 'D') of carrier '1', with each delivery's address chosen by the kind
// of its sale, then the items and volumes of delivery 1 and the other carrier's work.
TEST(AppQueriesTest, LogisticsApp) {
  auto connection = OpenDemo();
  // Builds one DECODE result: a scalar subquery on the given header table that returns its
  // delivery address NREG, or its ICMS address when that is null. The trailing comma lets the next
  // search value follow directly. For example, header("VENDAS_BALCAO", "X.NR_VENDA = L.NR_VENDA")
  // yields "(SELECT NVL(X.NREG_ENDERECO_ENTREGA, X.NREG_ENDERECO_ICMS) FROM VENDAS_BALCAO X WHERE
  // X.NR_VENDA = L.NR_VENDA),".
  auto header = [](const char* kind_table, const char* condition) {
    return std::string("(SELECT NVL(X.NREG_ENDERECO_ENTREGA, X.NREG_ENDERECO_ICMS) FROM ") +
           kind_table + " X WHERE " + condition + "),";
  };
  // Address for deliveries without a header address. It takes the customer's address of the type
  // named by COD_TIPO_ENDERECO_ENTREGA and, when there is none, the first address ROWNUM = 1
  // finds. It is correlated on C.CD_CLIENTE of the outer query, and it is used both as the 'T'
  // result and as DECODE's default.
  const std::string address_fallback =
      "(SELECT NVL(COD_ENTREGA, COD_OUTRO) FROM (SELECT (SELECT E.NREG FROM CLIENTE CLI "
      "JOIN ENDERECO E ON CLI.CD_CLIENTE = E.CD_CLIENTE WHERE E.TP_ENDERECO = "
      "F_VERIFICA_PARAMETRO('COD_TIPO_ENDERECO_ENTREGA') AND CLI.CD_CLIENTE = C.CD_CLIENTE) "
      "COD_ENTREGA, (SELECT E.NREG FROM CLIENTE CLI JOIN ENDERECO E ON CLI.CD_CLIENTE = "
      "E.CD_CLIENTE WHERE CLI.CD_CLIENTE = C.CD_CLIENTE AND ROWNUM = 1) COD_OUTRO FROM DUAL))";
  // EN.NREG must equal the address that the DECODE picks for TIPO_VENDA: 'O', 'V', 'S' and 'C'
  // read their header table, while 'T' and every other kind, 'SE' included, use the customer
  // fallback. OBS_DESIG is the header's OBSERVACAO (only 'O', 'V' and 'SE' have one), then
  // CHR(13), then L.OBS_DESIG, cut to 250 characters.
  const std::string deliveries =
      " SELECT * FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT L.CD_LOGISTICA, L.TIPO_VENDA, "
      "L.NR_VENDA, L.STATUS, L.TIPO, L.CD_CLIENTE, EN.NREG NREG_ENDERECO, L.CD_TRANSPORTADORA, "
      "L.CD_ROMANEIO, L.DT_DESIGNACAO, L.ASSINATURA_ROMANEIO, "
      "SUBSTR(DECODE(L.TIPO_VENDA, 'O', (SELECT X.OBSERVACAO FROM ORCAMENTO X WHERE "
      "X.CD_ORCAMENTO = L.NR_VENDA AND X.CD_SEQUENCIA = L.CD_SEQ), 'V', (SELECT X.OBSERVACAO "
      "FROM VENDAS_BALCAO X WHERE X.NR_VENDA = L.NR_VENDA), 'SE', (SELECT X.OBSERVACAO FROM "
      "SAIDA_ESTOQUE X WHERE X.NR_SAIDA = L.NR_VENDA) )||CHR(13)||L.OBS_DESIG,1,250) OBS_DESIG, "
      "L.NR_NOTA, L.CD_RETIRADA FROM LOGISTICA      L, CLIENTE        C, ENDERECO       EN "
      "WHERE L.CD_CLIENTE = C.CD_CLIENTE AND EN.CD_CLIENTE = L.CD_CLIENTE(+) "
      "AND EN.NREG = DECODE(L.TIPO_VENDA, 'O', " +
      header("ORCAMENTO", "X.CD_ORCAMENTO = L.NR_VENDA AND X.CD_SEQUENCIA = L.CD_SEQ") + " 'V', " +
      header("VENDAS_BALCAO", "X.NR_VENDA = L.NR_VENDA") + " 'S', " +
      header("COTACAO_NEW", "X.CD_COTACAO = L.NR_VENDA") + " 'C', " +
      header("COTACAO", "X.CD_COTACAO = L.NR_VENDA") + " 'T', " + address_fallback + ", " +
      address_fallback +
      ") AND L.CD_TRANSPORTADORA = '1' AND L.STATUS = 'D' ORDER BY 1 ) X "
      "WHERE X.CD_LOGISTICA IS NOT NULL) Z";
  db::ResultSet rows = connection->Query(deliveries);
  // Ordered by CD_LOGISTICA, so rows 0 and 1 below are the carrier's two lowest delivery codes.
  ASSERT_EQ(rows.RowCount(), 5u);  // also a transfer, a quote and a service quote
  EXPECT_EQ(rows.Text(0, "NR_VENDA"), "5001");
  EXPECT_EQ(rows.Text(0, "NREG_ENDERECO"), "12");
  EXPECT_EQ(rows.Text(1, "TIPO_VENDA"), "O");
  // The quote's address comes from the ORCAMENTO branch of the header subquery, not from the
  // customer fallback.
  EXPECT_EQ(rows.Text(1, "NREG_ENDERECO"), "52");
  // CHR(13) in the statement shows up as "\r" between the sale's observation and the designation
  // note.
  EXPECT_EQ(rows.Text(0, "OBS_DESIG"),
            "Venda Balcão realizada na loja\rEntregar pela manhã, canteiro de obras");

  // The items of delivery 1 through the counter-sale item view, and its volumes.
  rows = connection->Query(
      "SELECT B.PRODUTO CD_PRODUTO, B.NREG NREG_ITENS, B.NO_PRODUTO, B.QUANTIDADE FROM "
      "PRODUTO P, V_DETALHES_VB_LOGISTICA B, (SELECT * FROM LOGISTICA L WHERE "
      "L.CD_LOGISTICA = '1') L WHERE P.CD_PRODUTO = B.CD_PRODUTO AND B.CODIGO = L.NR_VENDA(+) "
      "AND B.CODIGO = '5001' AND B.PRODUTO IN (SELECT CD_ITEM FROM ITENS_LOGISTICA I "
      "WHERE I.CD_LOGISTICA = '1' AND B.NREG = I.NREG_ITENS)");
  // The IN subquery keeps only the view rows whose product and NREG appear in ITENS_LOGISTICA for
  // delivery 1, so lines of sale 5001 that are not in the delivery drop out.
  EXPECT_EQ(rows.RowCount(), 3u);
  EXPECT_EQ(Rows(*connection, "SELECT * FROM VOLUME_LOGISTICA WHERE CD_LOGISTICA = '1'"), 2u);
  // Carrier 2 has its own pending deliveries, one of them a stock issue.
  EXPECT_EQ(Rows(*connection,
                 "SELECT * FROM LOGISTICA L WHERE L.CD_TRANSPORTADORA = '2' "
                 "AND L.STATUS = 'D'"),
            2u);
  // Only carriers that are active and have a mobile password set count.
  EXPECT_EQ(Rows(*connection,
                 "SELECT T.CD_TRANSPORTADORA FROM TRANSPORTADORA T "
                 "WHERE T.ATIVO = 'S' AND SENHA_MOBILE IS NOT NULL"),
            2u);
}

// Counts, totals and a lot code read by the remaining apps' statements on the shared demo data.
TEST(AppQueriesTest, OtherApps) {
  auto connection = OpenDemo();
  // A quote qualifies when it is not closed or cancelled and has a non-rejected item whose product
  // is active, controls serial numbers and has at least one active serial. GROUP BY leaves one row
  // per quote, so the count is the number of distinct quotes, not of items.
  const char* open_service_quotes =
      "SELECT C.CD_COTACAO FROM COTACAO_NEW C INNER JOIN PECAS_COTACAO_NEW P ON C.CD_COTACAO = "
      "P.CD_COTACAO INNER JOIN PRODUTO PR ON P.CD_PRODUTO = PR.CD_PRODUTO INNER JOIN CLIENTE CLI "
      "ON C.CD_CLIENTE = CLI.CD_CLIENTE WHERE C.AOENCERRAMENTO = 'N' AND C.AO_CANCELADO = 'N' "
      "AND P.ITEM_REJEITADO = 'N' AND NVL(PR.ATIVO,'N') = 'S' "
      "AND NVL(PR.AO_CONTROLA_NUMERO_DE_SERIE,'N') = 'S' AND (SELECT COUNT(*) FROM "
      "NUMERO_DE_SERIE NS WHERE NS.CD_PRODUTO = PR.CD_PRODUTO AND ATIVO = 'S') > 0 "
      "GROUP BY C.CD_COTACAO";
  EXPECT_EQ(Rows(*connection, open_service_quotes), 2u);
  // An entry qualifies when it is open, is not cancelled and has no item with QTD_ESPELHO other
  // than -1. An entry with no items at all also passes the COUNT = 0 test. ROWNUM < 10 caps the
  // answer at nine rows.
  EXPECT_EQ(Rows(*connection,
                 "SELECT E.NR_ENTRADA FROM ENTRADA_ESTOQUE E, FORNECEDOR F WHERE "
                 "E.CD_FORNECEDOR   = F.CD_FORNECEDOR AND E.AOENCERRAMENTO  = 'N' AND "
                 "E.AO_CANCELADO    = 'N' AND 0 = (SELECT COUNT(*) FROM ITENS_ENTRADA_ESTOQUE I "
                 "WHERE I.NR_ENTRADA = E.NR_ENTRADA AND QTD_ESPELHO <> -1 ) and rownum < 10 "
                 "ORDER BY E.NR_ENTRADA"),
            2u);
  // Open, uncancelled inventories with STATUS 'A' and at least one item line.
  EXPECT_EQ(Rows(*connection,
                 "SELECT I.NR_INVENTARIO FROM INVENTARIO_ESTOQUE I INNER JOIN ESTOQUE E ON "
                 "I.CD_ESTOQUE = E.CD_ESTOQUE WHERE I.DT_ENCERRAMENTO IS NULL AND "
                 "I.DT_CANCELAMENTO IS NULL AND I.STATUS = 'A' AND (SELECT COUNT(*) FROM "
                 "ITENS_INVENTARIO_ESTOQUE II WHERE I.NR_INVENTARIO = II.NR_INVENTARIO) > 0"),
            2u);
  // Open tabs are those with no DT_ENCERRAMENTO.
  EXPECT_EQ(Rows(*connection,
                 "SELECT * FROM COMANDA C WHERE C.DT_ENCERRAMENTO IS NULL "
                 "ORDER BY C.NR_COMANDA"),
            4u);
  EXPECT_EQ(Rows(*connection,
                 "SELECT * FROM LOCAL_REST L WHERE L.ATIVO       = 'S' "
                 "ORDER BY L.DESCRICAO"),
            6u);  // the blocked table 7 is active too
  // Only collections whose residue quantity differs from the conferred quantity are listed.
  EXPECT_EQ(Rows(*connection,
                 "SELECT * FROM V_COLETA_MOBILE WHERE QTD_RESIDUO <> "
                 "QTD_RESIDUO_CONFERIDO ORDER BY 1"),
            2u);  // collections 1 and 801
  EXPECT_EQ(Rows(*connection, "SELECT * FROM V_AGENDAMENTO_MOBILE WHERE TIPO = 'R' "), 2u);
  // Consumption of tab 101 and the couvert, as the restaurant app's named queries read them.
  db::ResultSet consumption = connection->Query(
      "SELECT 'Total: R$ '||TO_CHAR(SUM(X.VL_TOTAL), 'FM999G999G990D90') TOTAL FROM ( "
      "SELECT P.NO_PRODUTO, CASE WHEN I.AO_CORTESIA = 'S' THEN 0 ELSE "
      "PCK_UTILITARIOS.F_ROUND_ABNT(P.VL_VENDA + NVL((SELECT SUM(PC.VALOR) FROM "
      "PRODUTO_COMPLEMENTO PC WHERE PC.CD_PRODUTO = P.CD_PRODUTO AND PC.VALOR > 0), 0), 2, 'S') "
      "END VL_UNITARIO, I.QUANTIDADE, CASE WHEN I.AO_CORTESIA = 'S' THEN 0 ELSE I.QUANTIDADE * "
      "PCK_UTILITARIOS.F_ROUND_ABNT(P.VL_VENDA + NVL((SELECT SUM(PC.VALOR) FROM "
      "PRODUTO_COMPLEMENTO PC WHERE PC.CD_PRODUTO = P.CD_PRODUTO AND PC.VALOR > 0), 0), 2, 'S') "
      "END VL_TOTAL, CASE WHEN AO_CORTESIA = 'S' THEN 'Sim' ELSE 'Não' END AO_CORTESIA, "
      "I.DT_LANCAMENTO FROM LANCAMENTO_REST L LEFT JOIN ITENS_LANCAMENTO_REST I ON "
      "(L.CD_LANCAMENTO_REST = I.CD_LANCAMENTO_REST AND L.DT_FECHAMENTO IS NULL) JOIN PRODUTO P "
      "ON (I.CD_PRODUTO = P.CD_PRODUTO) JOIN OPERADOR O ON (O.CD_OPERADOR = I.CD_OPERADOR) "
      "LEFT JOIN UNIDADES U ON (P.UNIDADE_ESTOQUE = U.CD_UNIDADE) JOIN COMANDA D ON "
      "(D.CD_COMANDA = L.CD_COMANDA AND D.DT_ENCERRAMENTO IS NULL) WHERE D.NR_COMANDA = '101' "
      "AND CD_OPERADOR_EXCLUSAO IS NULL) X");
  // Two feijoadas with their complements (49,90 + 6 + 5) and three sodas; water is courtesy.
  EXPECT_EQ(consumption.Text(0, 0), "Total: R$ 139,80");
  // The FM mask drops padding and prints the decimal separator as a comma with two places, so a
  // VALOR of 12.5 renders as "R$12,50", with no space after the prefix, unlike the total above.
  EXPECT_EQ(connection
                ->Query("SELECT 'R$'||TO_CHAR(VALOR, 'FM999G999G990D90') VALOR FROM "
                        "PARAMETRO WHERE CHAVE = 'VL_COUVERT'")
                .Text(0, 0),
            "R$12,50");
  // The lot mask's placeholders: each formula is a statement whose first column is the value
  // and whose first bind, when it has one, is the product code.
  db::ResultSet masks = connection->Query("SELECT * FROM LOTE_MASCARA ORDER BY SIGLA");
  ASSERT_EQ(masks.RowCount(), 3u);
  // The MASCARA_LOTE template; each SIGLA found in it is replaced in place by its formula's value.
  std::string lot =
      connection->Query("SELECT * FROM PARAMETRO WHERE CHAVE = 'MASCARA_LOTE'").Text(0, "VALOR");
  // Masks go in SIGLA order, and each replaces only the first occurrence of its SIGLA. A later
  // SIGLA is searched in text that already holds earlier values. Every SIGLA must occur in the
  // template: otherwise find returns npos and replace throws std::out_of_range, which fails the
  // test.
  for (size_t i = 0; i < masks.RowCount(); ++i) {
    const std::string formula = masks.Text(i, "FORMULA");
    db::Binds binds;
    // Any ':' in the formula, even one inside a literal, makes it get the CD_PRODUTO bind, here
    // product 1001.
    if (formula.find(':') != std::string::npos) binds.push_back({"CD_PRODUTO", db::Value("1001")});
    // Only the first column of the first row is used as the value.
    const std::string value = connection->Query(formula, binds).Text(0, 0);
    const std::string sigla = masks.Text(i, "SIGLA");
    lot.replace(lot.find(sigla), sigla.size(), value);
  }
  EXPECT_EQ(lot.size(), 7u) << lot;  // "L" + year + month + "-" + group, e.g. "L2612-1"
  // The string ends in the dash and the single-character value of the product-bound formula for
  // 1001.
  EXPECT_EQ(lot.substr(lot.size() - 2), "-1");
  // The technician's open appropriations (four of the operations data, one of the service data).
  EXPECT_EQ(Rows(*connection,
                 "SELECT A.CD_SERV_APRO_ORC FROM V_APRO_SERV_ORC A WHERE "
                 "A.DT_FIM_REAL IS NULL AND A.AO_ENCERRADO = 'N' AND "
                 "A.TIPO IN ('S','O','C') AND A.CD_OPERADOR = '3'"),
            5u);
}

}  // namespace
}  // namespace erp
