// Unit utFotos: TFotos, a photo or scanned document sent by a device; and the list wrapper
// TListaFotos.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <boost/json/value.hpp>
#include <string>
#include <vector>

#include "entities/descriptor.h"
#include "entities/envelope_reader.h"

namespace entities {

struct TFotos {
  std::string FScanner;
  std::string FCd_Operador;
  std::string FDt_Foto;
  std::string FNome_Arquivo;
  std::string FFoto;
  std::string FLatitude;
  std::string FLongitude;

  static const ClassInfo& Class();
};

struct TListaFotos {
  std::vector<TFotos> FListaFotos;

  static const ClassInfo& Class();
};

// The list a device sent, no list for JSON null, or why the value was refused.
ReadResult<TListaFotos> JSONToFotos(const boost::json::value& value);

}  // namespace entities
