// Unit utCodigo_Barra: TCodigo_Barra, a barcode of a product; and the list wrapper
// TListaCodigo_Barra.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TCodigo_Barra {
  std::string FCd_Produto;
  std::string FCd_Produto_Original;
  std::string FCodigo_Barra;
  std::string FQuantidade;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaCodigo_Barra {
  std::vector<TCodigo_Barra> FListaCodigo_Barra;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string Codigo_BarraToJSON(const TListaCodigo_Barra* list);

}  // namespace entities
