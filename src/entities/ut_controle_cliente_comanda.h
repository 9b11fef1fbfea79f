// Unit utControleClienteComanda: TControleClienteComanda, the link of a customer to a tab; and the
// list wrapper TListaControleClienteComanda.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <boost/json/value.hpp>
#include <string>
#include <vector>

#include "entities/descriptor.h"
#include "entities/envelope_reader.h"

namespace entities {

struct TControleClienteComanda {
  std::string FCd_Cliente;
  std::string FCd_Comanda;
  std::string FNo_Cliente;
  std::string FDinamico1;
  std::string FDinamico2;

  static const ClassInfo& Class();
};

struct TListaControleClienteComanda {
  std::vector<TControleClienteComanda> FListaControleClienteComanda;

  static const ClassInfo& Class();
};

// The list a device sent, no list for JSON null, or why the value was refused.
ReadResult<TListaControleClienteComanda> JSONToControleClienteComanda(
    const boost::json::value& value);

}  // namespace entities
