/*
 * Describes a checked goods receipt sent back by a device, its checked lines, the lots counted on
 * each line and the list wrapper, and reads such a list from JSON. Nesting goes four levels deep:
 * wrapper, receipt, line and lot. Only a reader is offered here.
 */
#include "entities/ut_espelho_preenchido.h"

namespace entities {

const ClassInfo& TItensEspelho_Lote::Class() {
  using R = TItensEspelho_Lote;
  // This is the innermost level, with three text entries and no arrays, so the nesting stops here.
  static const ClassInfo info = MakeClass<R>("utEspelho_Preenchido", "TItensEspelho_Lote",
                                             {
                                                 Text<&R::FLote>("FLote"),
                                                 Text<&R::FQuantidade>("FQuantidade"),
                                                 Text<&R::FDt_Validade>("FDt_Validade"),
                                             });
  return info;
}

const ClassInfo& TItensEspelho_Preenchido::Class() {
  using R = TItensEspelho_Preenchido;
  // Carries FNreg and FCd_Produto, names that TItensEspelho_Entrada also uses, before the array of
  // lots.
  static const ClassInfo info =
      MakeClass<R>("utEspelho_Preenchido", "TItensEspelho_Preenchido",
                   {
                       Text<&R::FNreg>("FNreg"),
                       Text<&R::FQtd_Produto>("FQtd_Produto"),
                       Text<&R::FCd_Produto>("FCd_Produto"),
                       Text<&R::FLote_Automatico>("FLote_Automatico"),
                       Array<&R::FItensEspelho_Lote>("FItensEspelho_Lote"),
                   });
  return info;
}

const ClassInfo& TEspelho_Preenchido::Class() {
  using R = TEspelho_Preenchido;
  static const ClassInfo info =
      MakeClass<R>("utEspelho_Preenchido", "TEspelho_Preenchido",
                   {
                       Text<&R::FNr_Entrada>("FNr_Entrada"),
                       Text<&R::FData>("FData"),
                       Array<&R::FItensEspelho_Preenchido>("FItensEspelho_Preenchido"),
                   });
  return info;
}

const ClassInfo& TListaEspelho_Preenchido::Class() {
  using R = TListaEspelho_Preenchido;
  static const ClassInfo info =
      MakeClass<R>("utEspelho_Preenchido", "TListaEspelho_Preenchido",
                   {
                       Array<&R::FListaEspelho_Preenchido>("FListaEspelho_Preenchido"),
                   });
  return info;
}

// Forwards to ReadEnvelope with the wrapper as the root type, so any refusal reason comes from
// there.
ReadResult<TListaEspelho_Preenchido> JSONToEspelho_Preenchido(const boost::json::value& value) {
  return ReadEnvelope<TListaEspelho_Preenchido>(value);
}

}  // namespace entities
