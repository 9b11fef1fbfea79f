// Unit utKM_Informado: TKM_Informado, an odometer reading of a vehicle; and the list wrapper
// TListaKM_Informado.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <boost/json/value.hpp>
#include <string>
#include <vector>

#include "entities/descriptor.h"
#include "entities/envelope_reader.h"

namespace entities {

struct TKM_Informado {
  std::string FCd_Transportadora;
  std::string FNreg_Veiculo;
  std::string FData;
  std::string FKM;
  std::string FFoto;

  static const ClassInfo& Class();
};

struct TListaKM_Informado {
  std::vector<TKM_Informado> FListaKM_Informado;

  static const ClassInfo& Class();
};

// The list a device sent, no list for JSON null, or why the value was refused.
ReadResult<TListaKM_Informado> JSONToKM_Informado(const boost::json::value& value);

}  // namespace entities
