/*
 * Builds the field descriptors that let a device's restaurant closing be read from JSON. Each
 * type's Class() makes its ClassInfo once, in a function-local static. JSONToFechamentoRestaurante
 * passes a parsed value to ReadEnvelope, typed on the outer list. The list holds closings and each
 * closing holds its items through an Array entry, so the descriptors nest three levels: list,
 * closing, item.
 */
#include "entities/ut_fechamento_restaurante.h"

namespace entities {

const ClassInfo& TItensFechamentoRestaurante::Class() {
  using R = TItensFechamentoRestaurante;
  // C++11 makes this static's initialisation run once, on the first call, even with concurrent
  // callers; later calls return the same object.
  static const ClassInfo info =
      MakeClass<R>("utFechamentoRestaurante", "TItensFechamentoRestaurante",
                   {
                       Text<&R::FCodigo>("FCodigo"),
                   });
  return info;
}

const ClassInfo& TFechamentoRestaurante::Class() {
  using R = TFechamentoRestaurante;
  // The Array entry is the vector of TItensFechamentoRestaurante, whose own Class() is defined
  // above.
  static const ClassInfo info =
      MakeClass<R>("utFechamentoRestaurante", "TFechamentoRestaurante",
                   {
                       Text<&R::FAo_Cobra_Taxa>("FAo_Cobra_Taxa"),
                       Text<&R::FAo_Cobra_Couvert>("FAo_Cobra_Couvert"),
                       Text<&R::FQtd_Pessoa>("FQtd_Pessoa"),
                       Array<&R::FItensFechamentoRestaurante>("FItensFechamentoRestaurante"),
                   });
  return info;
}

const ClassInfo& TListaFechamentoRestaurante::Class() {
  using R = TListaFechamentoRestaurante;
  static const ClassInfo info =
      MakeClass<R>("utFechamentoRestaurante", "TListaFechamentoRestaurante",
                   {
                       Array<&R::FListaFechamentoRestaurante>("FListaFechamentoRestaurante"),
                   });
  return info;
}

ReadResult<TListaFechamentoRestaurante> JSONToFechamentoRestaurante(
    const boost::json::value& value) {
  return ReadEnvelope<TListaFechamentoRestaurante>(value);
}

}  // namespace entities
