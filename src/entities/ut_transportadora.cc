/*
 * Describes the carrier record TTransportadora and its list wrapper TListaTransportadora, and
 * writes a list as envelope text for the devices.
 */
#include "entities/ut_transportadora.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TTransportadora::Class() {
  using R = TTransportadora;
  // Six Text bindings, in this order: code, full name, short name, FSenha, FPermite_Designar and
  // record count.
  static const ClassInfo info = MakeClass<R>("utTransportadora", "TTransportadora",
                                             {
                                                 Text<&R::FCd_Transportadora>("FCd_Transportadora"),
                                                 Text<&R::FNo_Transportadora>("FNo_Transportadora"),
                                                 Text<&R::FNo_Abreviado>("FNo_Abreviado"),
                                                 Text<&R::FSenha>("FSenha"),
                                                 Text<&R::FPermite_Designar>("FPermite_Designar"),
                                                 Text<&R::FQtd_Registro>("FQtd_Registro"),
                                             });
  return info;
}

const ClassInfo& TListaTransportadora::Class() {
  using R = TListaTransportadora;
  // A single Array binding over FListaTransportadora, whose element type has the descriptor
  // defined above.
  static const ClassInfo info =
      MakeClass<R>("utTransportadora", "TListaTransportadora",
                   {
                       Array<&R::FListaTransportadora>("FListaTransportadora"),
                   });
  return info;
}

// A null list reaches EnvelopeText unchanged.
std::string TransportadoraToJSON(const TListaTransportadora* list) { return EnvelopeText(list); }

}  // namespace entities
