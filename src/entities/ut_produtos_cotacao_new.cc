/*
 * Describes the quote product line TProdutos_Cotacao_new and its list wrapper, and serializes a
 * list through EnvelopeText for the devices. Both descriptors are function-local statics built on
 * first use.
 */
#include "entities/ut_produtos_cotacao_new.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TProdutos_Cotacao_new::Class() {
  using R = TProdutos_Cotacao_new;
  // Eight Text bindings in declaration order. FPeso and FQuantidade are text, and FNreg and
  // FSequencia use the same field names that TSincronizaConfSaidaProduto carries back in a
  // device's exit check.
  static const ClassInfo info = MakeClass<R>("utProdutos_Cotacao_new", "TProdutos_Cotacao_new",
                                             {
                                                 Text<&R::FCd_Cotacao>("FCd_Cotacao"),
                                                 Text<&R::FCd_Produto>("FCd_Produto"),
                                                 Text<&R::FNo_Produto>("FNo_Produto"),
                                                 Text<&R::FPeso>("FPeso"),
                                                 Text<&R::FQuantidade>("FQuantidade"),
                                                 Text<&R::FNreg>("FNreg"),
                                                 Text<&R::FSequencia>("FSequencia"),
                                                 Text<&R::FQtd_Registro>("FQtd_Registro"),
                                             });
  return info;
}

const ClassInfo& TListaProdutos_Cotacao_new::Class() {
  using R = TListaProdutos_Cotacao_new;
  static const ClassInfo info =
      MakeClass<R>("utProdutos_Cotacao_new", "TListaProdutos_Cotacao_new",
                   {
                       Array<&R::FListaProdutos_Cotacao_new>("FListaProdutos_Cotacao_new"),
                   });
  return info;
}

std::string Produtos_Cotacao_newToJSON(const TListaProdutos_Cotacao_new* list) {
  // The pointer, null included, passes straight through to EnvelopeText.
  return EnvelopeText(list);
}

}  // namespace entities
