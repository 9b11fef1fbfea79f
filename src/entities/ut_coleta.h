// Unit utColeta: TColeta, a collection to be performed; and the list wrapper TListaColeta.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TColeta {
  std::string FCd_Coleta;
  std::string FCd_Cliente;
  std::string FNo_Cliente;
  std::string FNo_Empresa;
  std::string FStatus;
  std::string FConfere_Peso_Nota;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaColeta {
  std::vector<TColeta> FListaColeta;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string ColetaToJSON(const TListaColeta* list);

}  // namespace entities
