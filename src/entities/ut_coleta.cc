/*
 * Builds the descriptors of the utColeta unit for the envelope writer. A TColeta holds only texts,
 * so its envelope is the list (id 1) with one flat array of records numbered from 2.
 */
#include "entities/ut_coleta.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TColeta::Class() {
  using R = TColeta;
  static const ClassInfo info = MakeClass<R>("utColeta", "TColeta",
                                             {
                                                 Text<&R::FCd_Coleta>("FCd_Coleta"),
                                                 Text<&R::FCd_Cliente>("FCd_Cliente"),
                                                 Text<&R::FNo_Cliente>("FNo_Cliente"),
                                                 Text<&R::FNo_Empresa>("FNo_Empresa"),
                                                 Text<&R::FStatus>("FStatus"),
                                                 Text<&R::FConfere_Peso_Nota>("FConfere_Peso_Nota"),
                                                 Text<&R::FQtd_Registro>("FQtd_Registro"),
                                             });
  return info;
}

const ClassInfo& TListaColeta::Class() {
  using R = TListaColeta;
  static const ClassInfo info = MakeClass<R>("utColeta", "TListaColeta",
                                             {
                                                 Array<&R::FListaColeta>("FListaColeta"),
                                             });
  return info;
}

// Returns null when there is no list. A list with an empty FListaColeta is still written as an
// envelope, with that array written as null.
std::string ColetaToJSON(const TListaColeta* list) { return EnvelopeText(list); }

}  // namespace entities
