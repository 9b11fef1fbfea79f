// Unit utTabela_Preco: TTabela_Preco, a price table entry; and the list wrapper TListaTabela_Preco.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TTabela_Preco {
  std::string FAo_Vl_Custo;
  std::string FLucro_Produto;
  std::string FNreg_Itens;
  std::string FCd_Tabela;
  std::string FCd_Grupo;
  std::string FCd_Categoria;
  std::string FSupervisao;
  std::string FNivel_Aprovacao;
  std::string FCor;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaTabela_Preco {
  std::vector<TTabela_Preco> FListaTabela_Preco;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string Tabela_PrecoToJSON(const TListaTabela_Preco* list);

}  // namespace entities
