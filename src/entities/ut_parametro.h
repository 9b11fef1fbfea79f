// Unit utParametro: TParametro, a system parameter (key and value); and the list wrapper
// TListaParametro.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TParametro {
  std::string FChave;
  std::string FValor;

  static const ClassInfo& Class();
};

struct TListaParametro {
  std::vector<TParametro> FListaParametro;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string ParametroToJSON(const TListaParametro* list);

}  // namespace entities
