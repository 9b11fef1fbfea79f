// Unit utOrdemServico: TOrdemServico, a service of a service order, as the technicians see it;
// TOrdemServicoApropriado, an appropriation of the item to an operator; TOrdemServicoHora, a worked
// time span with its positions; TOrdemServicoFoto, a photo of the service; and the list wrapper
// TListaOrdemServico.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <boost/json/value.hpp>
#include <string>
#include <vector>

#include "entities/descriptor.h"
#include "entities/envelope_reader.h"

namespace entities {

struct TOrdemServicoHora {
  std::string FCd_Ordem_Servico_Hora;
  std::string FNreg_Mobile;
  std::string FHora_Inicio;
  std::string FHora_Fim;
  std::string FObservacao;
  std::string FLatitude_Ini;
  std::string FLongitude_Ini;
  std::string FLatitude_Fim;
  std::string FLongitude_Fim;

  static const ClassInfo& Class();
};

struct TOrdemServicoApropriado {
  std::string FCd_Serv_Apro_Orc;
  std::string FCd_Operador;
  std::string FDt_Ini_Prev;
  std::string FDt_Fim_Prev;
  std::string FDt_Ini_Real;
  std::string FDt_Fim_Real;
  std::string FStatus;
  std::string FObservacao_Operador;
  std::vector<TOrdemServicoHora> FOrdemServicoHora;

  static const ClassInfo& Class();
};

struct TOrdemServicoFoto {
  std::string FImagem;
  std::string FDataFoto;
  std::string FLatitude;
  std::string FLongitude;

  static const ClassInfo& Class();
};

struct TOrdemServico {
  std::string FNreg;
  std::string FTipo;
  std::string FCd_Cotacao;
  std::string FCd_Sequencia;
  std::string FCd_Servico;
  std::string FNo_Servico;
  std::string FCd_Cliente;
  std::string FNo_Cliente;
  std::string FCd_Indice;
  std::string FNo_Indice;
  std::string FQtd_Horas;
  std::string FQtd_Horas_Tratada;
  std::string FObservacao;
  std::string FPlaca;
  std::string FQtd_Registro;
  std::string FImagem_Assinatura;
  std::string FCodigo_Mobile;
  std::string FCd_Numero_Serie;
  std::string FMarca;
  std::string FDefeito;
  std::string FDt_Previsao;
  std::string FNo_Contato;
  std::string FTelefone;
  std::string FEndereco;
  std::string FApropriado_Outro_Operador;
  std::vector<TOrdemServicoApropriado> FOrdemServicoApropriado;
  std::vector<TOrdemServicoFoto> FOrdemServicoFoto;

  static const ClassInfo& Class();
};

struct TListaOrdemServico {
  std::vector<TOrdemServico> FListaOrdemServico;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string OrdemServicoToJSON(const TListaOrdemServico* list);
// The list a device sent, no list for JSON null, or why the value was refused.
ReadResult<TListaOrdemServico> JSONToOrdemServico(const boost::json::value& value);

}  // namespace entities
