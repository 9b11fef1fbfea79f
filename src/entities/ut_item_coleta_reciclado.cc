/*
 * Describes the recyclable items of a collection for writing to devices. TItemColetaReciclado maps
 * nine text members, and TListaItemColetaReciclado holds them through one Array entry. Each
 * Class() builds its ClassInfo once, and ItemColetaRecicladoToJSON forwards the list pointer to
 * EnvelopeText.
 */
#include "entities/ut_item_coleta_reciclado.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TItemColetaReciclado::Class() {
  using R = TItemColetaReciclado;
  // The weight, unit and flag fields are all Text entries, so values such as FPeso are written as
  // the strings stored, with no numeric formatting here.
  static const ClassInfo info =
      MakeClass<R>("utItemColetaReciclado", "TItemColetaReciclado",
                   {
                       Text<&R::FCd_Item_Coleta_Reciclado>("FCd_Item_Coleta_Reciclado"),
                       Text<&R::FCd_Coleta>("FCd_Coleta"),
                       Text<&R::FCd_Produto>("FCd_Produto"),
                       Text<&R::FNo_Produto>("FNo_Produto"),
                       Text<&R::FPeso>("FPeso"),
                       Text<&R::FDs_Unidade>("FDs_Unidade"),
                       Text<&R::FStatus_Mobile>("FStatus_Mobile"),
                       Text<&R::FAo_Destruicao>("FAo_Destruicao"),
                       Text<&R::FQtd_Registro>("FQtd_Registro"),
                   });
  return info;
}

const ClassInfo& TListaItemColetaReciclado::Class() {
  using R = TListaItemColetaReciclado;
  static const ClassInfo info =
      MakeClass<R>("utItemColetaReciclado", "TListaItemColetaReciclado",
                   {
                       Array<&R::FListaItemColetaReciclado>("FListaItemColetaReciclado"),
                   });
  return info;
}

std::string ItemColetaRecicladoToJSON(const TListaItemColetaReciclado* list) {
  // A null list reaches EnvelopeText unchanged.
  return EnvelopeText(list);
}

}  // namespace entities
