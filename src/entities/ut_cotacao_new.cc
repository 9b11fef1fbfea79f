/*
 * Describes the quote record and its list wrapper, and serialises a list of quotes for devices.
 * The unit and class names passed to MakeClass keep the _new suffix exactly as the types have it.
 */
#include "entities/ut_cotacao_new.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TCotacao_new::Class() {
  using R = TCotacao_new;
  // Seven text entries run in member order from FCd_Cotacao to FQtd_Registro. The descriptor is
  // built on the first call and reused afterwards.
  static const ClassInfo info = MakeClass<R>("utCotacao_new", "TCotacao_new",
                                             {
                                                 Text<&R::FCd_Cotacao>("FCd_Cotacao"),
                                                 Text<&R::FData>("FData"),
                                                 Text<&R::FCd_Cliente>("FCd_Cliente"),
                                                 Text<&R::FRazao_Social>("FRazao_Social"),
                                                 Text<&R::FNome_Fantasia>("FNome_Fantasia"),
                                                 Text<&R::FObservacao>("FObservacao"),
                                                 Text<&R::FQtd_Registro>("FQtd_Registro"),
                                             });
  return info;
}

const ClassInfo& TListaCotacao_new::Class() {
  using R = TListaCotacao_new;
  static const ClassInfo info = MakeClass<R>("utCotacao_new", "TListaCotacao_new",
                                             {
                                                 Array<&R::FListaCotacao_new>("FListaCotacao_new"),
                                             });
  return info;
}

// Forwards the pointer, and EnvelopeText resolves a null list.
std::string Cotacao_newToJSON(const TListaCotacao_new* list) { return EnvelopeText(list); }

}  // namespace entities
