/*
 * Describes the order tree a device uploads and reads it from parsed JSON: TListaPedido holds
 * TPedido records, and each of those holds product lines (TItensPedido) and service lines
 * (TItensPedidoServico). Every Class() builds its ClassInfo once in a function-local static.
 * JSONToPedido hands the value to ReadEnvelope, which fills the structs. No writer header is
 * included, so only the read direction exists here.
 */
#include "entities/ut_pedido.h"

namespace entities {

const ClassInfo& TItensPedido::Class() {
  using R = TItensPedido;
  // Nine Text bindings match the struct's nine members. Quantities and prices such as FQtd_Produto
  // and FVl_Unitario are bound as text, so no number parsing happens at this layer.
  static const ClassInfo info =
      MakeClass<R>("utPedido", "TItensPedido",
                   {
                       Text<&R::FCd_Venda>("FCd_Venda"),
                       Text<&R::FCd_Produto>("FCd_Produto"),
                       Text<&R::FQtd_Produto>("FQtd_Produto"),
                       Text<&R::FVl_Unitario>("FVl_Unitario"),
                       Text<&R::FNreg_Escalonado>("FNreg_Escalonado"),
                       Text<&R::FCd_Contrato>("FCd_Contrato"),
                       Text<&R::FObservacao>("FObservacao"),
                       Text<&R::FVl_Unitario_Escalonado>("FVl_Unitario_Escalonado"),
                       Text<&R::FTp_Contrato>("FTp_Contrato"),
                   });
  return info;
}

const ClassInfo& TItensPedidoServico::Class() {
  using R = TItensPedidoServico;
  // Shares FCd_Venda, FVl_Unitario, FCd_Contrato, FObservacao and FTp_Contrato with TItensPedido,
  // but it has FCd_Servico and FQtd_Servico in place of the product fields and has no
  // FNreg_Escalonado or FVl_Unitario_Escalonado. That is why the two line kinds need separate
  // descriptors.
  static const ClassInfo info = MakeClass<R>("utPedido", "TItensPedidoServico",
                                             {
                                                 Text<&R::FCd_Venda>("FCd_Venda"),
                                                 Text<&R::FCd_Servico>("FCd_Servico"),
                                                 Text<&R::FQtd_Servico>("FQtd_Servico"),
                                                 Text<&R::FVl_Unitario>("FVl_Unitario"),
                                                 Text<&R::FCd_Contrato>("FCd_Contrato"),
                                                 Text<&R::FObservacao>("FObservacao"),
                                                 Text<&R::FTp_Contrato>("FTp_Contrato"),
                                             });
  return info;
}

const ClassInfo& TPedido::Class() {
  using R = TPedido;
  // Nineteen entries: seventeen Text fields, then two Array fields for the product and service
  // lines, all in the struct's declaration order.
  static const ClassInfo info =
      MakeClass<R>("utPedido", "TPedido",
                   {
                       Text<&R::FCd_Venda>("FCd_Venda"),
                       Text<&R::FCd_Cliente>("FCd_Cliente"),
                       Text<&R::FData>("FData"),
                       Text<&R::FCd_Operador>("FCd_Operador"),
                       Text<&R::FCd_Forma_Pagto>("FCd_Forma_Pagto"),
                       Text<&R::FCd_Tipo_Pagto>("FCd_Tipo_Pagto"),
                       Text<&R::FVl_Total>("FVl_Total"),
                       Text<&R::FDinamico_Cliente>("FDinamico_Cliente"),
                       Text<&R::FDinamico1>("FDinamico1"),
                       Text<&R::FDinamico2>("FDinamico2"),
                       Text<&R::FObservacao>("FObservacao"),
                       Text<&R::FCd_Estoque>("FCd_Estoque"),
                       Text<&R::FTipo_Pedido>("FTipo_Pedido"),
                       Text<&R::FCodigo_Gestao>("FCodigo_Gestao"),
                       Text<&R::FStatus>("FStatus"),
                       Text<&R::FEncerrarPedido>("FEncerrarPedido"),
                       Text<&R::FNr_Documento_Financeiro>("FNr_Documento_Financeiro"),
                       Array<&R::FItensPedido>("FItensPedido"),
                       Array<&R::FItensPedidoServico>("FItensPedidoServico"),
                   });
  return info;
}

const ClassInfo& TListaPedido::Class() {
  using R = TListaPedido;
  static const ClassInfo info = MakeClass<R>("utPedido", "TListaPedido",
                                             {
                                                 Array<&R::FListaPedido>("FListaPedido"),
                                             });
  return info;
}

ReadResult<TListaPedido> JSONToPedido(const boost::json::value& value) {
  // A thin forwarder. All shape checking, the null case and any refusal reason come from
  // ReadEnvelope instantiated for TListaPedido.
  return ReadEnvelope<TListaPedido>(value);
}

}  // namespace entities
