// Unit utEspelho_Entrada: TEspelho_Entrada, a goods-receipt document to be checked;
// TItensEspelho_Entrada, a product line of a goods receipt; and the list wrapper
// TListaEspelho_Entrada.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TItensEspelho_Entrada {
  std::string FCd_Produto;
  std::string FCd_Codigo_Barra;
  std::string FCd_Codigo_Original;
  std::string FNo_Produto;
  std::string FCd_Unidade;
  std::string FDs_Unidade;
  std::string FUtiliza_Lote;
  std::string FQuantidade;
  std::string FNreg;
  std::string FLote_Automatico;
  std::string FObriga_Vencimento;

  static const ClassInfo& Class();
};

struct TEspelho_Entrada {
  std::string FNr_Entrada;
  std::string FDt_Entrada;
  std::string FCd_Fornecedor;
  std::string FNo_Fornecedor;
  std::string FNr_Documento;
  std::string FQtd_Registro;
  std::vector<TItensEspelho_Entrada> FItensEspelho_Entrada;

  static const ClassInfo& Class();
};

struct TListaEspelho_Entrada {
  std::vector<TEspelho_Entrada> FListaEspelho_Entrada;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string Espelho_EntradaToJSON(const TListaEspelho_Entrada* list);

}  // namespace entities
