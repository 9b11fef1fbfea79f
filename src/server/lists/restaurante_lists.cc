// The restaurant lists a waiter's tablet downloads: open tabs, tables and service places, the
// restaurant catalogue of the operator's main warehouse, the complements of each product and
// the products of each weekday. The menu groups and the product pictures, which carry picture
// copies, are in restaurante_picture_lists.cc.
#include "entities/ut_comanda.h"
#include "entities/ut_mesa.h"
#include "entities/ut_produto.h"
#include "entities/ut_produto_complemento.h"
#include "entities/ut_produto_semana.h"
#include "server/lists/list_catalogue.h"
#include "server/lists/restaurante_statements.h"

namespace server {
namespace {

using namespace entities;  // NOLINT: the record names are the list's vocabulary

const lists::List<TListaComanda, TComanda> kComanda{
    .items = &TListaComanda::FListaComanda,
    .select = lists::ComandaSelect,
    .key = "CD_COMANDA",
    .fields = {{"CD_COMANDA", &TComanda::FCd_Comanda}, {"NR_COMANDA", &TComanda::FNr_Comanda}},
    .count_field = &TComanda::FQtd_Registro,
    .count_prefix = "Preparando para receber comanda. Total: ",
    .row_line = {{"Obtendo comanda: ", "NR_COMANDA"}},
    .closing = "Atualização de comanda - Processo Finalizado.",
};

const lists::List<TListaMesa, TMesa> kMesa{
    .items = &TListaMesa::FListaMesa,
    .select = lists::MesaSelect,
    .key = "CD_LOCAL_REST",
    .fields = {{"CD_LOCAL_REST", &TMesa::FCd_Local_Rest},
               {"NR_LOCAL_REST", &TMesa::FNr_Local_Rest},
               {"DESCRICAO", &TMesa::FDescricao}},
    .count_field = &TMesa::FQtd_Registro,
    .count_prefix = "Preparando para receber mesa. Total: ",
    .row_line = {{"Obtendo mesa: ", "DESCRICAO"}},
    .closing = "Atualização de mesa - Processo Finalizado.",
};

// The price goes to FValor only; cost, dynamic fields, account, observation flag, additional
// code and picture stay empty.
const lists::List<TListaProduto, TProduto> kProdutoRestaurante{
    .items = &TListaProduto::FListaProduto,
    .select = lists::ProdutoRestauranteSelect,
    .key = "CD_PRODUTO",
    .fields =
        {
            {"CD_PRODUTO", &TProduto::FCd_Produto},
            {"CD_PRODUTO_ORIGINAL", &TProduto::FCd_Original},
            {"CODIGO_BARRA", &TProduto::FCd_Barra},
            {"NO_PRODUTO", &TProduto::FNo_Produto},
            {"VL_VENDA", &TProduto::FValor},
            {"CD_GRUPO", &TProduto::FCd_Grupo},
            {"QTD_MINIMA", &TProduto::FQtd_Minima},
            {"AO_MULTIPLO_VENDA_MINIMA", &TProduto::FAo_Multiplo_Venda_Minima},
            {"QTD_ESTOQUE", &TProduto::FQtd_Estoque},
            {"CD_ESTOQUE", &TProduto::FCd_Estoque},
        },
    .count_field = &TProduto::FQtd_Registro,
    .count_prefix = "Preparando para receber produtos. Total: ",
    .row_line = {{"Obtendo Produto: ", "NO_PRODUTO"}},
    .closing = "Produto - Processo Finalizado.",
};

// No count line and no row line.
const lists::List<TListaProdutoComplemento, TProdutoComplemento> kProdutoComplemento{
    .items = &TListaProdutoComplemento::FListaProdutoComplemento,
    .select = lists::ProdutoComplementoSelect,
    .key = "CD_PRODUTO_COMPLEMENTO",
    .fields = {{"CD_PRODUTO_COMPLEMENTO", &TProdutoComplemento::FCd_Produto_Complemento},
               {"CD_PRODUTO", &TProdutoComplemento::FCd_Produto},
               {"DESCRICAO", &TProdutoComplemento::FDescricao},
               {"VALOR", &TProdutoComplemento::FValor}},
    .count_field = &TProdutoComplemento::FQtd_Registro,
    .closing = "Atualização de complementos - Processo Finalizado.",
};

// One record per product and weekday; the name is read for the log line only.
const lists::List<TListaProduto_Semana, TProduto_Semana> kProdutoSemana{
    .items = &TListaProduto_Semana::FListaProduto_Semana,
    .select = lists::ProdutoSemanaSelect,
    .key = "CD_PRODUTO",
    .fields = {{"CD_PRODUTO", &TProduto_Semana::FCd_Produto},
               {"DIA_SEMANA", &TProduto_Semana::FDia_Semana}},
    .count_field = &TProduto_Semana::FQtd_Registro,
    .count_prefix = "Preparando para receber produtos da semana. Total: ",
    .row_line = {{"Obtendo Produto da semana: ", "NO_PRODUTO"}},
    .closing = "Produto semana - Processo Finalizado.",
};

}  // namespace

namespace lists {

Entries RestauranteLists() {
  Entries entries;
  AddList(entries, "Comanda", kWindowed, kComanda);
  AddList(entries, "Mesa", kWindowed, kMesa);
  AddList(entries, "ProdutoComplemento", kWindowed, kProdutoComplemento);
  AddList(entries, "Produto_Restaurante", kWindowed, kProdutoRestaurante);
  AddList(entries, "Produto_Semana", kWindowed, kProdutoSemana);
  return entries;
}

}  // namespace lists

}  // namespace server
