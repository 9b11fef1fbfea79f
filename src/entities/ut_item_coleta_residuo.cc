/*
 * Describes the residue items of a collection for writing to devices. TItemColetaResiduo maps
 * seven text members, and its list wrapper holds them as one Array entry. ItemColetaResiduoToJSON
 * passes the list pointer to EnvelopeText.
 */
#include "entities/ut_item_coleta_residuo.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TItemColetaResiduo::Class() {
  using R = TItemColetaResiduo;
  // Built once in a static. FPeso is a text entry, so the weight goes out as the string stored;
  // the name literals must match their members.
  static const ClassInfo info =
      MakeClass<R>("utItemColetaResiduo", "TItemColetaResiduo",
                   {
                       Text<&R::FCd_Item_Coleta_Residuo>("FCd_Item_Coleta_Residuo"),
                       Text<&R::FCd_Coleta>("FCd_Coleta"),
                       Text<&R::FCd_Residuo>("FCd_Residuo"),
                       Text<&R::FPeso>("FPeso"),
                       Text<&R::FDescricao>("FDescricao"),
                       Text<&R::FStatus_Mobile>("FStatus_Mobile"),
                       Text<&R::FQtd_Registro>("FQtd_Registro"),
                   });
  return info;
}

const ClassInfo& TListaItemColetaResiduo::Class() {
  using R = TListaItemColetaResiduo;
  static const ClassInfo info =
      MakeClass<R>("utItemColetaResiduo", "TListaItemColetaResiduo",
                   {
                       Array<&R::FListaItemColetaResiduo>("FListaItemColetaResiduo"),
                   });
  return info;
}

std::string ItemColetaResiduoToJSON(const TListaItemColetaResiduo* list) {
  // No null check here; the pointer is forwarded.
  return EnvelopeText(list);
}

}  // namespace entities
