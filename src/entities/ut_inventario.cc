/*
 * Describes open inventory counts for writing to devices, in three levels. TListaInventario holds
 * counts, each TInventario holds its product lines through an Array entry, and TItensInventario
 * maps nine text members. Each Class() makes its ClassInfo once on the first call, and
 * InventarioToJSON passes the outer list pointer to EnvelopeText.
 */
#include "entities/ut_inventario.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TItensInventario::Class() {
  using R = TItensInventario;
  // FNreg is the first key of each line. The product codes, the counted quantity and the four
  // descriptive fields follow, all as text.
  static const ClassInfo info =
      MakeClass<R>("utInventario", "TItensInventario",
                   {
                       Text<&R::FNreg>("FNreg"),
                       Text<&R::FCd_Produto>("FCd_Produto"),
                       Text<&R::FCd_Produto_Original>("FCd_Produto_Original"),
                       Text<&R::FDescricao>("FDescricao"),
                       Text<&R::FQtd_Conferida>("FQtd_Conferida"),
                       Text<&R::FDsPlano_Contas>("FDsPlano_Contas"),
                       Text<&R::FDsEndereco>("FDsEndereco"),
                       Text<&R::FDsGrupo>("FDsGrupo"),
                       Text<&R::FDsFabricante>("FDsFabricante"),
                   });
  return info;
}

const ClassInfo& TInventario::Class() {
  using R = TInventario;
  // FDescricao appears here and in TItensInventario; they are separate keys at different nesting
  // levels, so renaming one does not rename the other. The line Array entry comes after the five
  // text fields.
  static const ClassInfo info = MakeClass<R>("utInventario", "TInventario",
                                             {
                                                 Text<&R::FNr_Inventario>("FNr_Inventario"),
                                                 Text<&R::FDt_Inventario>("FDt_Inventario"),
                                                 Text<&R::FCd_Estoque>("FCd_Estoque"),
                                                 Text<&R::FDescricao>("FDescricao"),
                                                 Text<&R::FQtd_Registro>("FQtd_Registro"),
                                                 Array<&R::FItensInventario>("FItensInventario"),
                                             });
  return info;
}

const ClassInfo& TListaInventario::Class() {
  using R = TListaInventario;
  // The wrapper's only entry is the Array of counts.
  static const ClassInfo info = MakeClass<R>("utInventario", "TListaInventario",
                                             {
                                                 Array<&R::FListaInventario>("FListaInventario"),
                                             });
  return info;
}

// A null list is forwarded as is.
std::string InventarioToJSON(const TListaInventario* list) { return EnvelopeText(list); }

}  // namespace entities
