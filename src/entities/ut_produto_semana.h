// Unit utProduto_Semana: TProduto_Semana, a product offered on a day of the week; and the list
// wrapper TListaProduto_Semana.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TProduto_Semana {
  std::string FCd_Produto;
  std::string FDia_Semana;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaProduto_Semana {
  std::vector<TProduto_Semana> FListaProduto_Semana;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string Produto_SemanaToJSON(const TListaProduto_Semana* list);

}  // namespace entities
