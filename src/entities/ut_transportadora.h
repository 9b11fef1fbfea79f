// Unit utTransportadora: TTransportadora, a carrier (delivery company); and the list wrapper
// TListaTransportadora.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TTransportadora {
  std::string FCd_Transportadora;
  std::string FNo_Transportadora;
  std::string FNo_Abreviado;
  std::string FSenha;
  std::string FPermite_Designar;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaTransportadora {
  std::vector<TTransportadora> FListaTransportadora;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string TransportadoraToJSON(const TListaTransportadora* list);

}  // namespace entities
