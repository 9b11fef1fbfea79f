/*
 * Describes the three-level tree a device sends for a quote's exit check and reads it from parsed
 * JSON. TListaSincronizaConfSaida holds quotes, each quote holds product lines in FItensCotacao,
 * and each line holds serial numbers in FNumerosSerie. Every level has its own ClassInfo, built
 * once in a function-local static. JSONToSincronizaConfSaida hands the value to ReadEnvelope, and
 * no writer header is included, so this unit is read-only.
 */
#include "entities/ut_sincroniza_conf_saida.h"

namespace entities {

const ClassInfo& TSincronizaConfSaidaNumeros::Class() {
  using R = TSincronizaConfSaidaNumeros;
  // The leaf of the tree: a single Text field and no arrays.
  static const ClassInfo info = MakeClass<R>("utSincronizaConfSaida", "TSincronizaConfSaidaNumeros",
                                             {
                                                 Text<&R::FCd_Numero_serie>("FCd_Numero_serie"),
                                             });
  return info;
}

const ClassInfo& TSincronizaConfSaidaProduto::Class() {
  using R = TSincronizaConfSaidaProduto;
  // Four Text fields, then the Array of serial numbers, matching the declaration order.
  static const ClassInfo info = MakeClass<R>("utSincronizaConfSaida", "TSincronizaConfSaidaProduto",
                                             {
                                                 Text<&R::FNreg>("FNreg"),
                                                 Text<&R::FSequencia>("FSequencia"),
                                                 Text<&R::FCd_Produto>("FCd_Produto"),
                                                 Text<&R::FPeso>("FPeso"),
                                                 Array<&R::FNumerosSerie>("FNumerosSerie"),
                                             });
  return info;
}

const ClassInfo& TSincronizaConfSaidaCotacao::Class() {
  using R = TSincronizaConfSaidaCotacao;
  // Two Text fields identify the quote and the operator, followed by the Array of checked product
  // lines.
  static const ClassInfo info = MakeClass<R>("utSincronizaConfSaida", "TSincronizaConfSaidaCotacao",
                                             {
                                                 Text<&R::FCd_Cotacao>("FCd_Cotacao"),
                                                 Text<&R::FCd_Operador>("FCd_Operador"),
                                                 Array<&R::FItensCotacao>("FItensCotacao"),
                                             });
  return info;
}

const ClassInfo& TListaSincronizaConfSaida::Class() {
  using R = TListaSincronizaConfSaida;
  static const ClassInfo info =
      MakeClass<R>("utSincronizaConfSaida", "TListaSincronizaConfSaida",
                   {
                       Array<&R::FListaSincronizaConfSaida>("FListaSincronizaConfSaida"),
                   });
  return info;
}

ReadResult<TListaSincronizaConfSaida> JSONToSincronizaConfSaida(const boost::json::value& value) {
  // Result handling and refusal reasons come from ReadEnvelope instantiated for the list wrapper.
  return ReadEnvelope<TListaSincronizaConfSaida>(value);
}

}  // namespace entities
