/*
 * Describes the module type and its list wrapper, and turns a module list into an envelope string.
 * Only writing is defined here.
 */
#include "entities/ut_modulo.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TModulo::Class() {
  using R = TModulo;
  // Five text entries in struct order and no arrays, so each module entry is flat; a member added
  // to TModulo needs an entry here to be described.
  static const ClassInfo info = MakeClass<R>("utModulo", "TModulo",
                                             {
                                                 Text<&R::FCd_Modulo>("FCd_Modulo"),
                                                 Text<&R::FDescricao>("FDescricao"),
                                                 Text<&R::FAcesso>("FAcesso"),
                                                 Text<&R::FCd_Operador>("FCd_Operador"),
                                                 Text<&R::FQtd_Registro>("FQtd_Registro"),
                                             });
  return info;
}

const ClassInfo& TListaModulo::Class() {
  using R = TListaModulo;
  static const ClassInfo info = MakeClass<R>("utModulo", "TListaModulo",
                                             {
                                                 Array<&R::FListaModulo>("FListaModulo"),
                                             });
  return info;
}

// EnvelopeText receives the pointer unchanged and handles the case where there is no list.
std::string ModuloToJSON(const TListaModulo* list) { return EnvelopeText(list); }

}  // namespace entities
