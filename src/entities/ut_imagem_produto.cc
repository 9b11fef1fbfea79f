/*
 * Describes product images and their list for writing to devices. Each Class() builds a ClassInfo
 * once in a static, and Imagem_ProdutoToJSON passes the list pointer to EnvelopeText, typed on
 * TListaImagem_Produto.
 */
#include "entities/ut_imagem_produto.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TImagem_Produto::Class() {
  using R = TImagem_Produto;
  // FImagem, FQtd_Imagem and FLinha are Text entries alongside the product code, so the image and
  // both counts travel as strings.
  static const ClassInfo info = MakeClass<R>("utImagem_Produto", "TImagem_Produto",
                                             {
                                                 Text<&R::FCd_Produto>("FCd_Produto"),
                                                 Text<&R::FImagem>("FImagem"),
                                                 Text<&R::FQtd_Imagem>("FQtd_Imagem"),
                                                 Text<&R::FLinha>("FLinha"),
                                             });
  return info;
}

const ClassInfo& TListaImagem_Produto::Class() {
  using R = TListaImagem_Produto;
  static const ClassInfo info =
      MakeClass<R>("utImagem_Produto", "TListaImagem_Produto",
                   {
                       Array<&R::FListaImagem_Produto>("FListaImagem_Produto"),
                   });
  return info;
}

// The list pointer goes on unchecked.
std::string Imagem_ProdutoToJSON(const TListaImagem_Produto* list) { return EnvelopeText(list); }

}  // namespace entities
