// Unit utColetaProdutoCliente: TColetaProdutoCliente, a product that a customer has under a
// collection contract; and the list wrapper TListaColetaProdutoCliente.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TColetaProdutoCliente {
  std::string FCd_Produto;
  std::string FCd_Cliente;
  std::string FAo_Contrato;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaColetaProdutoCliente {
  std::vector<TColetaProdutoCliente> FListaColetaProdutoCliente;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string ColetaProdutoClienteToJSON(const TListaColetaProdutoCliente* list);

}  // namespace entities
