// Unit utImagem_Produto: TImagem_Produto, an image of a product; and the list wrapper
// TListaImagem_Produto.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TImagem_Produto {
  std::string FCd_Produto;
  std::string FImagem;
  std::string FQtd_Imagem;
  std::string FLinha;

  static const ClassInfo& Class();
};

struct TListaImagem_Produto {
  std::vector<TImagem_Produto> FListaImagem_Produto;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string Imagem_ProdutoToJSON(const TListaImagem_Produto* list);

}  // namespace entities
