/*
 * Describes the stock-quantity record and its list wrapper, and serialises a list of them for
 * devices. Each Class() builds its descriptor once and returns it by reference.
 */
#include "entities/ut_estoque.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TEstoque::Class() {
  using R = TEstoque;
  // FQuantidade is a Text entry, so stock amounts travel as strings.
  static const ClassInfo info = MakeClass<R>("utEstoque", "TEstoque",
                                             {
                                                 Text<&R::FCd_Produto>("FCd_Produto"),
                                                 Text<&R::FQuantidade>("FQuantidade"),
                                                 Text<&R::FQtd_Registro>("FQtd_Registro"),
                                             });
  return info;
}

const ClassInfo& TListaEstoque::Class() {
  using R = TListaEstoque;
  static const ClassInfo info = MakeClass<R>("utEstoque", "TListaEstoque",
                                             {
                                                 Array<&R::FListaEstoque>("FListaEstoque"),
                                             });
  return info;
}

// The pointer is passed on unchanged.
std::string EstoqueToJSON(const TListaEstoque* list) { return EnvelopeText(list); }

}  // namespace entities
