// Unit utServico: TServico, a service with its price index; and the list wrapper TListaServico.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TServico {
  std::string FCd_Indice;
  std::string FDs_Indice;
  std::string FCd_Servico;
  std::string FDs_Servico;
  std::string FValor;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaServico {
  std::vector<TServico> FListaServico;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string ServicoToJSON(const TListaServico* list);

}  // namespace entities
