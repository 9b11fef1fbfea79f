// Unit utInventario_conferido: TInventario_conferido, a counted quantity sent by a device; and the
// list wrapper TListaInventario_conferido.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <boost/json/value.hpp>
#include <string>
#include <vector>

#include "entities/descriptor.h"
#include "entities/envelope_reader.h"

namespace entities {

struct TInventario_conferido {
  std::string FNreg;
  std::string FQuantidade;
  std::string FCd_Produto;
  std::string FNr_Inventario;

  static const ClassInfo& Class();
};

struct TListaInventario_conferido {
  std::vector<TInventario_conferido> FListaInventario_conferido;

  static const ClassInfo& Class();
};

// The list a device sent, no list for JSON null, or why the value was refused.
ReadResult<TListaInventario_conferido> JSONToInventario_conferido(const boost::json::value& value);

}  // namespace entities
