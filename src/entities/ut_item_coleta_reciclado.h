// Unit utItemColetaReciclado: TItemColetaReciclado, a recyclable item of a collection; and the list
// wrapper TListaItemColetaReciclado.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TItemColetaReciclado {
  std::string FCd_Item_Coleta_Reciclado;
  std::string FCd_Coleta;
  std::string FCd_Produto;
  std::string FNo_Produto;
  std::string FPeso;
  std::string FDs_Unidade;
  std::string FStatus_Mobile;
  std::string FAo_Destruicao;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaItemColetaReciclado {
  std::vector<TItemColetaReciclado> FListaItemColetaReciclado;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string ItemColetaRecicladoToJSON(const TListaItemColetaReciclado* list);

}  // namespace entities
