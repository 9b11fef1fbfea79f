// Unit utProdutoComplemento: TProdutoComplemento, an add-on that can be ordered with a product; and
// the list wrapper TListaProdutoComplemento.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TProdutoComplemento {
  std::string FCd_Produto_Complemento;
  std::string FCd_Produto;
  std::string FDescricao;
  std::string FValor;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaProdutoComplemento {
  std::vector<TProdutoComplemento> FListaProdutoComplemento;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string ProdutoComplementoToJSON(const TListaProdutoComplemento* list);

}  // namespace entities
