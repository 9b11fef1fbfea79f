/*
 * Describes the basic-data record, with its two date strings, and its list wrapper, and serialises
 * such a list for devices.
 */
#include "entities/ut_dados_basico.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TDadosBasico::Class() {
  using R = TDadosBasico;
  // Both dates are plain Text entries, so their format is whatever string the struct holds.
  static const ClassInfo info = MakeClass<R>("utDadosBasico", "TDadosBasico",
                                             {
                                                 Text<&R::FData>("FData"),
                                                 Text<&R::FDataControle>("FDataControle"),
                                             });
  return info;
}

const ClassInfo& TListaDadosBasico::Class() {
  using R = TListaDadosBasico;
  static const ClassInfo info = MakeClass<R>("utDadosBasico", "TListaDadosBasico",
                                             {
                                                 Array<&R::FListaDadosBasico>("FListaDadosBasico"),
                                             });
  return info;
}

// The pointer is passed through as given.
std::string DadosBasicoToJSON(const TListaDadosBasico* list) { return EnvelopeText(list); }

}  // namespace entities
