// Unit utPedido: TPedido, an order sent by a device; TItensPedido, a product line of an order;
// TItensPedidoServico, a service line of an order; and the list wrapper TListaPedido.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <boost/json/value.hpp>
#include <string>
#include <vector>

#include "entities/descriptor.h"
#include "entities/envelope_reader.h"

namespace entities {

struct TItensPedido {
  std::string FCd_Venda;
  std::string FCd_Produto;
  std::string FQtd_Produto;
  std::string FVl_Unitario;
  std::string FNreg_Escalonado;
  std::string FCd_Contrato;
  std::string FObservacao;
  std::string FVl_Unitario_Escalonado;
  std::string FTp_Contrato;

  static const ClassInfo& Class();
};

struct TItensPedidoServico {
  std::string FCd_Venda;
  std::string FCd_Servico;
  std::string FQtd_Servico;
  std::string FVl_Unitario;
  std::string FCd_Contrato;
  std::string FObservacao;
  std::string FTp_Contrato;

  static const ClassInfo& Class();
};

struct TPedido {
  std::string FCd_Venda;
  std::string FCd_Cliente;
  std::string FData;
  std::string FCd_Operador;
  std::string FCd_Forma_Pagto;
  std::string FCd_Tipo_Pagto;
  std::string FVl_Total;
  std::string FDinamico_Cliente;
  std::string FDinamico1;
  std::string FDinamico2;
  std::string FObservacao;
  std::string FCd_Estoque;
  std::string FTipo_Pedido;
  std::string FCodigo_Gestao;
  std::string FStatus;
  std::string FEncerrarPedido;
  std::string FNr_Documento_Financeiro;
  std::vector<TItensPedido> FItensPedido;
  std::vector<TItensPedidoServico> FItensPedidoServico;

  static const ClassInfo& Class();
};

struct TListaPedido {
  std::vector<TPedido> FListaPedido;

  static const ClassInfo& Class();
};

// The list a device sent, no list for JSON null, or why the value was refused.
ReadResult<TListaPedido> JSONToPedido(const boost::json::value& value);

}  // namespace entities
