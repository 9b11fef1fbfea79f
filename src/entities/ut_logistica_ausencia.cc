/*
 * Describes the failed-delivery types and reads a device's list of them. TListaLogistica_Ausencia
 * holds TLogistica_Ausencia entries, and each entry holds a vector of TLogistica_Ausencia_foto
 * photos. Each type gets its own descriptor, built once from the unit name, the type name and the
 * members in declaration order. Only reading is defined here, and it goes through ReadEnvelope on
 * the outer list type.
 */
#include "entities/ut_logistica_ausencia.h"

namespace entities {

const ClassInfo& TLogistica_Ausencia_foto::Class() {
  using R = TLogistica_Ausencia_foto;
  // Four text fields with no photo type; TLogisticaFoto uses the same first four names but is
  // described separately.
  static const ClassInfo info = MakeClass<R>("utLogistica_Ausencia", "TLogistica_Ausencia_foto",
                                             {
                                                 Text<&R::FFoto>("FFoto"),
                                                 Text<&R::FDt_Foto>("FDt_Foto"),
                                                 Text<&R::FLatitude>("FLatitude"),
                                                 Text<&R::FLongitude>("FLongitude"),
                                             });
  return info;
}

const ClassInfo& TLogistica_Ausencia::Class() {
  using R = TLogistica_Ausencia;
  // Six text entries, then the photo Array last, matching the struct.
  static const ClassInfo info =
      MakeClass<R>("utLogistica_Ausencia", "TLogistica_Ausencia",
                   {
                       Text<&R::FCd_Logistica>("FCd_Logistica"),
                       Text<&R::FCd_Transportadora>("FCd_Transportadora"),
                       Text<&R::FDt_Entrega>("FDt_Entrega"),
                       Text<&R::FObservacao>("FObservacao"),
                       Text<&R::FLatitude>("FLatitude"),
                       Text<&R::FLongitude>("FLongitude"),
                       Array<&R::FLogistica_Ausencia_foto>("FLogistica_Ausencia_foto"),
                   });
  return info;
}

const ClassInfo& TListaLogistica_Ausencia::Class() {
  using R = TListaLogistica_Ausencia;
  static const ClassInfo info =
      MakeClass<R>("utLogistica_Ausencia", "TListaLogistica_Ausencia",
                   {
                       Array<&R::FListaLogistica_Ausencia>("FListaLogistica_Ausencia"),
                   });
  return info;
}

ReadResult<TListaLogistica_Ausencia> JSONToLogistica_Ausencia(const boost::json::value& value) {
  // Forwards the value unchanged; refusal and null handling belong to ReadEnvelope.
  return ReadEnvelope<TListaLogistica_Ausencia>(value);
}

}  // namespace entities
