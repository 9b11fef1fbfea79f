/*
 * Describes the record of a product a customer has under contract and its list wrapper, and
 * serialises a list of them for devices. The element descriptor lists four text fields, and the
 * wrapper's only entry is the array of elements.
 */
#include "entities/ut_coleta_produto_cliente.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TColetaProdutoCliente::Class() {
  using R = TColetaProdutoCliente;
  // Initialised once on the first call and reused by later calls, so callers may keep the returned
  // reference.
  static const ClassInfo info = MakeClass<R>("utColetaProdutoCliente", "TColetaProdutoCliente",
                                             {
                                                 Text<&R::FCd_Produto>("FCd_Produto"),
                                                 Text<&R::FCd_Cliente>("FCd_Cliente"),
                                                 Text<&R::FAo_Contrato>("FAo_Contrato"),
                                                 Text<&R::FQtd_Registro>("FQtd_Registro"),
                                             });
  return info;
}

const ClassInfo& TListaColetaProdutoCliente::Class() {
  using R = TListaColetaProdutoCliente;
  static const ClassInfo info =
      MakeClass<R>("utColetaProdutoCliente", "TListaColetaProdutoCliente",
                   {
                       Array<&R::FListaColetaProdutoCliente>("FListaColetaProdutoCliente"),
                   });
  return info;
}

// Passes the pointer through unchanged and leaves a null list to EnvelopeText.
std::string ColetaProdutoClienteToJSON(const TListaColetaProdutoCliente* list) {
  return EnvelopeText(list);
}

}  // namespace entities
