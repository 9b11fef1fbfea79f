// The product picture list: one record per catalogue product with a current
// mobile picture, carrying a quality-30 copy of the picture as MIME Base64.
// Departs from the usual list in its columns (LINHA, CD_PRODUTO, IMAGEM), its
// count field (FQtd_Imagem), the operator's copy folder (emptied whenever the
// statement gave rows, count call included) and a per-row guard: a picture that
// fails, whatever the reason, leaves FImagem empty and an "Erro na imagem: "
// line, and the list goes on (picture_copies.h).
#include "entities/ut_imagem_produto.h"
#include "server/lists/list_catalogue.h"
#include "server/lists/picture_copies.h"
#include "server/lists/produto_statements.h"
#include "server/server_methods.h"

namespace server {
namespace {

using entities::TImagem_Produto;
using entities::TListaImagem_Produto;

const std::string_view kImagemColumns[] = {"CD_PRODUTO", "IMAGEM"};

const lists::List<TListaImagem_Produto, TImagem_Produto, lists::PictureCall> kImagemProduto{
    .items = &TListaImagem_Produto::FListaImagem_Produto,
    .select = [](const lists::ListCall &call,
                 const lists::PictureCall &) { return lists::ImagemProdutoSelect(call); },
    .key = "IMAGEM",
    .columns = {std::begin(kImagemColumns), std::end(kImagemColumns)},
    .fields = {{"CD_PRODUTO", &TImagem_Produto::FCd_Produto}, {"LINHA", &TImagem_Produto::FLinha}},
    .count_field = &TImagem_Produto::FQtd_Imagem,
    .count_prefix = "Preparando para receber imagens. Total: ",
    .row_line = {{"", "LINHA"}, {" - Obtendo imagem: ", "IMAGEM"}, {" do produto: ", "CD_PRODUTO"}},
    .closing = "Atualização de imagens de produto - Processo Finalizado.",
    .prelude = [](const lists::ListContext &context, const lists::ListCall &call,
                  lists::PictureCall &pictures) { pictures.Begin(context, call); },
    .fill = [](TImagem_Produto &record, const lists::Row &row,
               lists::PictureCall &pictures) { pictures.Fill(record.FImagem, row.Text("IMAGEM")); },
};

// The count call empties the folder too, when there were rows (it always has one: QTD).
std::unique_ptr<TListaImagem_Produto> RunImagemProduto(TServerMethods1 &module,
                                                       const lists::ListCall &call) {
  lists::PictureCall pictures;
  auto list = lists::Run(lists::ContextOf(module), kImagemProduto, call, pictures);
  pictures.Finish(list != nullptr);
  return list;
}

}  // namespace

namespace lists {

Entries ImagemProdutoLists() {
  Entries entries;
  AddList<TListaImagem_Produto>(
      entries, "Imagem_Produto",
      Arguments<&ListCall::vCd_Operador, &ListCall::vTipo, &ListCall::vInicio, &ListCall::vFim>{},
      RunImagemProduto);
  return entries;
}

}  // namespace lists

}  // namespace server
