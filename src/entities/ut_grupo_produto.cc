/*
 * Describes product groups and their list for writing to devices. Class() builds each ClassInfo
 * once, and Grupo_ProdutoToJSON passes the list pointer to EnvelopeText, typed on
 * TListaGrupo_Produto.
 */
#include "entities/ut_grupo_produto.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TGrupo_Produto::Class() {
  using R = TGrupo_Produto;
  // Four Text entries, FImagem among them, so the image travels as a string like every other
  // field.
  static const ClassInfo info = MakeClass<R>("utGrupo_Produto", "TGrupo_Produto",
                                             {
                                                 Text<&R::FCd_Grupo>("FCd_Grupo"),
                                                 Text<&R::FNo_Grupo>("FNo_Grupo"),
                                                 Text<&R::FImagem>("FImagem"),
                                                 Text<&R::FQtd_Registro>("FQtd_Registro"),
                                             });
  return info;
}

const ClassInfo& TListaGrupo_Produto::Class() {
  using R = TListaGrupo_Produto;
  static const ClassInfo info =
      MakeClass<R>("utGrupo_Produto", "TListaGrupo_Produto",
                   {
                       Array<&R::FListaGrupo_Produto>("FListaGrupo_Produto"),
                   });
  return info;
}

// The pointer is passed on unchecked, so a null list goes straight through.
std::string Grupo_ProdutoToJSON(const TListaGrupo_Produto* list) { return EnvelopeText(list); }

}  // namespace entities
