/*
 * Describes the contract price of a product for a customer and its list wrapper, and serialises a
 * list of them for devices. The element has nine text fields and no nested arrays, so the wrapper
 * holds the only array level.
 */
#include "entities/ut_contrato_produto.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TContratoProduto::Class() {
  using R = TContratoProduto;
  // All nine entries are Text, FValor and FQtd_Registro included, and none is declared as a
  // number.
  static const ClassInfo info = MakeClass<R>("utContratoProduto", "TContratoProduto",
                                             {
                                                 Text<&R::FTipo_Item>("FTipo_Item"),
                                                 Text<&R::FNreg>("FNreg"),
                                                 Text<&R::FCd_Produto>("FCd_Produto"),
                                                 Text<&R::FForma_Vl>("FForma_Vl"),
                                                 Text<&R::FValor>("FValor"),
                                                 Text<&R::FAlteraValor>("FAlteraValor"),
                                                 Text<&R::FCd_Cliente>("FCd_Cliente"),
                                                 Text<&R::FQtd_Registro>("FQtd_Registro"),
                                                 Text<&R::FTp_Contrato>("FTp_Contrato"),
                                             });
  return info;
}

const ClassInfo& TListaContratoProduto::Class() {
  using R = TListaContratoProduto;
  static const ClassInfo info =
      MakeClass<R>("utContratoProduto", "TListaContratoProduto",
                   {
                       Array<&R::FListaContratoProduto>("FListaContratoProduto"),
                   });
  return info;
}

// The pointer is forwarded unchanged.
std::string ContratoProdutoToJSON(const TListaContratoProduto* list) { return EnvelopeText(list); }

}  // namespace entities
