/*
 * Describes the purchase request, its product lines and the list wrapper, and reads such a list
 * from JSON a device sent. The wrapper holds requests, and each request holds its lines in
 * FItensCompra. Only a reader is offered here, with no envelope writer.
 */
#include "entities/ut_compra.h"

namespace entities {

const ClassInfo& TItensCompra::Class() {
  using R = TItensCompra;
  static const ClassInfo info = MakeClass<R>("utCompra", "TItensCompra",
                                             {
                                                 Text<&R::FCd_Produto>("FCd_Produto"),
                                                 Text<&R::FQtd_Solicitada>("FQtd_Solicitada"),
                                                 Text<&R::FCd_Estoque>("FCd_Estoque"),
                                             });
  return info;
}

const ClassInfo& TCompra::Class() {
  using R = TCompra;
  // Three text fields come before the array of lines. The array entry names the vector member, and
  // its element type TItensCompra is described by the Class() above.
  static const ClassInfo info = MakeClass<R>("utCompra", "TCompra",
                                             {
                                                 Text<&R::FData>("FData"),
                                                 Text<&R::FCd_Operador>("FCd_Operador"),
                                                 Text<&R::FObservacao>("FObservacao"),
                                                 Array<&R::FItensCompra>("FItensCompra"),
                                             });
  return info;
}

const ClassInfo& TListaCompra::Class() {
  using R = TListaCompra;
  static const ClassInfo info = MakeClass<R>("utCompra", "TListaCompra",
                                             {
                                                 Array<&R::FListaCompra>("FListaCompra"),
                                             });
  return info;
}

// All checking, including the JSON null case, happens in ReadEnvelope, with TListaCompra chosen as
// the root type.
ReadResult<TListaCompra> JSONToCompra(const boost::json::value& value) {
  return ReadEnvelope<TListaCompra>(value);
}

}  // namespace entities
