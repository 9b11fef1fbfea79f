// The restaurant lists that carry picture copies: the menu groups (each with the picture its
// CAMINHO_IMAGEM names) and the product pictures of the restaurant catalogue. Both share the
// operator's copy folder with the sales picture list; picture_copies.h runs the calls of one
// operator one after another, so one call never empties the folder under another.
#include "entities/ut_grupo_produto.h"
#include "entities/ut_imagem_produto.h"
#include "server/lists/list_catalogue.h"
#include "server/lists/picture_copies.h"
#include "server/lists/restaurante_statements.h"
#include "server/server_methods.h"

namespace server {
namespace {

using namespace entities;  // NOLINT: the record names are the list's vocabulary

void BeginPictures(const lists::ListContext& context, const lists::ListCall& call,
                   lists::PictureCall& pictures) {
  pictures.Begin(context, call);
}

const lists::List<TListaGrupo_Produto, TGrupo_Produto, lists::PictureCall> kGrupoRestaurante{
    .items = &TListaGrupo_Produto::FListaGrupo_Produto,
    .select = [](const lists::ListCall& call,
                 const lists::PictureCall&) { return lists::GrupoRestauranteSelect(call); },
    .key = "DS_GRUPO",
    .fields = {{"CD_GRUPO", &TGrupo_Produto::FCd_Grupo}, {"DS_GRUPO", &TGrupo_Produto::FNo_Grupo}},
    .count_field = &TGrupo_Produto::FQtd_Registro,
    .count_prefix = "Preparando para receber grupo. Total: ",
    .row_line = {{"Obtendo grupo: ", "DS_GRUPO"}},
    .closing = "Atualização de grupo - Processo Finalizado.",
    .prelude = BeginPictures,
    .fill =
        [](TGrupo_Produto& record, const lists::Row& row, lists::PictureCall& pictures) {
          pictures.Fill(record.FImagem, row.Text("CAMINHO_IMAGEM"));
        },
};

const std::string_view kImagemColumns[] = {"CD_PRODUTO", "IMAGEM"};

const lists::List<TListaImagem_Produto, TImagem_Produto, lists::PictureCall>
    kImagemProdutoRestaurante{
        .items = &TListaImagem_Produto::FListaImagem_Produto,
        .select =
            [](const lists::ListCall& call, const lists::PictureCall&) {
              return lists::ImagemProdutoRestauranteSelect(call);
            },
        .key = "IMAGEM",
        .columns = {std::begin(kImagemColumns), std::end(kImagemColumns)},
        .fields = {{"CD_PRODUTO", &TImagem_Produto::FCd_Produto},
                   {"LINHA", &TImagem_Produto::FLinha}},
        .count_field = &TImagem_Produto::FQtd_Imagem,
        .count_prefix = "Preparando para receber imagens. Total: ",
        .row_line = {{"", "LINHA"},
                     {" - Obtendo imagem: ", "IMAGEM"},
                     {" do produto: ", "CD_PRODUTO"}},
        .closing = "Atualização de imagens de produto - Processo Finalizado.",
        .prelude = BeginPictures,
        .fill =
            [](TImagem_Produto& record, const lists::Row& row, lists::PictureCall& pictures) {
              pictures.Fill(record.FImagem, row.Text("IMAGEM"));
            },
    };

// Runs a picture list; the folder is emptied also by a call that listed rows without copying a
// picture (the count call).
template <class L, class R>
lists::ListRun<L> WithPictures(const lists::List<L, R, lists::PictureCall>& list) {
  return [&list](TServerMethods1& module, const lists::ListCall& call) {
    lists::PictureCall pictures;
    auto result = lists::Run(lists::ContextOf(module), list, call, pictures);
    pictures.Finish(result != nullptr);
    return result;
  };
}

}  // namespace

namespace lists {

Entries RestaurantePictureLists() {
  Entries entries;
  AddList(entries, "Grupo_Restaurante", kWindowed, WithPictures(kGrupoRestaurante));
  AddList(entries, "ImagemProduto_Restaurante", kWindowed, WithPictures(kImagemProdutoRestaurante));
  return entries;
}

}  // namespace lists

}  // namespace server
