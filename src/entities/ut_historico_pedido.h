// Unit utHistorico_Pedido: THistorico_Pedido, a past order of a customer; THistorico_Pedido_Itens,
// a line of a past order; and the list wrapper TListaHistorico_Pedido.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct THistorico_Pedido_Itens {
  std::string FCd_Produto;
  std::string FNo_Produto;
  std::string FQuantidade;
  std::string FValor_Unitario;
  std::string FValor_Total;
  std::string FQtd_Devolucao;

  static const ClassInfo& Class();
};

struct THistorico_Pedido {
  std::string FTipo;
  std::string FCodigo;
  std::string FData;
  std::string FCd_Cliente;
  std::string FValor;
  std::string FStatus;
  std::string FHistorico;
  std::string FNota_Fiscal;
  std::string FCd_Logistica;
  std::string FVl_Devolucao;
  std::string FData_NF;
  std::string FNo_Transportadora;
  std::string FVl_Conferido;
  std::string FVl_Produto;
  std::string FQtd_Registro;
  std::vector<THistorico_Pedido_Itens> FHistorico_Pedido_Itens;

  static const ClassInfo& Class();
};

struct TListaHistorico_Pedido {
  std::vector<THistorico_Pedido> FListaHistorico_Pedido;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string Historico_PedidoToJSON(const TListaHistorico_Pedido* list);

}  // namespace entities
