/*
 * Supplies the descriptors of the collectable-product record and of its list wrapper, and turns
 * such a list into envelope text for devices. Each Class() builds its descriptor on the first call
 * and returns that same object afterwards.
 */
#include "entities/ut_coleta_produto.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TColetaProduto::Class() {
  using R = TColetaProduto;
  // A function-local static, so it is built once, with thread-safe initialisation, and the
  // returned reference stays valid until the program ends.
  static const ClassInfo info = MakeClass<R>("utColetaProduto", "TColetaProduto",
                                             {
                                                 Text<&R::FCd_Produto>("FCd_Produto"),
                                                 Text<&R::FNo_Produto>("FNo_Produto"),
                                                 Text<&R::FQtd_Registro>("FQtd_Registro"),
                                             });
  return info;
}

const ClassInfo& TListaColetaProduto::Class() {
  using R = TListaColetaProduto;
  static const ClassInfo info =
      MakeClass<R>("utColetaProduto", "TListaColetaProduto",
                   {
                       Array<&R::FListaColetaProduto>("FListaColetaProduto"),
                   });
  return info;
}

// The pointer goes to EnvelopeText unchecked, so a null list is handled there.
std::string ColetaProdutoToJSON(const TListaColetaProduto* list) { return EnvelopeText(list); }

}  // namespace entities
