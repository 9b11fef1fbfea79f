/*
 * Describes the dynamic-field settings record and its list wrapper, and serialises a list of them
 * for devices.
 */
#include "entities/ut_dinamico.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TDinamico::Class() {
  using R = TDinamico;
  // There are four text entries, and FQtd_Paginacao_Produto is a count held as text like the rest.
  static const ClassInfo info =
      MakeClass<R>("utDinamico", "TDinamico",
                   {
                       Text<&R::FAo_Obriga>("FAo_Obriga"),
                       Text<&R::FDinamico1>("FDinamico1"),
                       Text<&R::FDinamico2>("FDinamico2"),
                       Text<&R::FQtd_Paginacao_Produto>("FQtd_Paginacao_Produto"),
                   });
  return info;
}

const ClassInfo& TListaDinamico::Class() {
  using R = TListaDinamico;
  static const ClassInfo info = MakeClass<R>("utDinamico", "TListaDinamico",
                                             {
                                                 Array<&R::FListaDinamico>("FListaDinamico"),
                                             });
  return info;
}

// Forwards the pointer unchanged to EnvelopeText.
std::string DinamicoToJSON(const TListaDinamico* list) { return EnvelopeText(list); }

}  // namespace entities
