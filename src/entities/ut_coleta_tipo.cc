/*
 * Provides descriptors for the classification-type record and its list wrapper, and builds the
 * text form of such a list for devices.
 */
#include "entities/ut_coleta_tipo.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TColetaTipo::Class() {
  using R = TColetaTipo;
  // The unit name here is the same one the wrapper descriptor uses below, which ties both classes
  // to one unit.
  static const ClassInfo info =
      MakeClass<R>("utColetaTipo", "TColetaTipo",
                   {
                       Text<&R::FCd_Coleta_Tipo_Classificacao>("FCd_Coleta_Tipo_Classificacao"),
                       Text<&R::FDescricao>("FDescricao"),
                       Text<&R::FQtd_Registro>("FQtd_Registro"),
                   });
  return info;
}

const ClassInfo& TListaColetaTipo::Class() {
  using R = TListaColetaTipo;
  static const ClassInfo info = MakeClass<R>("utColetaTipo", "TListaColetaTipo",
                                             {
                                                 Array<&R::FListaColetaTipo>("FListaColetaTipo"),
                                             });
  return info;
}

// Does no checks of its own, and EnvelopeText gets the pointer as given.
std::string ColetaTipoToJSON(const TListaColetaTipo* list) { return EnvelopeText(list); }

}  // namespace entities
