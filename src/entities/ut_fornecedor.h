// Unit utFornecedor: TFornecedor, a supplier (pick-up address); and the list wrapper
// TListaFornecedor.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TFornecedor {
  std::string FCd_Fornecedor;
  std::string FDs_Fornecedor;
  std::string FEndereco;
  std::string FBairro;
  std::string FCEP;
  std::string FCidade;
  std::string FEstado;
  std::string FTelefone;
  std::string FCelular;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaFornecedor {
  std::vector<TFornecedor> FListaFornecedor;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string FornecedorToJSON(const TListaFornecedor* list);

}  // namespace entities
