// Statement builders of the restaurant lists. The restaurant catalogue of an operator is not the
// sales catalogue: it is every active product marked for the devices that is stocked in the
// warehouse OPERADOR_ESTOQUE marks as the operator's main one.
#pragma once

#include <string>
#include <string_view>

#include "server/lists/list_query.h"

namespace server::lists {

// FROM and WHERE of the operator's restaurant catalogue (P product, E its stock row, O the
// operator's main warehouse), ending in a blank.
std::string CatalogoRestaurante(std::string_view vCd_Operador);

// The inner selects of the paged restaurant lists (the list machine wraps them).
std::string ComandaSelect(const ListCall& call);
std::string MesaSelect(const ListCall& call);
std::string GrupoRestauranteSelect(const ListCall& call);
std::string ProdutoRestauranteSelect(const ListCall& call);
// LINHA, CD_PRODUTO and IMAGEM (the newest mobile picture's path), in product-code order.
std::string ImagemProdutoRestauranteSelect(const ListCall& call);
std::string ProdutoComplementoSelect(const ListCall& call);
std::string ProdutoSemanaSelect(const ListCall& call);

}  // namespace server::lists
