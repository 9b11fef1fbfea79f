/*
 * Describes the serial-number type and its list wrapper, and turns a list into an envelope string.
 * Only the writing direction is defined here.
 */
#include "entities/ut_nr_serie_cotacao_new.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TNrSerie_Cotacao_new::Class() {
  using R = TNrSerie_Cotacao_new;
  // Five text entries in struct order, with FQtd_Registro last and no arrays; the static is built
  // once and then shared.
  static const ClassInfo info = MakeClass<R>("utNrSerie_Cotacao_new", "TNrSerie_Cotacao_new",
                                             {
                                                 Text<&R::FCd_Produto>("FCd_Produto"),
                                                 Text<&R::FNr_Serie>("FNr_Serie"),
                                                 Text<&R::FNr_Serie_For>("FNr_Serie_For"),
                                                 Text<&R::FPeso>("FPeso"),
                                                 Text<&R::FQtd_Registro>("FQtd_Registro"),
                                             });
  return info;
}

const ClassInfo& TListaNrSerie_Cotacao_new::Class() {
  using R = TListaNrSerie_Cotacao_new;
  // The wrapper describes one Array member, the list of TNrSerie_Cotacao_new entries.
  static const ClassInfo info =
      MakeClass<R>("utNrSerie_Cotacao_new", "TListaNrSerie_Cotacao_new",
                   {
                       Array<&R::FListaNrSerie_Cotacao_new>("FListaNrSerie_Cotacao_new"),
                   });
  return info;
}

std::string NrSerie_Cotacao_newToJSON(const TListaNrSerie_Cotacao_new* list) {
  // The pointer is forwarded as it is, so the case of no list is handled inside EnvelopeText.
  return EnvelopeText(list);
}

}  // namespace entities
