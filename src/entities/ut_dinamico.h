// Unit utDinamico: TDinamico, the labels and rules of the dynamic fields; and the list wrapper
// TListaDinamico.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TDinamico {
  std::string FAo_Obriga;
  std::string FDinamico1;
  std::string FDinamico2;
  std::string FQtd_Paginacao_Produto;

  static const ClassInfo& Class();
};

struct TListaDinamico {
  std::vector<TDinamico> FListaDinamico;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string DinamicoToJSON(const TListaDinamico* list);

}  // namespace entities
