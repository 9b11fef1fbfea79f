// Unit utFechamentoRestaurante: TFechamentoRestaurante, a closing of tabs or tables;
// TItensFechamentoRestaurante, a tab or table being closed; and the list wrapper
// TListaFechamentoRestaurante.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <boost/json/value.hpp>
#include <string>
#include <vector>

#include "entities/descriptor.h"
#include "entities/envelope_reader.h"

namespace entities {

struct TItensFechamentoRestaurante {
  std::string FCodigo;

  static const ClassInfo& Class();
};

struct TFechamentoRestaurante {
  std::string FAo_Cobra_Taxa;
  std::string FAo_Cobra_Couvert;
  std::string FQtd_Pessoa;
  std::vector<TItensFechamentoRestaurante> FItensFechamentoRestaurante;

  static const ClassInfo& Class();
};

struct TListaFechamentoRestaurante {
  std::vector<TFechamentoRestaurante> FListaFechamentoRestaurante;

  static const ClassInfo& Class();
};

// The list a device sent, no list for JSON null, or why the value was refused.
ReadResult<TListaFechamentoRestaurante> JSONToFechamentoRestaurante(
    const boost::json::value& value);

}  // namespace entities
