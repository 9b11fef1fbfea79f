// Sales documents for the order upload's tests, on the demo ERP's customer 101, operator 2,
// stock 1 and products 1001-1003.
#pragma once

#include <string>
#include <vector>

#include "entities/envelope_writer.h"
#include "entities/ut_pedido.h"

namespace server::testing {

inline entities::TItensPedido Produto(const std::string& codigo, const std::string& qtd,
                                      const std::string& valor) {
  entities::TItensPedido item;
  item.FCd_Produto = codigo;
  item.FQtd_Produto = qtd;
  item.FVl_Unitario = valor;
  item.FCd_Contrato = "0";
  return item;
}

inline entities::TItensPedidoServico Servico(const std::string& codigo, const std::string& horas,
                                             const std::string& valor) {
  entities::TItensPedidoServico item;
  item.FCd_Servico = codigo;
  item.FQtd_Servico = horas;
  item.FVl_Unitario = valor;
  item.FCd_Contrato = "0";
  return item;
}

// A new document of `tipo` for customer 101 by operator 2, paid in three instalments (form 2).
inline entities::TPedido Novo(const std::string& tipo) {
  entities::TPedido pedido;
  pedido.FTipo_Pedido = tipo;
  pedido.FCd_Cliente = "101";
  pedido.FCd_Operador = "2";
  pedido.FCd_Forma_Pagto = "2";
  pedido.FCd_Tipo_Pagto = "2";
  pedido.FCd_Estoque = "1";
  pedido.FVl_Total = "59.7";
  pedido.FItensPedido = {Produto("1001", "2", "10"), Produto("1002", "1", "19,9")};
  return pedido;
}

inline entities::TPedido Existente(const std::string& tipo, const std::string& numero,
                                   const std::string& status) {
  entities::TPedido pedido = Novo(tipo);
  pedido.FCodigo_Gestao = numero;
  pedido.FStatus = status;
  return pedido;
}

// The envelope a device sends for `pedidos`.
inline std::string EnvelopeOf(const std::vector<entities::TPedido>& pedidos) {
  entities::TListaPedido lista;
  lista.FListaPedido = pedidos;
  std::string text;
  entities::WriteEnvelope(text, lista);
  return text;
}

}  // namespace server::testing
