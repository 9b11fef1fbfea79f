// Unit utVeiculoTransportadora: TVeiculoTransportadora, a vehicle of a carrier; and the list
// wrapper TListaVeiculoTransportadora.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TVeiculoTransportadora {
  std::string FCd_Transportadora;
  std::string FNreg_Veiculo;
  std::string FDescricao;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaVeiculoTransportadora {
  std::vector<TVeiculoTransportadora> FListaVeiculoTransportadora;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string VeiculoTransportadoraToJSON(const TListaVeiculoTransportadora* list);

}  // namespace entities
