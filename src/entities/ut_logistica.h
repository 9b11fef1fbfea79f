// Unit utLogistica: TLogistica, a delivery or pick-up; TItensLogistica, a product line of a
// delivery; TVolumeLogistica, a packed volume of a delivery; TVolumeItensLogistica, a product
// quantity inside a volume; TLogisticaFoto, a photo of a delivery; and the list wrapper
// TListaLogistica.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <boost/json/value.hpp>
#include <string>
#include <vector>

#include "entities/descriptor.h"
#include "entities/envelope_reader.h"

namespace entities {

struct TItensLogistica {
  std::string FNreg_Itens;
  std::string FNreg_Conferencia;
  std::string FCd_Produto;
  std::string FNo_Produto;
  std::string FQuantidade;
  std::string FQuantidade_Original;
  std::string FCd_Item_Logistica;

  static const ClassInfo& Class();
};

struct TLogisticaFoto {
  std::string FFoto;
  std::string FDt_Foto;
  std::string FLatitude;
  std::string FLongitude;
  std::string FTipo_Foto;

  static const ClassInfo& Class();
};

struct TVolumeItensLogistica {
  std::string FCd_Volume_Itens_Logistica;
  std::string FCd_Item_Logistica;
  std::string FQuantidade;

  static const ClassInfo& Class();
};

struct TVolumeLogistica {
  std::string FCd_Volume_Logistica;
  std::string FNr_Volume;
  std::string FCodigo_Barra;
  std::vector<TVolumeItensLogistica> FVolumeItensLogistica;

  static const ClassInfo& Class();
};

struct TLogistica {
  std::string FCd_Logistica;
  std::string FTipo_Venda;
  std::string FNr_Venda;
  std::string FStatus;
  std::string FTipo;
  std::string FCd_Cliente;
  std::string FNreg_Endereco;
  std::string FCd_Transportadora;
  std::string FCd_Romaneio;
  std::string FNr_Nota;
  std::string FDt_Designacao;
  std::string FObs_Designacao;
  std::string FCd_Retirada;
  std::string FQtd_Registro;
  std::string FLatitude;
  std::string FLongitude;
  std::string FCd_Fornecedor;
  std::string FObs_Entrega;
  std::string FAssinatura_Romaneio;
  std::string FAssinatura_Imagem;
  std::string FDt_Entrega;
  std::vector<TItensLogistica> FItensLogistica;
  std::vector<TLogisticaFoto> FLogisticaFoto;
  std::vector<TVolumeLogistica> FVolumeLogistica;

  static const ClassInfo& Class();
};

struct TListaLogistica {
  std::vector<TLogistica> FListaLogistica;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string LogisticaToJSON(const TListaLogistica* list);
// The list a device sent, no list for JSON null, or why the value was refused.
ReadResult<TListaLogistica> JSONToLogistica(const boost::json::value& value);

}  // namespace entities
