// Unit utEstoque: TEstoque, the stock quantity of a product; and the list wrapper TListaEstoque.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TEstoque {
  std::string FCd_Produto;
  std::string FQuantidade;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaEstoque {
  std::vector<TEstoque> FListaEstoque;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string EstoqueToJSON(const TListaEstoque* list);

}  // namespace entities
