// Unit utProdutos_Cotacao_new: TProdutos_Cotacao_new, a product line of such a quote; and the list
// wrapper TListaProdutos_Cotacao_new.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TProdutos_Cotacao_new {
  std::string FCd_Cotacao;
  std::string FCd_Produto;
  std::string FNo_Produto;
  std::string FPeso;
  std::string FQuantidade;
  std::string FNreg;
  std::string FSequencia;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaProdutos_Cotacao_new {
  std::vector<TProdutos_Cotacao_new> FListaProdutos_Cotacao_new;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string Produtos_Cotacao_newToJSON(const TListaProdutos_Cotacao_new* list);

}  // namespace entities
