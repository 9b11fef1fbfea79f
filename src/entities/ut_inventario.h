// Unit utInventario: TInventario, an open inventory count; TItensInventario, a product line of an
// inventory count; and the list wrapper TListaInventario.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TItensInventario {
  std::string FNreg;
  std::string FCd_Produto;
  std::string FCd_Produto_Original;
  std::string FDescricao;
  std::string FQtd_Conferida;
  std::string FDsPlano_Contas;
  std::string FDsEndereco;
  std::string FDsGrupo;
  std::string FDsFabricante;

  static const ClassInfo& Class();
};

struct TInventario {
  std::string FNr_Inventario;
  std::string FDt_Inventario;
  std::string FCd_Estoque;
  std::string FDescricao;
  std::string FQtd_Registro;
  std::vector<TItensInventario> FItensInventario;

  static const ClassInfo& Class();
};

struct TListaInventario {
  std::vector<TInventario> FListaInventario;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string InventarioToJSON(const TListaInventario* list);

}  // namespace entities
