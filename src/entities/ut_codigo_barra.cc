/*
 * Builds the barcode unit's descriptors, each built once, for the envelope writer: five texts per
 * barcode record under a list holding one array.
 */
#include "entities/ut_codigo_barra.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TCodigo_Barra::Class() {
  using R = TCodigo_Barra;
  static const ClassInfo info =
      MakeClass<R>("utCodigo_Barra", "TCodigo_Barra",
                   {
                       Text<&R::FCd_Produto>("FCd_Produto"),
                       Text<&R::FCd_Produto_Original>("FCd_Produto_Original"),
                       Text<&R::FCodigo_Barra>("FCodigo_Barra"),
                       Text<&R::FQuantidade>("FQuantidade"),
                       Text<&R::FQtd_Registro>("FQtd_Registro"),
                   });
  return info;
}

const ClassInfo& TListaCodigo_Barra::Class() {
  using R = TListaCodigo_Barra;
  static const ClassInfo info =
      MakeClass<R>("utCodigo_Barra", "TListaCodigo_Barra",
                   {
                       Array<&R::FListaCodigo_Barra>("FListaCodigo_Barra"),
                   });
  return info;
}

// Gives null for a null list; otherwise an envelope with the list as id 1 and the barcodes as ids
// 2, 3 and on.
std::string Codigo_BarraToJSON(const TListaCodigo_Barra* list) { return EnvelopeText(list); }

}  // namespace entities
