/*
 * Describes the link of a customer to a tab and its list wrapper, and reads such a list from JSON
 * a device sent. No writer is offered for this unit.
 */
#include "entities/ut_controle_cliente_comanda.h"

namespace entities {

const ClassInfo& TControleClienteComanda::Class() {
  using R = TControleClienteComanda;
  // The five text entries match the struct's five members one to one, and a member missing here
  // would have no descriptor entry.
  static const ClassInfo info = MakeClass<R>("utControleClienteComanda", "TControleClienteComanda",
                                             {
                                                 Text<&R::FCd_Cliente>("FCd_Cliente"),
                                                 Text<&R::FCd_Comanda>("FCd_Comanda"),
                                                 Text<&R::FNo_Cliente>("FNo_Cliente"),
                                                 Text<&R::FDinamico1>("FDinamico1"),
                                                 Text<&R::FDinamico2>("FDinamico2"),
                                             });
  return info;
}

const ClassInfo& TListaControleClienteComanda::Class() {
  using R = TListaControleClienteComanda;
  static const ClassInfo info =
      MakeClass<R>("utControleClienteComanda", "TListaControleClienteComanda",
                   {
                       Array<&R::FListaControleClienteComanda>("FListaControleClienteComanda"),
                   });
  return info;
}

// ReadEnvelope does all the work with TListaControleClienteComanda as the root type, and value is
// taken by const reference.
ReadResult<TListaControleClienteComanda> JSONToControleClienteComanda(
    const boost::json::value& value) {
  return ReadEnvelope<TListaControleClienteComanda>(value);
}

}  // namespace entities
