// Unit utOperador: TOperador, an operator (device user) and his sales settings; and the list
// wrapper TListaOperador.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TOperador {
  std::string FCd_Operador;
  std::string FNo_Operador;
  std::string FSenha;
  std::string FSupervisao;
  std::string FNivel_Aprovacao;
  std::string FCd_Categoria;
  std::string FTabela_Preco;
  std::string FAo_Ambiental;
  std::string FCd_Estoque;
  std::string FAo_Libera_Rel_Comissao;
  std::string FQtd_Registro;
  std::string FAo_Ordem_Sequencial;

  static const ClassInfo& Class();
};

struct TListaOperador {
  std::vector<TOperador> FListaOperador;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string OperadorToJSON(const TListaOperador* list);

}  // namespace entities
