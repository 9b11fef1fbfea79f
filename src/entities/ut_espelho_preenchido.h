// Unit utEspelho_Preenchido: TEspelho_Preenchido, a checked goods receipt sent by a device;
// TItensEspelho_Preenchido, a checked line of a goods receipt; TItensEspelho_Lote, a lot counted on
// a goods-receipt line; and the list wrapper TListaEspelho_Preenchido.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <boost/json/value.hpp>
#include <string>
#include <vector>

#include "entities/descriptor.h"
#include "entities/envelope_reader.h"

namespace entities {

struct TItensEspelho_Lote {
  std::string FLote;
  std::string FQuantidade;
  std::string FDt_Validade;

  static const ClassInfo& Class();
};

struct TItensEspelho_Preenchido {
  std::string FNreg;
  std::string FQtd_Produto;
  std::string FCd_Produto;
  std::string FLote_Automatico;
  std::vector<TItensEspelho_Lote> FItensEspelho_Lote;

  static const ClassInfo& Class();
};

struct TEspelho_Preenchido {
  std::string FNr_Entrada;
  std::string FData;
  std::vector<TItensEspelho_Preenchido> FItensEspelho_Preenchido;

  static const ClassInfo& Class();
};

struct TListaEspelho_Preenchido {
  std::vector<TEspelho_Preenchido> FListaEspelho_Preenchido;

  static const ClassInfo& Class();
};

// The list a device sent, no list for JSON null, or why the value was refused.
ReadResult<TListaEspelho_Preenchido> JSONToEspelho_Preenchido(const boost::json::value& value);

}  // namespace entities
