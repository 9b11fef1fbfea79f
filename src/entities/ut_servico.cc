/*
 * Describes the service record TServico, which carries both its price index and the service
 * itself, plus the list wrapper, and writes a list as envelope text.
 */
#include "entities/ut_servico.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TServico::Class() {
  using R = TServico;
  // The index code and description come first, then the service code, description, price and
  // record count, all as strings in declaration order.
  static const ClassInfo info = MakeClass<R>("utServico", "TServico",
                                             {
                                                 Text<&R::FCd_Indice>("FCd_Indice"),
                                                 Text<&R::FDs_Indice>("FDs_Indice"),
                                                 Text<&R::FCd_Servico>("FCd_Servico"),
                                                 Text<&R::FDs_Servico>("FDs_Servico"),
                                                 Text<&R::FValor>("FValor"),
                                                 Text<&R::FQtd_Registro>("FQtd_Registro"),
                                             });
  return info;
}

const ClassInfo& TListaServico::Class() {
  using R = TListaServico;
  static const ClassInfo info = MakeClass<R>("utServico", "TListaServico",
                                             {
                                                 Array<&R::FListaServico>("FListaServico"),
                                             });
  return info;
}

// A null pointer is forwarded as is to EnvelopeText.
std::string ServicoToJSON(const TListaServico* list) { return EnvelopeText(list); }

}  // namespace entities
