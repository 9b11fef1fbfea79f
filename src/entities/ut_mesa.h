// Unit utMesa: TMesa, a restaurant table or place; and the list wrapper TListaMesa.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TMesa {
  std::string FCd_Local_Rest;
  std::string FDescricao;
  std::string FNr_Local_Rest;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaMesa {
  std::vector<TMesa> FListaMesa;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string MesaToJSON(const TListaMesa* list);

}  // namespace entities
