// Unit utSincronizaConfSaida: TSincronizaConfSaidaCotacao, an exit check of a quote sent by a
// device; TSincronizaConfSaidaProduto, a checked product line of the quote;
// TSincronizaConfSaidaNumeros, a serial number read for the line; and the list wrapper
// TListaSincronizaConfSaida.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <boost/json/value.hpp>
#include <string>
#include <vector>

#include "entities/descriptor.h"
#include "entities/envelope_reader.h"

namespace entities {

struct TSincronizaConfSaidaNumeros {
  std::string FCd_Numero_serie;

  static const ClassInfo& Class();
};

struct TSincronizaConfSaidaProduto {
  std::string FNreg;
  std::string FSequencia;
  std::string FCd_Produto;
  std::string FPeso;
  std::vector<TSincronizaConfSaidaNumeros> FNumerosSerie;

  static const ClassInfo& Class();
};

struct TSincronizaConfSaidaCotacao {
  std::string FCd_Cotacao;
  std::string FCd_Operador;
  std::vector<TSincronizaConfSaidaProduto> FItensCotacao;

  static const ClassInfo& Class();
};

struct TListaSincronizaConfSaida {
  std::vector<TSincronizaConfSaidaCotacao> FListaSincronizaConfSaida;

  static const ClassInfo& Class();
};

// The list a device sent, no list for JSON null, or why the value was refused.
ReadResult<TListaSincronizaConfSaida> JSONToSincronizaConfSaida(const boost::json::value& value);

}  // namespace entities
