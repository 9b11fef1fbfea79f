// Unit utCompra: TCompra, a purchase request sent by a device; TItensCompra, a product line of a
// purchase request; and the list wrapper TListaCompra.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <boost/json/value.hpp>
#include <string>
#include <vector>

#include "entities/descriptor.h"
#include "entities/envelope_reader.h"

namespace entities {

struct TItensCompra {
  std::string FCd_Produto;
  std::string FQtd_Solicitada;
  std::string FCd_Estoque;

  static const ClassInfo& Class();
};

struct TCompra {
  std::string FData;
  std::string FCd_Operador;
  std::string FObservacao;
  std::vector<TItensCompra> FItensCompra;

  static const ClassInfo& Class();
};

struct TListaCompra {
  std::vector<TCompra> FListaCompra;

  static const ClassInfo& Class();
};

// The list a device sent, no list for JSON null, or why the value was refused.
ReadResult<TListaCompra> JSONToCompra(const boost::json::value& value);

}  // namespace entities
