// Unit utProduto: TProduto, a product with price, stock and dynamic fields; and the list wrapper
// TListaProduto.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TProduto {
  std::string FCd_Produto;
  std::string FCd_Original;
  std::string FCd_Barra;
  std::string FNo_Produto;
  std::string FValor;
  std::string FMenorValor;
  std::string FCd_Grupo;
  std::string FImagem;
  std::string FQtd_Minima;
  std::string FAo_Multiplo_Venda_Minima;
  std::string FQtd_Estoque;
  std::string FVl_Custo;
  std::string FQtd_Registro;
  std::string FCd_Estoque;
  std::string FDinamico1;
  std::string FDinamico2;
  std::string FDinamico3;
  std::string FDinamico4;
  std::string FDinamico5;
  std::string FDinamico6;
  std::string FDinamico7;
  std::string FDinamico8;
  std::string FCd_Plano_Contas_Produto;
  std::string FObriga_Observacao_Venda_Mobile;
  std::string FCd_Adicional;

  static const ClassInfo& Class();
};

struct TListaProduto {
  std::vector<TProduto> FListaProduto;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string ProdutoToJSON(const TListaProduto* list);

}  // namespace entities
