/*
 * Describes the operator type and its list wrapper, and turns an operator list into an envelope
 * string. Only the writing direction is defined here.
 */
#include "entities/ut_operador.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TOperador::Class() {
  using R = TOperador;
  // Twelve text entries and no arrays, in struct order. FQtd_Registro is eleventh, between
  // FAo_Libera_Rel_Comissao and FAo_Ordem_Sequencial, so it is not last as it is in some other
  // units. Order follows the struct, not a fixed place for that field.
  static const ClassInfo info =
      MakeClass<R>("utOperador", "TOperador",
                   {
                       Text<&R::FCd_Operador>("FCd_Operador"),
                       Text<&R::FNo_Operador>("FNo_Operador"),
                       Text<&R::FSenha>("FSenha"),
                       Text<&R::FSupervisao>("FSupervisao"),
                       Text<&R::FNivel_Aprovacao>("FNivel_Aprovacao"),
                       Text<&R::FCd_Categoria>("FCd_Categoria"),
                       Text<&R::FTabela_Preco>("FTabela_Preco"),
                       Text<&R::FAo_Ambiental>("FAo_Ambiental"),
                       Text<&R::FCd_Estoque>("FCd_Estoque"),
                       Text<&R::FAo_Libera_Rel_Comissao>("FAo_Libera_Rel_Comissao"),
                       Text<&R::FQtd_Registro>("FQtd_Registro"),
                       Text<&R::FAo_Ordem_Sequencial>("FAo_Ordem_Sequencial"),
                   });
  return info;
}

const ClassInfo& TListaOperador::Class() {
  using R = TListaOperador;
  static const ClassInfo info = MakeClass<R>("utOperador", "TListaOperador",
                                             {
                                                 Array<&R::FListaOperador>("FListaOperador"),
                                             });
  return info;
}

// Forwards the pointer unchanged to EnvelopeText, which handles an absent list.
std::string OperadorToJSON(const TListaOperador* list) { return EnvelopeText(list); }

}  // namespace entities
