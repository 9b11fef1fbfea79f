/*
 * Builds the descriptors of the customer unit that the envelope reader and writer walk. Each
 * Class() fills a function-local static on its first call and returns that same object afterwards,
 * so classes can be told apart by address. The order of the entries is the order in which the
 * writer emits fields, and each name string is the key the reader matches in "fields".
 */
#include "entities/ut_cliente.h"

#include "entities/envelope_writer.h"

namespace entities {

// Address records hold only texts, so they are leaves of the envelope and nest no further.
const ClassInfo& TEnderecoCliente::Class() {
  using R = TEnderecoCliente;
  static const ClassInfo info = MakeClass<R>("utCliente", "TEnderecoCliente",
                                             {
                                                 Text<&R::FCd_Endereco>("FCd_Endereco"),
                                                 Text<&R::FCd_Cliente>("FCd_Cliente"),
                                                 Text<&R::FDs_Endereco>("FDs_Endereco"),
                                                 Text<&R::FBairro>("FBairro"),
                                                 Text<&R::FCidade>("FCidade"),
                                                 Text<&R::FCEP>("FCEP"),
                                                 Text<&R::FEstado>("FEstado"),
                                                 Text<&R::FPonto_Ref>("FPonto_Ref"),
                                                 Text<&R::FTp_Endereco>("FTp_Endereco"),
                                                 Text<&R::FDs_Tipo_Endereco>("FDs_Tipo_Endereco"),
                                             });
  return info;
}

const ClassInfo& TContatoCliente::Class() {
  using R = TContatoCliente;
  static const ClassInfo info = MakeClass<R>("utCliente", "TContatoCliente",
                                             {
                                                 Text<&R::FCd_Contato>("FCd_Contato"),
                                                 Text<&R::FCd_Cliente>("FCd_Cliente"),
                                                 Text<&R::FNo_Contato>("FNo_Contato"),
                                                 Text<&R::FTelefone>("FTelefone"),
                                                 Text<&R::FRamal>("FRamal"),
                                                 Text<&R::FEmail>("FEmail"),
                                             });
  return info;
}

// A customer's two arrays are written after its thirteen texts, in the listed order. For example,
// a customer with id 2, two addresses and one contact gives the addresses ids 3 and 4, the contact
// id 5, and the next customer id 6.
const ClassInfo& TCliente::Class() {
  using R = TCliente;
  static const ClassInfo info = MakeClass<R>("utCliente", "TCliente",
                                             {
                                                 Text<&R::FCd_Cliente>("FCd_Cliente"),
                                                 Text<&R::FCd_Categoria>("FCd_Categoria"),
                                                 Text<&R::FDs_Categoria>("FDs_Categoria"),
                                                 Text<&R::FNome_Cliente>("FNome_Cliente"),
                                                 Text<&R::FApelido>("FApelido"),
                                                 Text<&R::FCPF>("FCPF"),
                                                 Text<&R::FTelefone>("FTelefone"),
                                                 Text<&R::FCelular>("FCelular"),
                                                 Text<&R::FEmail>("FEmail"),
                                                 Text<&R::FConsumidorFinal>("FConsumidorFinal"),
                                                 Text<&R::FTabela_Preco>("FTabela_Preco"),
                                                 Text<&R::FQtd_Registro>("FQtd_Registro"),
                                                 Text<&R::FLimite_Desconto>("FLimite_Desconto"),
                                                 Array<&R::FEnderecoCliente>("FEnderecoCliente"),
                                                 Array<&R::FContatoCliente>("FContatoCliente"),
                                             });
  return info;
}

// The list's single array is its first array field, so RecordCount counts customers when
// AppendEnvelope reserves space.
const ClassInfo& TListaCliente::Class() {
  using R = TListaCliente;
  static const ClassInfo info = MakeClass<R>("utCliente", "TListaCliente",
                                             {
                                                 Array<&R::FListaCliente>("FListaCliente"),
                                             });
  return info;
}

// A null list gives the text null. Otherwise the buffer is reserved from the bytes per customer of
// the previous TListaCliente envelope, plus an eighth, before the envelope is written.
std::string ClienteToJSON(const TListaCliente* list) { return EnvelopeText(list); }

}  // namespace entities
