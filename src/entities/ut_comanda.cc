/*
 * Describes the tab record and its list wrapper, and turns a list of tabs into envelope text for
 * devices. Both descriptors are built on first use and live until the program ends.
 */
#include "entities/ut_comanda.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TComanda::Class() {
  using R = TComanda;
  // Each entry pairs a member pointer with the name written for it, and a member left out here has
  // no descriptor entry.
  static const ClassInfo info = MakeClass<R>("utComanda", "TComanda",
                                             {
                                                 Text<&R::FCd_Comanda>("FCd_Comanda"),
                                                 Text<&R::FNr_Comanda>("FNr_Comanda"),
                                                 Text<&R::FQtd_Registro>("FQtd_Registro"),
                                             });
  return info;
}

const ClassInfo& TListaComanda::Class() {
  using R = TListaComanda;
  static const ClassInfo info = MakeClass<R>("utComanda", "TListaComanda",
                                             {
                                                 Array<&R::FListaComanda>("FListaComanda"),
                                             });
  return info;
}

// A null list is passed on as it is.
std::string ComandaToJSON(const TListaComanda* list) { return EnvelopeText(list); }

}  // namespace entities
