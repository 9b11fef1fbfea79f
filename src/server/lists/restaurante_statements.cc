/*
 * Builds the SQL text of the restaurant lists. Fixed selects return open COMANDA rows, active
 * places, device menu groups, product add-ons and weekday products. The product select and the
 * picture select both take the operator's catalogue from CatalogoRestaurante, which gives the
 * shared FROM/WHERE tail.
 */
#include "server/lists/restaurante_statements.h"

#include "server/lists/produto_statements.h"

namespace server::lists {

// Returns only the FROM and WHERE part: callers put their column list before it and their ORDER BY
// after it. The operator code is the only device value here and enters through q(). The joins keep
// a product only when its stock row is in a warehouse that OPERADOR_ESTOQUE flags AO_PRINCIPAL =
// 'S' for that operator.
std::string CatalogoRestaurante(std::string_view vCd_Operador) {
  std::string sql =
      "FROM PRODUTO P, "
      "PRODUTO_ESTOQUE E, "
      "OPERADOR_ESTOQUE O "
      "WHERE P.CD_PRODUTO      = E.CD_PRODUTO "
      "AND E.CD_ESTOQUE      = O.CD_ESTOQUE "
      "AND O.CD_OPERADOR     = ";
  sql += q(vCd_Operador);
  // Starts with a blank because the quoted operator value ends the text before it, and ends with a
  // blank so a caller's ORDER BY can follow directly.
  sql +=
      " AND P.ATIVO           = 'S' "
      "AND P.AO_ENVIA_MOBILE = 'S' "
      "AND O.AO_PRINCIPAL    = 'S' ";
  return sql;
}

std::string ComandaSelect(const ListCall&) {
  return "SELECT * "
         "FROM COMANDA C "
         "WHERE C.DT_ENCERRAMENTO IS NULL "
         " ORDER BY C.NR_COMANDA";
}

std::string MesaSelect(const ListCall&) {
  return "SELECT * "
         "FROM LOCAL_REST L "
         "WHERE L.ATIVO       = 'S' "
         " ORDER BY L.DESCRICAO";
}

// CAMINHO_IMAGEM is selected so the group list can copy each group's picture.
std::string GrupoRestauranteSelect(const ListCall&) {
  return "SELECT CD_GRUPO, "
         "DS_GRUPO, "
         "CAMINHO_IMAGEM "
         "FROM GRUPO C "
         "WHERE C.AO_MOBILE_RESTAURANTE = 'S' "
         "AND C.AO_ATIVO = 'S' "
         " ORDER BY C.DS_GRUPO";
}

// NVL and GREATEST give the device its defaults: a price of 0 when unset, a minimum quantity of 1,
// and stock never below 0 (a stock of -3 arrives as 0).
std::string ProdutoRestauranteSelect(const ListCall& call) {
  std::string sql =
      "SELECT P.CD_PRODUTO, "
      "P.CD_PRODUTO_ORIGINAL, "
      "P.CODIGO_BARRA, "
      "P.NO_PRODUTO, "
      "NVL(P.VL_VENDA,0) VL_VENDA, "
      "P.CD_GRUPO, "
      "NVL(P.QTD_MINIMA,1) QTD_MINIMA, "
      "P.AO_MULTIPLO_VENDA_MINIMA, "
      "GREATEST(E.QTD_ESTOQUE,0) QTD_ESTOQUE, "
      "E.CD_ESTOQUE ";
  sql += CatalogoRestaurante(call.vCd_Operador);
  sql += " ORDER BY P.CD_PRODUTO";
  return sql;
}

std::string ImagemProdutoRestauranteSelect(const ListCall& call) {
  // The column list is shared with produto_statements.h, so only the catalogue tail differs from
  // the sales picture select.
  std::string sql(ImagemProdutoColumns());
  sql += CatalogoRestaurante(call.vCd_Operador);
  sql += "       ORDER BY P.CD_PRODUTO";
  return sql;
}

std::string ProdutoComplementoSelect(const ListCall&) {
  return "SELECT * "
         "FROM PRODUTO_COMPLEMENTO C "
         " ORDER BY C.CD_PRODUTO, C.DESCRICAO";
}

std::string ProdutoSemanaSelect(const ListCall&) {
  return "SELECT PD.CD_PRODUTO, "
         "PD.DIA_SEMANA, "
         "P.NO_PRODUTO "
         "FROM PRODUTO_DIA_SEMANA PD INNER JOIN PRODUTO P ON PD.CD_PRODUTO = P.CD_PRODUTO "
         " WHERE P.ATIVO = 'S' "
         "AND P.AO_ENVIA_MOBILE = 'S' "
         " ORDER BY PD.CD_PRODUTO";
}

}  // namespace server::lists
