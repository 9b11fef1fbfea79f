// Unit utLogistica_Ausencia: TLogistica_Ausencia, a failed delivery (nobody present);
// TLogistica_Ausencia_foto, a photo of the failed delivery; and the list wrapper
// TListaLogistica_Ausencia.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <boost/json/value.hpp>
#include <string>
#include <vector>

#include "entities/descriptor.h"
#include "entities/envelope_reader.h"

namespace entities {

struct TLogistica_Ausencia_foto {
  std::string FFoto;
  std::string FDt_Foto;
  std::string FLatitude;
  std::string FLongitude;

  static const ClassInfo& Class();
};

struct TLogistica_Ausencia {
  std::string FCd_Logistica;
  std::string FCd_Transportadora;
  std::string FDt_Entrega;
  std::string FObservacao;
  std::string FLatitude;
  std::string FLongitude;
  std::vector<TLogistica_Ausencia_foto> FLogistica_Ausencia_foto;

  static const ClassInfo& Class();
};

struct TListaLogistica_Ausencia {
  std::vector<TLogistica_Ausencia> FListaLogistica_Ausencia;

  static const ClassInfo& Class();
};

// The list a device sent, no list for JSON null, or why the value was refused.
ReadResult<TListaLogistica_Ausencia> JSONToLogistica_Ausencia(const boost::json::value& value);

}  // namespace entities
