/*
 * Describes a customer's past orders and their lines for writing to devices.
 * TListaHistorico_Pedido holds orders, and each THistorico_Pedido holds its lines through an Array
 * entry over THistorico_Pedido_Itens. Each Class() builds its descriptor once, on the first call,
 * and Historico_PedidoToJSON hands the outer list to EnvelopeText.
 */
#include "entities/ut_historico_pedido.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& THistorico_Pedido_Itens::Class() {
  using R = THistorico_Pedido_Itens;
  // Six Text entries, so quantities and unit or total values stay strings in whatever format the
  // caller stored.
  static const ClassInfo info = MakeClass<R>("utHistorico_Pedido", "THistorico_Pedido_Itens",
                                             {
                                                 Text<&R::FCd_Produto>("FCd_Produto"),
                                                 Text<&R::FNo_Produto>("FNo_Produto"),
                                                 Text<&R::FQuantidade>("FQuantidade"),
                                                 Text<&R::FValor_Unitario>("FValor_Unitario"),
                                                 Text<&R::FValor_Total>("FValor_Total"),
                                                 Text<&R::FQtd_Devolucao>("FQtd_Devolucao"),
                                             });
  return info;
}

const ClassInfo& THistorico_Pedido::Class() {
  using R = THistorico_Pedido;
  // Fifteen Text entries come before the one Array entry. Key order is fixed by what the devices
  // expect, so place a new field where they look for it rather than appending it out of habit.
  // Every name literal must match its member, because the compiler checks only the pointer.
  static const ClassInfo info =
      MakeClass<R>("utHistorico_Pedido", "THistorico_Pedido",
                   {
                       Text<&R::FTipo>("FTipo"),
                       Text<&R::FCodigo>("FCodigo"),
                       Text<&R::FData>("FData"),
                       Text<&R::FCd_Cliente>("FCd_Cliente"),
                       Text<&R::FValor>("FValor"),
                       Text<&R::FStatus>("FStatus"),
                       Text<&R::FHistorico>("FHistorico"),
                       Text<&R::FNota_Fiscal>("FNota_Fiscal"),
                       Text<&R::FCd_Logistica>("FCd_Logistica"),
                       Text<&R::FVl_Devolucao>("FVl_Devolucao"),
                       Text<&R::FData_NF>("FData_NF"),
                       Text<&R::FNo_Transportadora>("FNo_Transportadora"),
                       Text<&R::FVl_Conferido>("FVl_Conferido"),
                       Text<&R::FVl_Produto>("FVl_Produto"),
                       Text<&R::FQtd_Registro>("FQtd_Registro"),
                       Array<&R::FHistorico_Pedido_Itens>("FHistorico_Pedido_Itens"),
                   });
  return info;
}

// The wrapper has a single Array entry over the orders.
const ClassInfo& TListaHistorico_Pedido::Class() {
  using R = TListaHistorico_Pedido;
  static const ClassInfo info =
      MakeClass<R>("utHistorico_Pedido", "TListaHistorico_Pedido",
                   {
                       Array<&R::FListaHistorico_Pedido>("FListaHistorico_Pedido"),
                   });
  return info;
}

std::string Historico_PedidoToJSON(const TListaHistorico_Pedido* list) {
  // Returns EnvelopeText's string unchanged; a null list is not caught here.
  return EnvelopeText(list);
}

}  // namespace entities
