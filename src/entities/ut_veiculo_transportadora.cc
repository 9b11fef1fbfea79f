/*
 * Declares the field descriptors for the carrier-vehicle record and its list wrapper, and turns
 * such a list into its envelope text. Each Class() builds its descriptor once, as a function-local
 * static, and answers the same object on every later call. The list's descriptor names one array
 * field, whose elements are vehicle records.
 */
#include "entities/ut_veiculo_transportadora.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TVeiculoTransportadora::Class() {
  using R = TVeiculoTransportadora;
  // The Text entries follow the struct's field order, which is the order the devices expect; the
  // first two arguments are the unit and type names.
  static const ClassInfo info = MakeClass<R>("utVeiculoTransportadora", "TVeiculoTransportadora",
                                             {
                                                 Text<&R::FCd_Transportadora>("FCd_Transportadora"),
                                                 Text<&R::FNreg_Veiculo>("FNreg_Veiculo"),
                                                 Text<&R::FDescricao>("FDescricao"),
                                                 Text<&R::FQtd_Registro>("FQtd_Registro"),
                                             });
  return info;
}

const ClassInfo& TListaVeiculoTransportadora::Class() {
  using R = TListaVeiculoTransportadora;
  static const ClassInfo info =
      MakeClass<R>("utVeiculoTransportadora", "TListaVeiculoTransportadora",
                   {
                       Array<&R::FListaVeiculoTransportadora>("FListaVeiculoTransportadora"),
                   });
  return info;
}

// A null `list` is passed on to EnvelopeText unchanged.
std::string VeiculoTransportadoraToJSON(const TListaVeiculoTransportadora* list) {
  return EnvelopeText(list);
}

}  // namespace entities
