// Unit utComanda: TComanda, a restaurant tab; and the list wrapper TListaComanda.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TComanda {
  std::string FCd_Comanda;
  std::string FNr_Comanda;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaComanda {
  std::vector<TComanda> FListaComanda;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string ComandaToJSON(const TListaComanda* list);

}  // namespace entities
