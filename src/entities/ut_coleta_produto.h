// Unit utColetaProduto: TColetaProduto, a product that can be collected; and the list wrapper
// TListaColetaProduto.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TColetaProduto {
  std::string FCd_Produto;
  std::string FNo_Produto;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaColetaProduto {
  std::vector<TColetaProduto> FListaColetaProduto;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string ColetaProdutoToJSON(const TListaColetaProduto* list);

}  // namespace entities
