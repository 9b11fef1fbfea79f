/*
 * Describes the product add-on record TProdutoComplemento and its list wrapper, and writes a list
 * out through EnvelopeText.
 */
#include "entities/ut_produto_complemento.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TProdutoComplemento::Class() {
  using R = TProdutoComplemento;
  // Five Text bindings in declaration order; FValor stays a string here, like every other field.
  static const ClassInfo info =
      MakeClass<R>("utProdutoComplemento", "TProdutoComplemento",
                   {
                       Text<&R::FCd_Produto_Complemento>("FCd_Produto_Complemento"),
                       Text<&R::FCd_Produto>("FCd_Produto"),
                       Text<&R::FDescricao>("FDescricao"),
                       Text<&R::FValor>("FValor"),
                       Text<&R::FQtd_Registro>("FQtd_Registro"),
                   });
  return info;
}

const ClassInfo& TListaProdutoComplemento::Class() {
  using R = TListaProdutoComplemento;
  static const ClassInfo info =
      MakeClass<R>("utProdutoComplemento", "TListaProdutoComplemento",
                   {
                       Array<&R::FListaProdutoComplemento>("FListaProdutoComplemento"),
                   });
  return info;
}

std::string ProdutoComplementoToJSON(const TListaProdutoComplemento* list) {
  // Forwards the pointer unchanged, so a null list reaches EnvelopeText as null.
  return EnvelopeText(list);
}

}  // namespace entities
