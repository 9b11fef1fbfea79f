/*
 * Describes the photo records a device sends so they can be read from JSON. TFotos maps seven text
 * members, TListaFotos wraps a vector of them as one array, and JSONToFotos reads a parsed value
 * through ReadEnvelope typed on the list.
 */
#include "entities/ut_fotos.h"

namespace entities {

const ClassInfo& TFotos::Class() {
  using R = TFotos;
  // Every member is a Text entry, so the date, the coordinates and the photo itself are all held
  // as strings, not numbers or bytes.
  static const ClassInfo info = MakeClass<R>("utFotos", "TFotos",
                                             {
                                                 Text<&R::FScanner>("FScanner"),
                                                 Text<&R::FCd_Operador>("FCd_Operador"),
                                                 Text<&R::FDt_Foto>("FDt_Foto"),
                                                 Text<&R::FNome_Arquivo>("FNome_Arquivo"),
                                                 Text<&R::FFoto>("FFoto"),
                                                 Text<&R::FLatitude>("FLatitude"),
                                                 Text<&R::FLongitude>("FLongitude"),
                                             });
  return info;
}

const ClassInfo& TListaFotos::Class() {
  using R = TListaFotos;
  static const ClassInfo info = MakeClass<R>("utFotos", "TListaFotos",
                                             {
                                                 Array<&R::FListaFotos>("FListaFotos"),
                                             });
  return info;
}

// The result is returned as ReadEnvelope gives it; nothing here inspects or alters it.
ReadResult<TListaFotos> JSONToFotos(const boost::json::value& value) {
  return ReadEnvelope<TListaFotos>(value);
}

}  // namespace entities
