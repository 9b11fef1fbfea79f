/*
 * Describes the price table entry TTabela_Preco and its list wrapper, and serializes a list
 * through EnvelopeText. Each Class() keeps its ClassInfo in a function-local static that is built
 * on the first call and shared afterwards.
 */
#include "entities/ut_tabela_preco.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TTabela_Preco::Class() {
  using R = TTabela_Preco;
  // Ten Text bindings in declaration order. Even FLucro_Produto and FNivel_Aprovacao are bound as
  // strings, so any numeric meaning is left to whoever reads the envelope.
  static const ClassInfo info = MakeClass<R>("utTabela_Preco", "TTabela_Preco",
                                             {
                                                 Text<&R::FAo_Vl_Custo>("FAo_Vl_Custo"),
                                                 Text<&R::FLucro_Produto>("FLucro_Produto"),
                                                 Text<&R::FNreg_Itens>("FNreg_Itens"),
                                                 Text<&R::FCd_Tabela>("FCd_Tabela"),
                                                 Text<&R::FCd_Grupo>("FCd_Grupo"),
                                                 Text<&R::FCd_Categoria>("FCd_Categoria"),
                                                 Text<&R::FSupervisao>("FSupervisao"),
                                                 Text<&R::FNivel_Aprovacao>("FNivel_Aprovacao"),
                                                 Text<&R::FCor>("FCor"),
                                                 Text<&R::FQtd_Registro>("FQtd_Registro"),
                                             });
  return info;
}

const ClassInfo& TListaTabela_Preco::Class() {
  using R = TListaTabela_Preco;
  static const ClassInfo info =
      MakeClass<R>("utTabela_Preco", "TListaTabela_Preco",
                   {
                       Array<&R::FListaTabela_Preco>("FListaTabela_Preco"),
                   });
  return info;
}

// Forwards the pointer unchanged, null included.
std::string Tabela_PrecoToJSON(const TListaTabela_Preco* list) { return EnvelopeText(list); }

}  // namespace entities
