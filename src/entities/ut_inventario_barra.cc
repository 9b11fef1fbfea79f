/*
 * Describes the barcodes of products under inventory for writing to devices. TInventario_barra
 * maps six text members, and its list wrapper holds them through one Array entry.
 * Inventario_barraToJSON passes the list pointer to EnvelopeText.
 */
#include "entities/ut_inventario_barra.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TInventario_barra::Class() {
  using R = TInventario_barra;
  // Static descriptor built once. The barcode and the quantity are Text entries like the product
  // codes.
  static const ClassInfo info =
      MakeClass<R>("utInventario_barra", "TInventario_barra",
                   {
                       Text<&R::FCd_Produto>("FCd_Produto"),
                       Text<&R::FCd_Produto_Original>("FCd_Produto_Original"),
                       Text<&R::FDescricao>("FDescricao"),
                       Text<&R::FCodigo_Barra>("FCodigo_Barra"),
                       Text<&R::FQuantidade>("FQuantidade"),
                       Text<&R::FQtd_Registro>("FQtd_Registro"),
                   });
  return info;
}

const ClassInfo& TListaInventario_barra::Class() {
  using R = TListaInventario_barra;
  static const ClassInfo info =
      MakeClass<R>("utInventario_barra", "TListaInventario_barra",
                   {
                       Array<&R::FListaInventario_barra>("FListaInventario_barra"),
                   });
  return info;
}

std::string Inventario_barraToJSON(const TListaInventario_barra* list) {
  // The pointer is not checked before the call.
  return EnvelopeText(list);
}

}  // namespace entities
