/*
 * Describes the scaled prices of each product, their quantity bands and the list wrapper, and
 * serialises such a list for devices. The wrapper holds products and each product holds bands, and
 * a band can itself hold further bands of the same type.
 */
#include "entities/ut_escalonado.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TEscalonadoItens::Class() {
  using R = TEscalonadoItens;
  // FEscalonadoItens here is a vector of TEscalonadoItens inside TEscalonadoItens itself, so this
  // array entry refers back to the type being described. An empty vector ends the nesting.
  static const ClassInfo info = MakeClass<R>("utEscalonado", "TEscalonadoItens",
                                             {
                                                 Text<&R::FCd_Escalonado>("FCd_Escalonado"),
                                                 Text<&R::FQtd_Minima>("FQtd_Minima"),
                                                 Text<&R::FQtd_Maxima>("FQtd_Maxima"),
                                                 Text<&R::FValor>("FValor"),
                                                 Array<&R::FEscalonadoItens>("FEscalonadoItens"),
                                             });
  return info;
}

const ClassInfo& TEscalonado::Class() {
  using R = TEscalonado;
  // The product-level array has the same name, FEscalonadoItens, as the band-level one, so the
  // same key appears at both depths.
  static const ClassInfo info = MakeClass<R>("utEscalonado", "TEscalonado",
                                             {
                                                 Text<&R::FCd_Produto>("FCd_Produto"),
                                                 Text<&R::FQtd_Registro>("FQtd_Registro"),
                                                 Array<&R::FEscalonadoItens>("FEscalonadoItens"),
                                             });
  return info;
}

const ClassInfo& TListaEscalonado::Class() {
  using R = TListaEscalonado;
  static const ClassInfo info = MakeClass<R>("utEscalonado", "TListaEscalonado",
                                             {
                                                 Array<&R::FListaEscalonado>("FListaEscalonado"),
                                             });
  return info;
}

// The pointer is handed on as given.
std::string EscalonadoToJSON(const TListaEscalonado* list) { return EnvelopeText(list); }

}  // namespace entities
