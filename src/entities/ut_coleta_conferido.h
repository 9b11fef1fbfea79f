// Unit utColetaConferido: TColetaConferido, a checked collection sent by a device;
// TFotoColetaConferido, a photo taken during the check; TItemColetaConferido, the status given to a
// collection item; TItemColetaRecClass, the classification given to a recyclable item;
// TColetaObservacaoReciclado, an observation on a recyclable item; TColetaObservacaoResiduo, an
// observation on the collection; and the list wrapper TListaColetaConferido.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <boost/json/value.hpp>
#include <string>
#include <vector>

#include "entities/descriptor.h"
#include "entities/envelope_reader.h"

namespace entities {

struct TFotoColetaConferido {
  std::string FDt_Foto;
  std::string FFoto;
  std::string FCd_Item_Coleta_Reciclado;

  static const ClassInfo& Class();
};

struct TItemColetaConferido {
  std::string FCd_Item;
  std::string FStatus;

  static const ClassInfo& Class();
};

struct TItemColetaRecClass {
  std::string FCd_Item;
  std::string FCd_Coleta_Tipo_Classificacao;

  static const ClassInfo& Class();
};

struct TColetaObservacaoReciclado {
  std::string FObservacao;
  std::string FDt_Observacao;
  std::string FCd_Operador;
  std::string FCd_Produto;
  std::string FCd_Coleta_Nota_Classificacao;
  std::string FCd_Item_Coleta_Reciclado;

  static const ClassInfo& Class();
};

struct TColetaObservacaoResiduo {
  std::string FObservacao;
  std::string FDt_Observacao;
  std::string FCd_Operador;
  std::string FCd_Coleta;

  static const ClassInfo& Class();
};

struct TColetaConferido {
  std::string FCd_Coleta;
  std::string FTipo;
  std::string FConfere_Peso_Nota;
  std::vector<TFotoColetaConferido> FFotoColetaConferido;
  std::vector<TItemColetaConferido> FItemColetaConferido;
  std::vector<TItemColetaRecClass> FItemColetaRecClass;
  std::vector<TColetaObservacaoReciclado> FColetaObservacaoReciclado;
  std::vector<TColetaObservacaoResiduo> FColetaObservacaoResiduo;

  static const ClassInfo& Class();
};

struct TListaColetaConferido {
  std::vector<TColetaConferido> FListaColetaConferido;

  static const ClassInfo& Class();
};

// The list a device sent, no list for JSON null, or why the value was refused.
ReadResult<TListaColetaConferido> JSONToColetaConferido(const boost::json::value& value);

}  // namespace entities
