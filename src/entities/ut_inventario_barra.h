// Unit utInventario_barra: TInventario_barra, a barcode of a product under inventory; and the list
// wrapper TListaInventario_barra.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TInventario_barra {
  std::string FCd_Produto;
  std::string FCd_Produto_Original;
  std::string FDescricao;
  std::string FCodigo_Barra;
  std::string FQuantidade;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaInventario_barra {
  std::vector<TInventario_barra> FListaInventario_barra;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string Inventario_barraToJSON(const TListaInventario_barra* list);

}  // namespace entities
