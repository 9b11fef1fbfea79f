// Unit utHistorico_Itens: THistorico_Itens, a past document of a customer with its products;
// THistorico_Itens_Produto, a product of a past document; and the list wrapper
// TListaHistorico_Itens.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct THistorico_Itens_Produto {
  std::string FCd_Produto;
  std::string FCd_Produto_Original;
  std::string FNo_Produto;
  std::string FQuantidade;
  std::string FQtd_Entregar;
  std::string FQtd_Devolucao;
  std::string FVl_Unitario;

  static const ClassInfo& Class();
};

struct THistorico_Itens {
  std::string FCodigo;
  std::string FTipo;
  std::string FCd_Cliente;
  std::vector<THistorico_Itens_Produto> FHistorico_Itens_Produto;

  static const ClassInfo& Class();
};

struct TListaHistorico_Itens {
  std::vector<THistorico_Itens> FListaHistorico_Itens;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string Historico_ItensToJSON(const TListaHistorico_Itens* list);

}  // namespace entities
