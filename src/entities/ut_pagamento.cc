/*
 * Registers TPagamento and its list wrapper TListaPagamento with the descriptor layer and turns a
 * list into envelope text for the devices. Each Class() builds its ClassInfo once, and
 * PagamentoToJSON hands the list pointer straight to EnvelopeText.
 */
#include "entities/ut_pagamento.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TPagamento::Class() {
  using R = TPagamento;
  // Function-local static, so it is built on the first call (thread-safely under C++11) and reused
  // afterwards, and the returned reference stays valid until program exit.
  static const ClassInfo info =
      MakeClass<R>("utPagamento", "TPagamento",
                   {
                       Text<&R::FCd_Cliente>("FCd_Cliente"),
                       Text<&R::FCd_Forma_Pagto>("FCd_Forma_Pagto"),
                       Text<&R::FDs_Forma_Pagto>("FDs_Forma_Pagto"),
                       Text<&R::FAo_Operacao_Forma_Pagto>("FAo_Operacao_Forma_Pagto"),
                       Text<&R::FCd_Tipo_Pagto>("FCd_Tipo_Pagto"),
                       Text<&R::FDs_Tipo_Pagto>("FDs_Tipo_Pagto"),
                       Text<&R::FQtd_Registro>("FQtd_Registro"),
                   });
  return info;
}

const ClassInfo& TListaPagamento::Class() {
  using R = TListaPagamento;
  static const ClassInfo info = MakeClass<R>("utPagamento", "TListaPagamento",
                                             {
                                                 Array<&R::FListaPagamento>("FListaPagamento"),
                                             });
  return info;
}

// The pointer is forwarded unchanged, so a null list reaches EnvelopeText as null.
std::string PagamentoToJSON(const TListaPagamento* list) { return EnvelopeText(list); }

}  // namespace entities
