/*
 * Describes the technician type and its list wrapper, and turns a list into an envelope string.
 */
#include "entities/ut_operador_tecnica.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TOperadorTecnica::Class() {
  using R = TOperadorTecnica;
  // Three text entries; the first two reuse TOperador's field names but are described separately,
  // so changes to one do not affect the other.
  static const ClassInfo info = MakeClass<R>("utOperadorTecnica", "TOperadorTecnica",
                                             {
                                                 Text<&R::FCd_Operador>("FCd_Operador"),
                                                 Text<&R::FNo_Operador>("FNo_Operador"),
                                                 Text<&R::FQtd_Registro>("FQtd_Registro"),
                                             });
  return info;
}

const ClassInfo& TListaOperadorTecnica::Class() {
  using R = TListaOperadorTecnica;
  static const ClassInfo info =
      MakeClass<R>("utOperadorTecnica", "TListaOperadorTecnica",
                   {
                       Array<&R::FListaOperadorTecnica>("FListaOperadorTecnica"),
                   });
  return info;
}

// The pointer goes to EnvelopeText unchanged, including when there is no list.
std::string OperadorTecnicaToJSON(const TListaOperadorTecnica* list) { return EnvelopeText(list); }

}  // namespace entities
