// Unit utGrupo_Produto: TGrupo_Produto, a product group; and the list wrapper TListaGrupo_Produto.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TGrupo_Produto {
  std::string FCd_Grupo;
  std::string FNo_Grupo;
  std::string FImagem;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaGrupo_Produto {
  std::vector<TGrupo_Produto> FListaGrupo_Produto;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string Grupo_ProdutoToJSON(const TListaGrupo_Produto* list);

}  // namespace entities
