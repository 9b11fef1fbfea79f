/*
 * Describes the counted quantities a device sends back so they can be read from JSON.
 * TInventario_conferido maps four text members, the list wraps them as one array, and
 * JSONToInventario_conferido reads a parsed value through ReadEnvelope typed on the list.
 */
#include "entities/ut_inventario_conferido.h"

namespace entities {

const ClassInfo& TInventario_conferido::Class() {
  using R = TInventario_conferido;
  // Entry order here differs from TInventario's lines: FNreg, then the quantity, the product and
  // finally the inventory number. Keep it as declared.
  static const ClassInfo info = MakeClass<R>("utInventario_conferido", "TInventario_conferido",
                                             {
                                                 Text<&R::FNreg>("FNreg"),
                                                 Text<&R::FQuantidade>("FQuantidade"),
                                                 Text<&R::FCd_Produto>("FCd_Produto"),
                                                 Text<&R::FNr_Inventario>("FNr_Inventario"),
                                             });
  return info;
}

const ClassInfo& TListaInventario_conferido::Class() {
  using R = TListaInventario_conferido;
  static const ClassInfo info =
      MakeClass<R>("utInventario_conferido", "TListaInventario_conferido",
                   {
                       Array<&R::FListaInventario_conferido>("FListaInventario_conferido"),
                   });
  return info;
}

ReadResult<TListaInventario_conferido> JSONToInventario_conferido(const boost::json::value& value) {
  // ReadEnvelope's result is passed back untouched.
  return ReadEnvelope<TListaInventario_conferido>(value);
}

}  // namespace entities
