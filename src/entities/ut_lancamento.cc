/*
 * Builds the field descriptors for the four posting types and reads a device's posting list
 * through them. Each Class() describes its type by unit name, type name and a list of entries in
 * the struct's declaration order, with Text for string members and Array for vector members. The
 * types nest three deep: the list holds TLancamento entries, each entry holds TItensLancamento
 * items, and each item holds TItensLancamentoComplemento add-ons, each with its own descriptor
 * below. Only the reading direction is defined here.
 */
#include "entities/ut_lancamento.h"

namespace entities {

const ClassInfo& TItensLancamentoComplemento::Class() {
  using R = TItensLancamentoComplemento;
  // A function-local static is built once, on the first call, and C++11 makes that first build
  // thread-safe; every later call returns a reference to the same object.
  static const ClassInfo info =
      MakeClass<R>("utLancamento", "TItensLancamentoComplemento",
                   {
                       Text<&R::FCd_Produto_Complemento>("FCd_Produto_Complemento"),
                   });
  return info;
}

const ClassInfo& TItensLancamento::Class() {
  using R = TItensLancamento;
  // Seven text entries, then the add-on Array last, the same order as the struct; a member added
  // to the struct without an entry here is left out of the descriptor.
  static const ClassInfo info =
      MakeClass<R>("utLancamento", "TItensLancamento",
                   {
                       Text<&R::FCd_Produto>("FCd_Produto"),
                       Text<&R::FQtd_Produto>("FQtd_Produto"),
                       Text<&R::FCd_Local_Rest>("FCd_Local_Rest"),
                       Text<&R::FCd_Operador>("FCd_Operador"),
                       Text<&R::FObservacao>("FObservacao"),
                       Text<&R::FAo_Cortesia>("FAo_Cortesia"),
                       Text<&R::FCd_Operador_Cortesia>("FCd_Operador_Cortesia"),
                       Array<&R::FItensLancamentoComplemento>("FItensLancamentoComplemento"),
                   });
  return info;
}

const ClassInfo& TLancamento::Class() {
  using R = TLancamento;
  static const ClassInfo info = MakeClass<R>("utLancamento", "TLancamento",
                                             {
                                                 Text<&R::FCd_Cliente>("FCd_Cliente"),
                                                 Text<&R::FCd_Comanda>("FCd_Comanda"),
                                                 Text<&R::FCd_Local_Rest>("FCd_Local_Rest"),
                                                 Array<&R::FItensLancamento>("FItensLancamento"),
                                             });
  return info;
}

const ClassInfo& TListaLancamento::Class() {
  using R = TListaLancamento;
  static const ClassInfo info = MakeClass<R>("utLancamento", "TListaLancamento",
                                             {
                                                 Array<&R::FListaLancamento>("FListaLancamento"),
                                             });
  return info;
}

ReadResult<TListaLancamento> JSONToLancamento(const boost::json::value& value) {
  // The value is passed on unchanged, so ReadEnvelope alone decides whether it is refused, null or
  // a list.
  return ReadEnvelope<TListaLancamento>(value);
}

}  // namespace entities
