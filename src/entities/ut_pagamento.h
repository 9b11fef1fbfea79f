// Unit utPagamento: TPagamento, a payment form and payment type allowed to a customer; and the list
// wrapper TListaPagamento.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TPagamento {
  std::string FCd_Cliente;
  std::string FCd_Forma_Pagto;
  std::string FDs_Forma_Pagto;
  std::string FAo_Operacao_Forma_Pagto;
  std::string FCd_Tipo_Pagto;
  std::string FDs_Tipo_Pagto;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaPagamento {
  std::vector<TPagamento> FListaPagamento;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string PagamentoToJSON(const TListaPagamento* list);

}  // namespace entities
