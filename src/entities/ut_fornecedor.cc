/*
 * Gives the supplier record and its list wrapper their descriptors for writing to devices.
 * TFornecedor maps ten text members, and TListaFornecedor wraps a vector of them as one Array
 * entry. FornecedorToJSON passes the list pointer, typed on TListaFornecedor, to EnvelopeText.
 */
#include "entities/ut_fornecedor.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TFornecedor::Class() {
  using R = TFornecedor;
  // Each Text entry pairs a member pointer, which the compiler checks, with the key written for
  // it. The key is a plain literal, so a misspelling still compiles and only changes the key.
  static const ClassInfo info = MakeClass<R>("utFornecedor", "TFornecedor",
                                             {
                                                 Text<&R::FCd_Fornecedor>("FCd_Fornecedor"),
                                                 Text<&R::FDs_Fornecedor>("FDs_Fornecedor"),
                                                 Text<&R::FEndereco>("FEndereco"),
                                                 Text<&R::FBairro>("FBairro"),
                                                 Text<&R::FCEP>("FCEP"),
                                                 Text<&R::FCidade>("FCidade"),
                                                 Text<&R::FEstado>("FEstado"),
                                                 Text<&R::FTelefone>("FTelefone"),
                                                 Text<&R::FCelular>("FCelular"),
                                                 Text<&R::FQtd_Registro>("FQtd_Registro"),
                                             });
  return info;
}

const ClassInfo& TListaFornecedor::Class() {
  using R = TListaFornecedor;
  static const ClassInfo info = MakeClass<R>("utFornecedor", "TListaFornecedor",
                                             {
                                                 Array<&R::FListaFornecedor>("FListaFornecedor"),
                                             });
  return info;
}

// No null check here: a null list reaches EnvelopeText as is.
std::string FornecedorToJSON(const TListaFornecedor* list) { return EnvelopeText(list); }

}  // namespace entities
