/*
 * Describes the key/value record TParametro and its list TListaParametro so that ParametroToJSON
 * can emit them through EnvelopeText.
 */
#include "entities/ut_parametro.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TParametro::Class() {
  using R = TParametro;
  // Two Text bindings, key then value, both kept as strings and listed in the struct's declaration
  // order.
  static const ClassInfo info = MakeClass<R>("utParametro", "TParametro",
                                             {
                                                 Text<&R::FChave>("FChave"),
                                                 Text<&R::FValor>("FValor"),
                                             });
  return info;
}

const ClassInfo& TListaParametro::Class() {
  using R = TListaParametro;
  // The wrapper's only entry is an Array binding; its element type TParametro has the descriptor
  // defined just above.
  static const ClassInfo info = MakeClass<R>("utParametro", "TListaParametro",
                                             {
                                                 Array<&R::FListaParametro>("FListaParametro"),
                                             });
  return info;
}

std::string ParametroToJSON(const TListaParametro* list) { return EnvelopeText(list); }

}  // namespace entities
