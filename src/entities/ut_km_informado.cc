/*
 * Describes the vehicle mileage readings a device sends so they can be read from JSON.
 * TKM_Informado maps five text members, the list wraps them as one Array entry, and
 * JSONToKM_Informado reads a parsed value through ReadEnvelope typed on the list.
 */
#include "entities/ut_km_informado.h"

namespace entities {

const ClassInfo& TKM_Informado::Class() {
  using R = TKM_Informado;
  // The mileage and the photo are Text entries, so both arrive as strings.
  static const ClassInfo info = MakeClass<R>("utKM_Informado", "TKM_Informado",
                                             {
                                                 Text<&R::FCd_Transportadora>("FCd_Transportadora"),
                                                 Text<&R::FNreg_Veiculo>("FNreg_Veiculo"),
                                                 Text<&R::FData>("FData"),
                                                 Text<&R::FKM>("FKM"),
                                                 Text<&R::FFoto>("FFoto"),
                                             });
  return info;
}

const ClassInfo& TListaKM_Informado::Class() {
  using R = TListaKM_Informado;
  static const ClassInfo info =
      MakeClass<R>("utKM_Informado", "TListaKM_Informado",
                   {
                       Array<&R::FListaKM_Informado>("FListaKM_Informado"),
                   });
  return info;
}

ReadResult<TListaKM_Informado> JSONToKM_Informado(const boost::json::value& value) {
  // The result is returned exactly as ReadEnvelope produces it.
  return ReadEnvelope<TListaKM_Informado>(value);
}

}  // namespace entities
