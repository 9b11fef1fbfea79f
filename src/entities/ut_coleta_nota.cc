/*
 * Builds the descriptors of the utColetaNota unit for the envelope writer: a list holding one
 * array of records with three texts each.
 */
#include "entities/ut_coleta_nota.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TColetaNota::Class() {
  using R = TColetaNota;
  static const ClassInfo info =
      MakeClass<R>("utColetaNota", "TColetaNota",
                   {
                       Text<&R::FCd_Coleta_Nota_Classificacao>("FCd_Coleta_Nota_Classificacao"),
                       Text<&R::FDescricao>("FDescricao"),
                       Text<&R::FQtd_Registro>("FQtd_Registro"),
                   });
  return info;
}

const ClassInfo& TListaColetaNota::Class() {
  using R = TListaColetaNota;
  static const ClassInfo info = MakeClass<R>("utColetaNota", "TListaColetaNota",
                                             {
                                                 Array<&R::FListaColetaNota>("FListaColetaNota"),
                                             });
  return info;
}

// A null list gives null; otherwise each record is written with its three texts in the order
// listed above.
std::string ColetaNotaToJSON(const TListaColetaNota* list) { return EnvelopeText(list); }

}  // namespace entities
