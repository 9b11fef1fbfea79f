// Unit utOperadorTecnica: TOperadorTecnica, a technician; and the list wrapper
// TListaOperadorTecnica.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TOperadorTecnica {
  std::string FCd_Operador;
  std::string FNo_Operador;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaOperadorTecnica {
  std::vector<TOperadorTecnica> FListaOperadorTecnica;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string OperadorTecnicaToJSON(const TListaOperadorTecnica* list);

}  // namespace entities
