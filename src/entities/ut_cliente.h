// Unit utCliente: TCliente, a customer; TEnderecoCliente, an address of a customer;
// TContatoCliente, a contact person of a customer; and the list wrapper TListaCliente.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TEnderecoCliente {
  std::string FCd_Endereco;
  std::string FCd_Cliente;
  std::string FDs_Endereco;
  std::string FBairro;
  std::string FCidade;
  std::string FCEP;
  std::string FEstado;
  std::string FPonto_Ref;
  std::string FTp_Endereco;
  std::string FDs_Tipo_Endereco;

  static const ClassInfo& Class();
};

struct TContatoCliente {
  std::string FCd_Contato;
  std::string FCd_Cliente;
  std::string FNo_Contato;
  std::string FTelefone;
  std::string FRamal;
  std::string FEmail;

  static const ClassInfo& Class();
};

struct TCliente {
  std::string FCd_Cliente;
  std::string FCd_Categoria;
  std::string FDs_Categoria;
  std::string FNome_Cliente;
  std::string FApelido;
  std::string FCPF;
  std::string FTelefone;
  std::string FCelular;
  std::string FEmail;
  std::string FConsumidorFinal;
  std::string FTabela_Preco;
  std::string FQtd_Registro;
  std::string FLimite_Desconto;
  std::vector<TEnderecoCliente> FEnderecoCliente;
  std::vector<TContatoCliente> FContatoCliente;

  static const ClassInfo& Class();
};

struct TListaCliente {
  std::vector<TCliente> FListaCliente;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string ClienteToJSON(const TListaCliente* list);

}  // namespace entities
