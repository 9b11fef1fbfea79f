// Statement builders of the sales catalogue lists (products, groups, stock,
// barcodes, quantity tiers, contract prices, price tables, product pictures).
// Each paged list's builder returns its inner select (see list_query.h). Device values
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
std::string CatalogoOperador(std::string_view vCd_Operador, bool envia_mobile);

// The inner selects of the paged lists (the list machine wraps them).
std::string ProdutoSelect(const ListCall &call);
std::string GrupoProdutoSelect(const ListCall &call);
std::string EstoqueSelect(const ListCall &call);
std::string CodigoBarraSelect(const ListCall &call);
std::string EscalonadoSelect(const ListCall &call);
std::string ContratoProdutoSelect(const ListCall &call);
// The pictures: LINHA, CD_PRODUTO and IMAGEM, the newest mobile picture's path.
std::string ImagemProdutoSelect(const ListCall &call);
// "SELECT P.CD_PRODUTO, " and the path of product P's newest mobile picture as IMAGEM: the
// columns of the picture lists of both catalogues (sales and restaurant).
std::string_view ImagemProdutoColumns();

// The tier statement of one product, with its own ORDER BY.
std::string EscalonadoItensStatement(std::string_view cd_produto);

// The operator's record as the price-table list reads it.
std::string OperadorTabelaPrecoStatement(std::string_view vCd_Operador);

// What the price-table statement takes from the operator's record and the
// clock.
struct TabelaPrecoOperador {
  std::string supervisao;       // SUPERVISAO as rendered ("" when null)
  std::string nivel_aprovacao;  // NIVEL_APROVACAO as a bare number, validated by
                                // the caller
  std::string cd_categoria;     // CD_CATEGORIA as rendered
  std::string hoje;             // today as DD/MM/YYYY
};
std::string TabelaPrecoSelect(const ListCall &call, const TabelaPrecoOperador &operador);
// The operator's approval level as a bare number with a decimal point ("2",
// "2.5"); throws db::Error when it is null or not a number, so the statement
// never ends in a dangling "<=".
std::string NivelAprovacaoBare(const db::Value &nivel, std::string_view vCd_Operador);

}  // namespace server::lists
