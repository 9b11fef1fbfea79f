// Unit utContratoProduto: TContratoProduto, a contract price of a product for a customer; and the
// list wrapper TListaContratoProduto.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TContratoProduto {
  std::string FTipo_Item;
  std::string FNreg;
  std::string FCd_Produto;
  std::string FForma_Vl;
  std::string FValor;
  std::string FAlteraValor;
  std::string FCd_Cliente;
  std::string FQtd_Registro;
  std::string FTp_Contrato;

  static const ClassInfo& Class();
};

struct TListaContratoProduto {
  std::vector<TContratoProduto> FListaContratoProduto;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string ContratoProdutoToJSON(const TListaContratoProduto* list);

}  // namespace entities
