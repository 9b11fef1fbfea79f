/*
 * Describes the product catalogue record TProduto and its list TListaProduto, and emits a list as
 * envelope text for the devices. The descriptors are built once per process in function-local
 * statics, and ProdutoToJSON passes its pointer, null included, to EnvelopeText.
 */
#include "entities/ut_produto.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TProduto::Class() {
  using R = TProduto;
  // Twenty-five Text bindings, one per member, in the struct's order. Prices, costs and stock
  // quantities are carried as strings, and FDinamico1 to FDinamico8 are listed one by one. A
  // member added to TProduto without a matching entry here is left out of the descriptor.
  static const ClassInfo info =
      MakeClass<R>("utProduto", "TProduto",
                   {
                       Text<&R::FCd_Produto>("FCd_Produto"),
                       Text<&R::FCd_Original>("FCd_Original"),
                       Text<&R::FCd_Barra>("FCd_Barra"),
                       Text<&R::FNo_Produto>("FNo_Produto"),
                       Text<&R::FValor>("FValor"),
                       Text<&R::FMenorValor>("FMenorValor"),
                       Text<&R::FCd_Grupo>("FCd_Grupo"),
                       Text<&R::FImagem>("FImagem"),
                       Text<&R::FQtd_Minima>("FQtd_Minima"),
                       Text<&R::FAo_Multiplo_Venda_Minima>("FAo_Multiplo_Venda_Minima"),
                       Text<&R::FQtd_Estoque>("FQtd_Estoque"),
                       Text<&R::FVl_Custo>("FVl_Custo"),
                       Text<&R::FQtd_Registro>("FQtd_Registro"),
                       Text<&R::FCd_Estoque>("FCd_Estoque"),
                       Text<&R::FDinamico1>("FDinamico1"),
                       Text<&R::FDinamico2>("FDinamico2"),
                       Text<&R::FDinamico3>("FDinamico3"),
                       Text<&R::FDinamico4>("FDinamico4"),
                       Text<&R::FDinamico5>("FDinamico5"),
                       Text<&R::FDinamico6>("FDinamico6"),
                       Text<&R::FDinamico7>("FDinamico7"),
                       Text<&R::FDinamico8>("FDinamico8"),
                       Text<&R::FCd_Plano_Contas_Produto>("FCd_Plano_Contas_Produto"),
                       Text<&R::FObriga_Observacao_Venda_Mobile>("FObriga_Observacao_Venda_Mobile"),
                       Text<&R::FCd_Adicional>("FCd_Adicional"),
                   });
  return info;
}

const ClassInfo& TListaProduto::Class() {
  using R = TListaProduto;
  // One Array binding; the element type TProduto has its descriptor defined just above.
  static const ClassInfo info = MakeClass<R>("utProduto", "TListaProduto",
                                             {
                                                 Array<&R::FListaProduto>("FListaProduto"),
                                             });
  return info;
}

std::string ProdutoToJSON(const TListaProduto* list) { return EnvelopeText(list); }

}  // namespace entities
