// Unit utLancamento: TLancamento, a restaurant posting on a tab or table; TItensLancamento, a
// product posted; TItensLancamentoComplemento, an add-on of a posted product; and the list wrapper
// TListaLancamento.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <boost/json/value.hpp>
#include <string>
#include <vector>

#include "entities/descriptor.h"
#include "entities/envelope_reader.h"

namespace entities {

struct TItensLancamentoComplemento {
  std::string FCd_Produto_Complemento;

  static const ClassInfo& Class();
};

struct TItensLancamento {
  std::string FCd_Produto;
  std::string FQtd_Produto;
  std::string FCd_Local_Rest;
  std::string FCd_Operador;
  std::string FObservacao;
  std::string FAo_Cortesia;
  std::string FCd_Operador_Cortesia;
  std::vector<TItensLancamentoComplemento> FItensLancamentoComplemento;

  static const ClassInfo& Class();
};

struct TLancamento {
  std::string FCd_Cliente;
  std::string FCd_Comanda;
  std::string FCd_Local_Rest;
  std::vector<TItensLancamento> FItensLancamento;

  static const ClassInfo& Class();
};

struct TListaLancamento {
  std::vector<TLancamento> FListaLancamento;

  static const ClassInfo& Class();
};

// The list a device sent, no list for JSON null, or why the value was refused.
ReadResult<TListaLancamento> JSONToLancamento(const boost::json::value& value);

}  // namespace entities
