/*
 * Describes the table type and its list wrapper, and turns a list into an envelope string. Only
 * the writing direction is defined here.
 */
#include "entities/ut_mesa.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TMesa::Class() {
  using R = TMesa;
  // Four text entries and no arrays, so TMesa is flat; the static is built once, on the first
  // call.
  static const ClassInfo info = MakeClass<R>("utMesa", "TMesa",
                                             {
                                                 Text<&R::FCd_Local_Rest>("FCd_Local_Rest"),
                                                 Text<&R::FDescricao>("FDescricao"),
                                                 Text<&R::FNr_Local_Rest>("FNr_Local_Rest"),
                                                 Text<&R::FQtd_Registro>("FQtd_Registro"),
                                             });
  return info;
}

const ClassInfo& TListaMesa::Class() {
  using R = TListaMesa;
  static const ClassInfo info = MakeClass<R>("utMesa", "TListaMesa",
                                             {
                                                 Array<&R::FListaMesa>("FListaMesa"),
                                             });
  return info;
}

// The pointer is handed to EnvelopeText unchanged, so an absent list is dealt with there.
std::string MesaToJSON(const TListaMesa* list) { return EnvelopeText(list); }

}  // namespace entities
