/*
 * Builds Oracle SQL text for the sales catalogue lists by joining string pieces. CatalogoOperador
 * supplies the shared FROM and WHERE that tie active products to the operator's mobile groups and
 * to the stock of the operator's warehouse. ProdutoSelect, GrupoProdutoSelect, EstoqueSelect and
 * ImagemProdutoSelect put their own select list in front of it and add grouping or ordering after
 * it. Operator and product codes go in through q(). The price-table approval level goes in bare.
 * ContratoProdutoSelect builds a UNION of one branch for each pair drawn from two constant tables
 * of item kinds and contract kinds.
 */
#include "server/lists/produto_statements.h"

namespace server::lists {

// The returned text starts at "FROM" and ends with a space, so callers can append GROUP BY or
// ORDER BY directly. All joins are inner joins, so a product with no PRODUTO_ESTOQUE row for the
// operator's CD_ESTOQUE is left out of every list built on this.
std::string CatalogoOperador(std::string_view vCd_Operador, bool envia_mobile) {
  std::string sql =
      "FROM PRODUTO P, "
      "GRUPO_MOBILE M, "
      "PRODUTO_ESTOQUE E, "
      "OPERADOR O, "
      "GRUPO G "
      "WHERE P.CD_GRUPO = M.CD_GRUPO "
      "AND M.CD_OPERADOR = ";
  sql += q(vCd_Operador);
  // The leading space separates this text from the quoted code that q() returned.
  sql +=
      " AND E.CD_ESTOQUE = O.CD_ESTOQUE "
      "AND E.CD_PRODUTO = P.CD_PRODUTO "
      "AND M.CD_OPERADOR = O.CD_OPERADOR "
      "AND M.CD_GRUPO = G.CD_GRUPO "
      "AND P.ATIVO = 'S' ";
  // The trailing space keeps the caller's next clause apart from this one.
  if (envia_mobile) sql += "AND P.AO_ENVIA_MOBILE = 'S' ";
  return sql;
}

// NVL fills in defaults: a null price or cost becomes 0, and a null minimum quantity becomes 1.
// GREATEST turns a negative stock into 0, so -3 is sent as 0. Rows come out in product-code order.
std::string ProdutoSelect(const ListCall &call) {
  const std::string_view vCd_Operador = call.vCd_Operador;
  std::string sql =
      "SELECT P.CD_PRODUTO, "
      "P.CD_PRODUTO_ORIGINAL, "
      "P.CODIGO_BARRA, "
      "P.NO_PRODUTO, "
      "NVL(P.VL_VENDA,0) VL_VENDA, "
      "M.CD_GRUPO, "
      "G.DS_GRUPO, "
      "NVL(P.QTD_MINIMA,1) QTD_MINIMA, "
      "P.AO_MULTIPLO_VENDA_MINIMA, "
      "GREATEST(E.QTD_ESTOQUE,0) QTD_ESTOQUE, "
      "NVL(P.VL_CUSTO,0) VL_CUSTO, "
      "E.CD_ESTOQUE, "
      "P.DINAMICO1, P.DINAMICO2, P.DINAMICO3, P.DINAMICO4, "
      "P.DINAMICO5, P.DINAMICO6, P.DINAMICO7, P.DINAMICO8, "
      "P.CD_PLANO_CONTAS_PRODUTO, "
      "P.OBRIGA_OBSERVACAO_VENDA_MOBILE, "
      "P.CD_PRODUTO_ADICIONAL ";
  sql += CatalogoOperador(vCd_Operador, true);
  sql += " ORDER BY P.CD_PRODUTO ";
  return sql;
}

// Without the envia_mobile filter, GROUP BY folds the one-row-per-product catalogue into one row
// per group. A group therefore appears only when at least one active product of it is stocked in
// the operator's warehouse.
std::string GrupoProdutoSelect(const ListCall &call) {
  const std::string_view vCd_Operador = call.vCd_Operador;
  std::string sql = "SELECT M.CD_GRUPO, G.DS_GRUPO ";
  sql += CatalogoOperador(vCd_Operador, false);
  sql += " GROUP BY M.CD_GRUPO, G.DS_GRUPO ";
  sql += " ORDER BY G.DS_GRUPO";
  return sql;
}

// This uses the same catalogue as ProdutoSelect but without the envia_mobile filter, and it orders
// by product name rather than by code.
std::string EstoqueSelect(const ListCall &call) {
  const std::string_view vCd_Operador = call.vCd_Operador;
  std::string sql = "SELECT P.CD_PRODUTO, GREATEST(E.QTD_ESTOQUE,0) QTD_ESTOQUE ";
  sql += CatalogoOperador(vCd_Operador, false);
  sql += " ORDER BY P.NO_PRODUTO";
  return sql;
}

// The operator is not used. The result lists barcodes of products that have an item line on an
// open, uncancelled stock entry with QTD_ESPELHO = -1.
std::string CodigoBarraSelect(const ListCall &) {
  // Receipts still open whose item awaits its conference.
  constexpr std::string_view kReceipt =
      "FROM ITENS_ENTRADA_ESTOQUE I, "
      "ENTRADA_ESTOQUE E "
      "WHERE I.NR_ENTRADA     = E.NR_ENTRADA "
      "AND E.AOENCERRAMENTO = 'N' "
      "AND E.AO_CANCELADO   = 'N' "
      "AND I.QTD_ESPELHO    = -1 "
      "AND I.CD_PRODUTO     = P.CD_PRODUTO ";
  std::string sql =
      "SELECT P.CD_PRODUTO, "
      "P.CODIGO_BARRA, "
      "1 QUANTIDADE "
      "FROM PRODUTO P, ";
  // substr(5) drops the leading "FROM ", five characters, so the fragment continues the FROM list
  // that was already opened after "PRODUTO P, ".
  sql += kReceipt.substr(5);
  // The first branch sends each product barcode with quantity 1. The second sends packaging
  // barcodes with their own QUANTIDADE. EMBALAGEM_PRODUTO is also aliased P so that kReceipt's
  // "I.CD_PRODUTO = P.CD_PRODUTO" fits both branches. UNION drops duplicate rows.
  sql +=
      "AND P.CODIGO_BARRA IS NOT NULL "
      "UNION "
      "SELECT P.CD_PRODUTO, "
      "P.CODIGO_BARRA, "
      "P.QUANTIDADE "
      "FROM EMBALAGEM_PRODUTO P, ";
  sql += kReceipt.substr(5);
  return sql;
}

// GROUP BY gives one row for each product that has at least one tier, however many tiers it has.
// Only active products in the operator's mobile groups count.
std::string EscalonadoSelect(const ListCall &call) {
  const std::string_view vCd_Operador = call.vCd_Operador;
  std::string sql =
      "SELECT PE.CD_PRODUTO "
      "FROM PRODUTO_ESCALONADO PE, "
      "PRODUTO P, "
      "GRUPO_MOBILE G "
      "WHERE P.CD_PRODUTO = PE.CD_PRODUTO "
      "AND P.CD_GRUPO = G.CD_GRUPO "
      "AND P.ATIVO = 'S' "
      "AND G.CD_OPERADOR = ";
  sql += q(vCd_Operador);
  sql +=
      " GROUP BY PE.CD_PRODUTO "
      "ORDER BY PE.CD_PRODUTO";
  return sql;
}

// LEAD makes each tier's maximum equal to the next tier's quantity minus one, and the last tier
// gets '999999'. Tiers at 1, 10 and 50 become 1–9, 10–49 and 50–999999.
std::string EscalonadoItensStatement(std::string_view cd_produto) {
  // The tier's company, or operator 1's default company when the tier names
  // none.
  constexpr std::string_view kId =
      "NVL(PE.ID, (SELECT ID "
      "FROM OPERADOR_EMPRESA "
      "WHERE CD_OPERADOR = 1 "
      "AND PADRAO = 'S'))";
  std::string sql =
      "SELECT PE.NREG CD_ESCALONADO, "
      "PE.CD_PRODUTO, "
      "PE.QUANTIDADE QTD_MINIMA, "
      "NVL(LEAD(PE.QUANTIDADE - 1) OVER(ORDER BY PE.QUANTIDADE), '999999') "
      "QTD_MAXIMA, "
      "NVL(CASE WHEN PE.TIPO_DESCONTO = 'M' "
      "THEN PCK_VENDA.F_CALCULA_VENDA_PRODUTO(PE.CD_PRODUTO, "
      "P.PC_MARGEM - (P.PC_MARGEM * PE.VL_PERCENTUAL / 100), NULL, ";
  // For 'M' tiers the margin is cut by the percentage: a margin of 40 with VL_PERCENTUAL 25 gives
  // 40 - 10 = 30. Other tiers keep the full margin and pass the percentage as
  // V_VL_DESC_SOBRE_VL_VENDA. A null result becomes 0.
  sql += kId;
  sql +=
      ") ELSE PCK_VENDA.F_CALCULA_VENDA_PRODUTO(PE.CD_PRODUTO, P.PC_MARGEM, "
      "NULL, ";
  sql += kId;
  sql +=
      ", V_VL_DESC_SOBRE_VL_VENDA => VL_PERCENTUAL) END, 0) "
      "VL_VENDA_ESCALONADO "
      "FROM PRODUTO_ESCALONADO PE, PRODUTO P "
      "WHERE P.CD_PRODUTO = PE.CD_PRODUTO "
      "AND P.ATIVO = 'S' "
      "AND P.CD_PRODUTO = ";
  sql += q(cd_produto);
  sql += "  ORDER BY PE.QUANTIDADE ";
  return sql;
}

namespace {

enum class ItemKind { kProduto, kServico, kPlanoContas, kGrupo };

// Describes one kind of contract item. literal is both the TIPO_ITEM filter and the output value.
// join links I.CD_ITEM to the table. active is an optional extra condition.
struct ItemBranch {
  std::string_view literal;
  std::string_view table;
  std::string_view join;
  std::string_view active;  // empty: none
};

// The (+) marks make the product, service and account lookups outer joins. Together with
// NVL(P.ATIVO,'S'), this keeps items with no matching row. The group branch is an inner join, so
// it drops items that name a missing group.
constexpr ItemBranch kItemBranches[] = {
    {"'P'", "PRODUTO P", "TO_CHAR(I.CD_ITEM) = P.CD_PRODUTO(+)", "NVL(P.ATIVO, 'S') = 'S'"},
    {"'S'", "SERVICO P", "TO_CHAR(I.CD_ITEM) = TO_CHAR(P.CD_SERVICO(+))",
     "NVL(P.ATIVO, 'S') = 'S'"},
    {"'L'", "PLANO_CONTAS_PRODUTO P", "I.CD_ITEM = P.CD_PLANO_CONTAS_PRODUTO(+)", ""},
    {"'G'", "GRUPO G", "I.CD_ITEM = G.CD_GRUPO", ""},
};

struct ContractBranch {
  std::string_view literal;
  std::string_view tables;
  std::string_view customer;
  std::string_view extra;  // empty: none
};

// A customer contract ('C') carries its own CD_CLIENTE. A standard contract ('P') reaches
// customers through CLIENTE.NREG_CONTRATO_PADRAO, so it gives one row for each customer assigned
// to it.
constexpr ContractBranch kContractBranches[] = {
    {"'C'", "ITENS_CONTRATO_CLIENTE I, CONTRATO_CLIENTE C", "C.CD_CLIENTE", ""},
    {"'P'", "ITENS_CONTRATO_PADRAO I, CONTRATO_PADRAO C, CLIENTE CL", "CL.CD_CLIENTE",
     "C.NREG = CL.NREG_CONTRATO_PADRAO"},
};

// Every branch has the same columns in the same order so the branches can be UNIONed. A contract
// counts when it started on or before today and its end date is null or today or later. The
// trailing space lets "UNION " follow.
std::string ContratoBranch(const ItemBranch &item, const ContractBranch &contract,
                           std::string_view vCd_Operador) {
  std::string sql = "SELECT ";
  sql += item.literal;
  sql += " TIPO_ITEM, C.NREG, I.CD_ITEM, I.FORMA_VL, NVL(I.VALOR, 0) VALOR, ";
  sql += "C.AO_PERMITE_ALTERACAO_PED, ";
  sql += contract.customer;
  sql += ", ";
  sql += contract.literal;
  sql += " TIPO_CONTRATO FROM ";
  sql += contract.tables;
  sql += ", ";
  sql += item.table;
  sql += " WHERE I.TIPO_ITEM = ";
  sql += item.literal;
  sql += " AND I.CD_CONTRATO = C.NREG AND ";
  sql += item.join;
  // Empty optional conditions add nothing, so no dangling AND is written.
  if (!item.active.empty()) {
    sql += " AND ";
    sql += item.active;
  }
  if (!contract.extra.empty()) {
    sql += " AND ";
    sql += contract.extra;
  }
  sql +=
      " AND C.DATA_INI <= TRUNC(SYSDATE)"
      " AND NVL(C.DATA_FIM, TRUNC(SYSDATE)) >= TRUNC(SYSDATE)"
      " AND ";
  sql += contract.customer;
  sql += " IN (";
  sql += OperatorCustomerCodes(vCd_Operador);
  sql += ") ";
  return sql;
}

}  // namespace

// There are 4 item kinds × 2 contract kinds = 8 branches. The first flag keeps UNION from being
// written before the first branch. ORDER BY 2 sorts by the second column, C.NREG.
std::string ContratoProdutoSelect(const ListCall &call) {
  std::string sql;
  bool first = true;
  for (const ItemBranch &item : kItemBranches) {
    for (const ContractBranch &contract : kContractBranches) {
      if (!first) sql += "UNION ";
      first = false;
      sql += ContratoBranch(item, contract, call.vCd_Operador);
    }
  }
  sql += "  ORDER BY 2 ";
  return sql;
}

// Reads the three operator columns that fill TabelaPrecoOperador's supervisao, nivel_aprovacao and
// cd_categoria.
std::string OperadorTabelaPrecoStatement(std::string_view vCd_Operador) {
  return "SELECT SUPERVISAO, NIVEL_APROVACAO, CD_CATEGORIA FROM OPERADOR WHERE "
         "CD_OPERADOR = " +
         q(vCd_Operador);
}

std::string TabelaPrecoSelect(const ListCall &, const TabelaPrecoOperador &operador) {
  std::string sql =
      "SELECT S.CD_TABELA_ITEM COD_TABELA, "
      "S.AO_VL_CUSTO, "
      "S.LUCRO_PRODUTO, "
      "S.NREG_ITENS, "
      "S.CD_TABELA_VENDAS, "
      "S.CD_GRUPO, "
      "S.CD_CATEGORIA, "
      "S.SUPERVISAO, "
      "S.NIVEL_APROVACAO, "
      "S.COR "
      "FROM V_TABELA_PRECOS S ";
  // The table must be in force on hoje. A null end date counts as SYSDATE + 360, and only tables
  // whose AO_NFISCAL starts with 'S' are kept.
  sql += " WHERE TO_DATE(";
  sql += q(operador.hoje);
  sql +=
      ",'DD/MM/RRRR') BETWEEN VIGENCIA_INI AND NVL(VIGENCIA_FIM, SYSDATE + "
      "360) ";
  sql += "   AND S.AO_NFISCAL LIKE 'S%' ";
  // Only an exact "N" limits the operator to tables that need no supervision, with a null
  // SUPERVISAO read as 'N'. Any other value, including "", filters by approval level instead:
  // level "2" admits tables at level 0, 1 or 2, and a null level counts as 0.
  if (operador.supervisao == "N") {
    sql += " AND NVL(S.SUPERVISAO,'N') = 'N'";
  } else {
    sql += " AND NVL(S.NIVEL_APROVACAO, 0) <= ";
    sql += operador.nivel_aprovacao;
  }
  sql += " AND S.CD_CATEGORIA = ";
  sql += q(operador.cd_categoria);
  // The whole list is empty unless the parameter AO_UTILIZA_TABELA_PRECO is 'S'.
  sql += " AND NVL(F_VERIFICA_PARAMETRO('AO_UTILIZA_TABELA_PRECO'),'N') = 'S' ";
  sql += " ORDER BY S.CD_TABELA_ITEM ";
  return sql;
}

// Returns a view of a string literal, so it stays valid for the whole run. For each product, the
// scalar subquery picks the picture with the highest NREG among its undeleted mobile pictures with
// TAMANHO_IMG 'N'. IMAGEM is null when there is none.
std::string_view ImagemProdutoColumns() {
  return "SELECT P.CD_PRODUTO, "
         "(SELECT IMG.CD_IMAGEM FOTO "
         "FROM IMAGEM_PRODUTO IMG "
         "WHERE IMG.AO_EXCLUIDA = 'N' "
         "AND IMG.TAMANHO_IMG = 'N' "
         "AND IMG.AO_MOBILE = 'S' "
         "AND IMG.CD_PRODUTO = P.CD_PRODUTO "
         "AND IMG.NREG = (SELECT MAX(II.NREG) "
         "FROM   IMAGEM_PRODUTO II "
         "WHERE  IMG.CD_PRODUTO   = II.CD_PRODUTO "
         "AND    IMG.AO_EXCLUIDA  = II.AO_EXCLUIDA "
         "AND    IMG.TAMANHO_IMG  = II.TAMANHO_IMG "
         "AND    IMG.AO_MOBILE    = II.AO_MOBILE"
         ")"
         ") IMAGEM ";
}

std::string ImagemProdutoSelect(const ListCall &call) {
  // The trailing space of the columns separates them from CatalogoOperador's "FROM". The
  // envia_mobile filter matches the product list. No ORDER BY is added.
  std::string sql(ImagemProdutoColumns());
  sql += CatalogoOperador(call.vCd_Operador, true);
  return sql;
}

}  // namespace server::lists
