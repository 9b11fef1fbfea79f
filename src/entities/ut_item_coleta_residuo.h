// Unit utItemColetaResiduo: TItemColetaResiduo, a residue item of a collection; and the list
// wrapper TListaItemColetaResiduo.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TItemColetaResiduo {
  std::string FCd_Item_Coleta_Residuo;
  std::string FCd_Coleta;
  std::string FCd_Residuo;
  std::string FPeso;
  std::string FDescricao;
  std::string FStatus_Mobile;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaItemColetaResiduo {
  std::vector<TItemColetaResiduo> FListaItemColetaResiduo;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string ItemColetaResiduoToJSON(const TListaItemColetaResiduo* list);

}  // namespace entities
