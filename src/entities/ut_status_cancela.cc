/*
 * Describes the cancellation reason TStatusCancela and its list wrapper, and emits a list as
 * envelope text through StatusCancelaToJSON.
 */
#include "entities/ut_status_cancela.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TStatusCancela::Class() {
  using R = TStatusCancela;
  // Code, description and record count, all Text, in the struct's declaration order.
  static const ClassInfo info = MakeClass<R>("utStatusCancela", "TStatusCancela",
                                             {
                                                 Text<&R::FCd_Motivo>("FCd_Motivo"),
                                                 Text<&R::FDs_Motivo>("FDs_Motivo"),
                                                 Text<&R::FQtd_Registro>("FQtd_Registro"),
                                             });
  return info;
}

const ClassInfo& TListaStatusCancela::Class() {
  using R = TListaStatusCancela;
  // Built once on the first call; the reference stays valid until program exit.
  static const ClassInfo info =
      MakeClass<R>("utStatusCancela", "TListaStatusCancela",
                   {
                       Array<&R::FListaStatusCancela>("FListaStatusCancela"),
                   });
  return info;
}

// The list pointer, null included, goes straight to EnvelopeText.
std::string StatusCancelaToJSON(const TListaStatusCancela* list) { return EnvelopeText(list); }

}  // namespace entities
