// Statement builders of the sales catalogue lists (products, groups, stock,
// barcodes, quantity tiers, contract prices, price tables, product pictures).
// Each returns the body that follows the mode head (see list_query.h), or a
// whole statement where the list departs from the usual shape. Device values
// enter only through q() (quoted) or as validated bare numbers.
#pragma once

#include <string>
#include <string_view>

#include "db/value.h"
#include "server/lists/list_query.h"

namespace server::lists {

// The operator's catalogue: FROM and WHERE of the product, group, stock and
// picture lists. `envia_mobile` adds "P.AO_ENVIA_MOBILE = 'S'" (product and
// picture lists).
std::string CatalogoOperador(const std::string &vCd_Operador, bool envia_mobile);

std::string ProdutoBody(const std::string &vCd_Operador);
std::string GrupoProdutoBody(const std::string &vCd_Operador);
std::string EstoqueBody(const std::string &vCd_Operador);
std::string CodigoBarraBody();
std::string EscalonadoBody(const std::string &vCd_Operador);
// The tier statement of one product, with its own ORDER BY.
std::string EscalonadoItensStatement(const std::string &cd_produto);
std::string ContratoProdutoBody(const std::string &vCd_Operador);

// The operator's record as the price-table list reads it.
std::string OperadorTabelaPrecoStatement(const std::string &vCd_Operador);

// What the price-table statement takes from the operator's record and the
// clock.
struct TabelaPrecoOperador {
  std::string supervisao;       // SUPERVISAO as rendered ("" when null)
  std::string nivel_aprovacao;  // NIVEL_APROVACAO as a bare number, validated by
                                // the caller
  std::string cd_categoria;     // CD_CATEGORIA as rendered
  std::string hoje;             // today as DD/MM/YYYY
};
std::string TabelaPrecoBody(const TabelaPrecoOperador &operador);
// The operator's approval level as a bare number with a decimal point ("2",
// "2.5"); throws db::Error when it is null or not a number, so the statement
// never ends in a dangling "<=".
std::string NivelAprovacaoBare(const db::Value &nivel, const std::string &vCd_Operador);

// The whole picture-list statement: its own head (" SELECT LINHA, CD_PRODUTO,
// IMAGEM " outside the count) and tail.
std::string ImagemProdutoStatement(const Paging &paging, const std::string &vCd_Operador);

}  // namespace server::lists
