// Unit utModulo: TModulo, a module of the apps and the operator's access to it; and the list
// wrapper TListaModulo.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TModulo {
  std::string FCd_Modulo;
  std::string FDescricao;
  std::string FAcesso;
  std::string FCd_Operador;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaModulo {
  std::vector<TModulo> FListaModulo;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string ModuloToJSON(const TListaModulo* list);

}  // namespace entities
