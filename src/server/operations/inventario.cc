// Counting during a stock inventory: a scanned code is resolved to one product and its quantity
// added to the product's inventory line, or a line's count is replaced. Both mark the product as
// blocked by the inventory ("I-<inventory>") so that the ERP does not move it meanwhile.
//
// Several counters may scan the same product of one inventory at the same time. A scan adds its
// quantity with one UPDATE that reads and writes the line under the line's lock, so no scan is
// lost to a stale read; when the product has no line yet, the scan first takes the inventory's
// header row lock (an UPDATE that changes nothing), so that two first scans cannot both insert a
// line: the second waits, then finds the line the first committed and adds to it. The line, its
// count and the block mark of one scan are one transaction.
#include <string>
#include <string_view>

#include "db/connection.h"
#include "server/server_methods.h"
#include "server/statement_text.h"

namespace server {
namespace {

// The first line of `produto` in the inventory; later lines (left by older versions that raced)
// are not added to again.
std::string LineOf(const std::string& inventario, const std::string& produto) {
  return "(SELECT MIN(L.NREG) FROM ITENS_INVENTARIO_ESTOQUE L WHERE L.NR_INVENTARIO = " +
         q(inventario) + " AND L.CD_PRODUTO = " + q(produto) + ")";
}

// Adds `qtd` to the product's line (creating it with `custo`) and marks the product, in one
// transaction that serialises on the line, or on the inventory while the line does not exist.
void PInsereProdutoLeitor(db::Connection& connection, const std::string& inventario,
                          const std::string& vCdProduto, const std::string& vCdUnidade,
                          const db::Value& vQtd, const db::Value& vVlCusto) {
  const db::Binds quantidade{{"vQTD", vQtd}};
  const std::string soma =
      "UPDATE ITENS_INVENTARIO_ESTOQUE SET QTD_CONTADA = NVL(QTD_CONTADA, 0) + :vQTD, "
      "QTD_CONFERIDA = NVL(QTD_CONFERIDA, 0) + :vQTD, DT_MOBILE = SYSDATE WHERE NREG = " +
      LineOf(inventario, vCdProduto);
  db::Transaction transaction(connection);
  if (connection.Execute(soma, quantidade) == 0) {
    connection.Execute(
        "UPDATE INVENTARIO_ESTOQUE SET NR_INVENTARIO = NR_INVENTARIO WHERE NR_INVENTARIO = " +
        q(inventario));
    if (connection.Execute(soma, quantidade) == 0) {
      connection.Execute(
          "INSERT INTO ITENS_INVENTARIO_ESTOQUE (NR_INVENTARIO, CD_PRODUTO, CD_PRODUTO_DISPLAY, "
          "UNIDADE_ESTOQUE, QTD_CONTADA, VL_CUSTO, AUTORIZADO, QTD_CONFERIDA, DT_MOBILE) VALUES (" +
              q(inventario) + ", " + q(vCdProduto) + ", " + q(vCdProduto) + ", " + q(vCdUnidade) +
              ", :vQTD, :vCUSTO, 'N', :vQTD, SYSDATE)",
          {{"vQTD", vQtd}, {"vCUSTO", vVlCusto}});
    }
  }
  connection.Execute("UPDATE PRODUTO SET BLOQUEADO = " + q("I-" + inventario) +
                     " WHERE CD_PRODUTO = " + q(vCdProduto));
  transaction.Commit();
}

// One of the four searches: what the code is taken for.
struct Busca {
  std::string_view codigo;  // the CODIGO column, empty for the product code
  std::string_view quantidade;
  std::string_view origem;  // FROM up to the product
  std::string_view juncao;  // joins after the product's, with the stock placeholder
  std::string_view filtro;  // the condition on the code; "?" stands for q(code)
};

constexpr Busca kBuscas[] = {
    // Package bar code: the package quantity.
    {"EP.CODIGO_BARRA CODIGO, ", "EP.QUANTIDADE", "FROM PRODUTO P",
     "INNER JOIN EMBALAGEM_PRODUTO EP ON EP.CD_PRODUTO = P.CD_PRODUTO "
     "INNER JOIN PRODUTO_ESTOQUE PE ON PE.CD_PRODUTO = P.CD_PRODUTO AND PE.CD_ESTOQUE = ",
     "EP.CODIGO_BARRA = ?"},
    // Product bar code.
    {"CB.CODIGO_BARRA CODIGO, ", "1", "FROM PRODUTO P",
     "INNER JOIN CODIGO_BARRA CB ON CB.CD_PRODUTO = P.CD_PRODUTO "
     "INNER JOIN PRODUTO_ESTOQUE PE ON PE.CD_PRODUTO = P.CD_PRODUTO AND PE.CD_ESTOQUE = ",
     "CB.CODIGO_BARRA = ?"},
    // Serial number.
    {"N.CD_NUMERO_SERIE CODIGO, ", "1",
     "FROM NUMERO_DE_SERIE N INNER JOIN PRODUTO P ON N.CD_PRODUTO = P.CD_PRODUTO", "",
     "N.CD_NUMERO_SERIE = ?"},
    // Product code, original code, additional code or the product's own bar code.
    {"", "1", "FROM PRODUTO P", "",
     "((P.CD_PRODUTO = ?) OR (P.CD_PRODUTO_ORIGINAL = ?) OR (P.CD_PRODUTO_ADICIONAL = ?) OR "
     "(P.CODIGO_BARRA = ?))"},
};

std::string BuscaStatement(const Busca& busca, std::string_view custo, const std::string& estoque,
                           const std::string& codigo) {
  std::string sql = "SELECT ";
  sql += busca.codigo;
  sql += "P.CD_PRODUTO, P.NO_PRODUTO, P.CD_PRODUTO_ORIGINAL, ";
  sql += custo;
  sql += ", U.DS_UNIDADE, P.UNIDADE_ESTOQUE, ";
  sql += busca.quantidade;
  sql += " QTD, PP.DS_PLANO_CONTAS, SUBSTR(PCK_VENDA.F_PRODUTO_ENDERECO_EMPRESA(P.CD_PRODUTO, ";
  sql += BareInteger(estoque, "Código do estoque");
  sql += "), 1,25) ENDERECO, G.DS_GRUPO, PCK_MOBILE.F_RETORNA_FABRICANTE(P.CD_PRODUTO) ";
  sql += "NOME_FABRICANTE ";
  sql += busca.origem;
  sql +=
      " INNER JOIN UNIDADES U ON P.UNIDADE_ESTOQUE = U.CD_UNIDADE "
      "INNER JOIN PLANO_CONTAS_PRODUTO PP ON P.CD_PLANO_CONTAS_PRODUTO = "
      "PP.CD_PLANO_CONTAS_PRODUTO INNER JOIN GRUPO G ON P.CD_GRUPO = G.CD_GRUPO ";
  if (!busca.juncao.empty()) {
    sql += busca.juncao;
    sql += q(estoque);
    sql += ' ';
  }
  sql += "WHERE P.ATIVO = 'S' AND ";
  for (char c : busca.filtro) {
    if (c == '?') {
      AppendQuoted(sql, codigo);
    } else {
      sql += c;
    }
  }
  return sql;
}

}  // namespace

bool TServerMethods1::RetornaQtdProdutoInventario(const std::string& vCodigoBusca,
                                                  const std::string& vNrInventario) {
  db::Connection& connection = *FDConnection;
  const db::ResultSet inventario = connection.Query(
      "SELECT I.CD_ESTOQUE, E.ID FROM INVENTARIO_ESTOQUE I INNER JOIN ESTOQUE E ON I.CD_ESTOQUE "
      "= E.CD_ESTOQUE WHERE I.NR_INVENTARIO = " +
      q(vNrInventario));
  const std::string estoque = inventario.Empty() ? "" : inventario.Text(0, "CD_ESTOQUE");
  const std::string empresa = inventario.Empty() ? "" : inventario.Text(0, "ID");
  const std::string custo =
      Checa_Parametro("AO_UTILIZA_CUSTO_INDIVIDUAL_EMPRESA") == "S"
          ? "PCK_VENDA.F_CALCULA_CUSTO_PRODUTO(P.CD_PRODUTO,'S',NULL," + q(empresa) + ") VL_CUSTO"
          : "PCK_VENDA.F_CALCULA_CUSTO_PRODUTO(P.CD_PRODUTO,'S',NULL,NULL) VL_CUSTO";
  for (const Busca& busca : kBuscas) {
    const db::ResultSet rows =
        connection.Query(BuscaStatement(busca, custo, estoque, vCodigoBusca));
    if (rows.RowCount() != 1) continue;  // none, or not one product: the next search
    const auto& row = rows.rows[0];
    PInsereProdutoLeitor(connection, vNrInventario, rows.Text(0, "CD_PRODUTO"),
                         rows.Text(0, "UNIDADE_ESTOQUE"), row[rows.ColumnIndex("QTD")],
                         row[rows.ColumnIndex("VL_CUSTO")]);
    return true;
  }
  return false;
}

bool TServerMethods1::AtualizaProdutoInventario(const std::string& vNreg,
                                                const std::string& vNrInventario,
                                                const std::string& vCdProduto,
                                                const std::string& vQuantidade) {
  try {
    db::Connection& connection = *FDConnection;
    // A line of another inventory, or none, would still block the product.
    const db::ResultSet linha = connection.Query(
        "SELECT COUNT(*) QTD FROM ITENS_INVENTARIO_ESTOQUE WHERE NREG = :NREG AND NR_INVENTARIO "
        "= :NR_INVENTARIO",
        {{"NREG", db::Value(vNreg)}, {"NR_INVENTARIO", db::Value(vNrInventario)}});
    if (linha.Text(0, 0) == "0") {
      P_Gera_Log("Erro: Item " + vNreg + " do inventário " + vNrInventario + " não encontrado");
      return false;
    }
    connection.Execute(
        "UPDATE ITENS_INVENTARIO_ESTOQUE SET QTD_CONTADA = :vQTD, QTD_CONFERIDA = :vQTD, "
        "DT_MOBILE = SYSDATE WHERE NREG = " +
            q(vNreg),
        {{"vQTD", db::Value(vQuantidade)}});
    connection.Execute("UPDATE PRODUTO SET BLOQUEADO = " + q("I-" + vNrInventario) +
                       " WHERE CD_PRODUTO = " + q(vCdProduto));
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace server
