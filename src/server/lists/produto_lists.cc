// The sales catalogue lists: products, groups, stock, barcodes at goods
// receipt, quantity tiers, contract prices and price tables. Pictures are in
// imagem_produto_list.cc.
#include <cmath>
#include <variant>

#include "base/input_error.h"
#include "entities/ut_codigo_barra.h"
#include "entities/ut_contrato_produto.h"
#include "entities/ut_escalonado.h"
#include "entities/ut_estoque.h"
#include "entities/ut_grupo_produto.h"
#include "entities/ut_produto.h"
#include "entities/ut_tabela_preco.h"
#include "server/lists/list_catalogue.h"
#include "server/lists/produto_statements.h"
#include "server/statement_text.h"
#include "text/decimal_text.h"

namespace server {
namespace {

using namespace entities;  // NOLINT: the record names are the list's vocabulary

// Product rows keyed by CD_PRODUTO: each pair names a column and the TProduto field it fills, so
// VL_VENDA fills both FValor and FMenorValor. Each row_line pair is a fixed text followed by the
// column that completes it, here the product name. This is the only list shown that sets a
// separator.
const lists::List<TListaProduto, TProduto> kProduto{
    .items = &TListaProduto::FListaProduto,
    .select = lists::ProdutoSelect,
    .key = "CD_PRODUTO",
    .fields =
        {
            {"CD_PRODUTO", &TProduto::FCd_Produto},
            {"CD_PRODUTO_ORIGINAL", &TProduto::FCd_Original},
            {"CODIGO_BARRA", &TProduto::FCd_Barra},
            {"NO_PRODUTO", &TProduto::FNo_Produto},
            {"VL_VENDA", &TProduto::FValor},
            {"VL_VENDA", &TProduto::FMenorValor},
            {"CD_GRUPO", &TProduto::FCd_Grupo},
            {"QTD_MINIMA", &TProduto::FQtd_Minima},
            {"AO_MULTIPLO_VENDA_MINIMA", &TProduto::FAo_Multiplo_Venda_Minima},
            {"QTD_ESTOQUE", &TProduto::FQtd_Estoque},
            {"VL_CUSTO", &TProduto::FVl_Custo},
            {"CD_ESTOQUE", &TProduto::FCd_Estoque},
            {"DINAMICO1", &TProduto::FDinamico1},
            {"DINAMICO2", &TProduto::FDinamico2},
            {"DINAMICO3", &TProduto::FDinamico3},
            {"DINAMICO4", &TProduto::FDinamico4},
            {"DINAMICO5", &TProduto::FDinamico5},
            {"DINAMICO6", &TProduto::FDinamico6},
            {"DINAMICO7", &TProduto::FDinamico7},
            {"DINAMICO8", &TProduto::FDinamico8},
            {"CD_PLANO_CONTAS_PRODUTO", &TProduto::FCd_Plano_Contas_Produto},
            {"OBRIGA_OBSERVACAO_VENDA_MOBILE", &TProduto::FObriga_Observacao_Venda_Mobile},
            {"CD_PRODUTO_ADICIONAL", &TProduto::FCd_Adicional},
        },
    .count_field = &TProduto::FQtd_Registro,
    .count_prefix = "Preparando para receber produtos. Total: ",
    .row_line = {{"Obtendo Produto: ", "NO_PRODUTO"}},
    .closing = "Produto - Processo Finalizado.",
    .separator = lists::kLongSeparator,
};

// Groups put DS_GRUPO into FNo_Grupo, and the row line shows that description rather than the
// code.
const lists::List<TListaGrupo_Produto, TGrupo_Produto> kGrupoProduto{
    .items = &TListaGrupo_Produto::FListaGrupo_Produto,
    .select = lists::GrupoProdutoSelect,
    .key = "CD_GRUPO",
    .fields = {{"CD_GRUPO", &TGrupo_Produto::FCd_Grupo}, {"DS_GRUPO", &TGrupo_Produto::FNo_Grupo}},
    .count_field = &TGrupo_Produto::FQtd_Registro,
    .count_prefix = "Preparando para receber grupo. Total: ",
    .row_line = {{"Obtendo grupo: ", "DS_GRUPO"}},
    .closing = "Atualização de grupo de produto - Processo Finalizado.",
};

// Stock rows carry only the product code and its quantity, so the row line shows the code; no name
// is selected.
const lists::List<TListaEstoque, TEstoque> kEstoque{
    .items = &TListaEstoque::FListaEstoque,
    .select = lists::EstoqueSelect,
    .key = "CD_PRODUTO",
    .fields = {{"CD_PRODUTO", &TEstoque::FCd_Produto}, {"QTD_ESTOQUE", &TEstoque::FQuantidade}},
    .count_field = &TEstoque::FQtd_Registro,
    .count_prefix = "Preparando para receber estoque. Total: ",
    .row_line = {{"Obtendo estoque do produto: ", "CD_PRODUTO"}},
    .closing = "Atualização de estoque - Processo Finalizado.",
};

// Barcode rows map CODIGO_BARRA and QUANTIDADE beside the product code; the row line names the
// barcode rather than the product.
const lists::List<TListaCodigo_Barra, TCodigo_Barra> kCodigoBarra{
    .items = &TListaCodigo_Barra::FListaCodigo_Barra,
    .select = lists::CodigoBarraSelect,
    .key = "CD_PRODUTO",
    .fields = {{"CD_PRODUTO", &TCodigo_Barra::FCd_Produto},
               {"CODIGO_BARRA", &TCodigo_Barra::FCodigo_Barra},
               {"QUANTIDADE", &TCodigo_Barra::FQuantidade}},
    .count_field = &TCodigo_Barra::FQtd_Registro,
    .count_prefix = "Preparando para receber código de barra. Total: ",
    .row_line = {{"Obtendo código de barra: ", "CODIGO_BARRA"}},
    .closing = "Código de barra - Processo Finalizado.",
};

// The tiers of one product, by their own statement (it ends in an ORDER BY).
void EscalonadoItens(std::string &sql, const TEscalonado &parent) {
  // The statement reads parent.FCd_Produto, so it is only meaningful once that field holds the
  // parent row's code, and each parent gets its own query.
  sql = lists::EscalonadoItensStatement(parent.FCd_Produto);
}

// Tiers come in two levels: the parent row holds just CD_PRODUTO, and the children entry pairs
// FEscalonadoItens with EscalonadoItens and the columns of each tier (minimum and maximum
// quantity, tier price) read from that product's own statement.
const lists::List<TListaEscalonado, TEscalonado> kEscalonado{
    .items = &TListaEscalonado::FListaEscalonado,
    .select = lists::EscalonadoSelect,
    .key = "CD_PRODUTO",
    .fields = {{"CD_PRODUTO", &TEscalonado::FCd_Produto}},
    .children = {{&TEscalonado::FEscalonadoItens,
                  EscalonadoItens,
                  {
                      {"CD_ESCALONADO", &TEscalonadoItens::FCd_Escalonado},
                      {"QTD_MINIMA", &TEscalonadoItens::FQtd_Minima},
                      {"QTD_MAXIMA", &TEscalonadoItens::FQtd_Maxima},
                      {"VL_VENDA_ESCALONADO", &TEscalonadoItens::FValor},
                  }}},
    .count_field = &TEscalonado::FQtd_Registro,
    .count_prefix = "Preparando para receber escalonado. Total: ",
    .row_line = {{"Obtendo produto escalonado: ", "CD_PRODUTO"}},
    .closing = "Produtos escalonados - Processo Finalizado.",
};

// Contract rows are keyed by TIPO_ITEM rather than a code. CD_ITEM lands in FCd_Produto, and the
// row line has two pairs, naming the client and then the item.
const lists::List<TListaContratoProduto, TContratoProduto> kContratoProduto{
    .items = &TListaContratoProduto::FListaContratoProduto,
    .select = lists::ContratoProdutoSelect,
    .key = "TIPO_ITEM",
    .fields =
        {
            {"TIPO_ITEM", &TContratoProduto::FTipo_Item},
            {"NREG", &TContratoProduto::FNreg},
            {"CD_ITEM", &TContratoProduto::FCd_Produto},
            {"FORMA_VL", &TContratoProduto::FForma_Vl},
            {"VALOR", &TContratoProduto::FValor},
            {"AO_PERMITE_ALTERACAO_PED", &TContratoProduto::FAlteraValor},
            {"CD_CLIENTE", &TContratoProduto::FCd_Cliente},
            {"TIPO_CONTRATO", &TContratoProduto::FTp_Contrato},
        },
    .count_field = &TContratoProduto::FQtd_Registro,
    .count_prefix = "Preparando para receber contrato. Total: ",
    .row_line = {{"Obtendo Contrato - Cliente: ", "CD_CLIENTE"}, {" - Item: ", "CD_ITEM"}},
    .closing = "Contratos - Processo Finalizado.",
};

// The operator's record, read before the price-table statement: an unknown operator or one whose
// approval level cannot stand bare fails the call.
void TabelaPrecoPrelude(const lists::ListContext &context, const lists::ListCall &call,
                        lists::TabelaPrecoOperador &operador) {
  const lists::FirstRow row(context.connection,
                            lists::OperadorTabelaPrecoStatement(call.vCd_Operador));
  // No row for the operator ends the call with the same kInvalidStatement error and message that
  // NivelAprovacaoBare raises for a missing level.
  if (!row.found()) {
    throw db::Error(
        db::ErrorCategory::kInvalidStatement,
        "Nível de aprovação não informado para o operador " + std::string(call.vCd_Operador));
  }
  operador.supervisao = row.Text("SUPERVISAO");
  operador.cd_categoria = row.Text("CD_CATEGORIA");
  // An operator whose SUPERVISAO is exactly "N" never reaches NivelAprovacaoBare and leaves
  // nivel_aprovacao as it was; any other text requires a usable level.
  if (operador.supervisao != "N") {
    operador.nivel_aprovacao =
        lists::NivelAprovacaoBare(row.Cell("NIVEL_APROVACAO"), call.vCd_Operador);
  }
  // The date is taken last, after every check that can throw, and kept with the operator's data
  // for the price-table statement.
  operador.hoje = Today();
}

// The third type argument is the record TabelaPrecoPrelude fills, so the operator is read before
// this list's select. Among the lists shown, this is the only one with an opening text and a
// prelude, and it is keyed by CD_GRUPO.
const lists::List<TListaTabela_Preco, TTabela_Preco, lists::TabelaPrecoOperador> kTabelaPreco{
    .items = &TListaTabela_Preco::FListaTabela_Preco,
    .select = lists::TabelaPrecoSelect,
    .key = "CD_GRUPO",
    .fields =
        {
            {"AO_VL_CUSTO", &TTabela_Preco::FAo_Vl_Custo},
            {"LUCRO_PRODUTO", &TTabela_Preco::FLucro_Produto},
            {"NREG_ITENS", &TTabela_Preco::FNreg_Itens},
            {"COD_TABELA", &TTabela_Preco::FCd_Tabela},
            {"CD_GRUPO", &TTabela_Preco::FCd_Grupo},
            {"CD_CATEGORIA", &TTabela_Preco::FCd_Categoria},
            {"SUPERVISAO", &TTabela_Preco::FSupervisao},
            {"NIVEL_APROVACAO", &TTabela_Preco::FNivel_Aprovacao},
            {"COR", &TTabela_Preco::FCor},
        },
    .count_field = &TTabela_Preco::FQtd_Registro,
    .opening = "Inicializando tabela preço - Data: ",
    .opening_with_data = true,
    .count_prefix = "Preparando para receber tabela de preço. Total: ",
    .row_line = {{"Obtendo tabela de preço: ", "COD_TABELA"}},
    .closing = "Tabela de preço - Processo Finalizado.",
    .prelude = TabelaPrecoPrelude,
};

}  // namespace

namespace lists {

// Turns the level cell into text by its variant alternative. Every failure throws db::Error
// kInvalidStatement with the operator's code in the message.
std::string NivelAprovacaoBare(const db::Value &nivel, std::string_view vCd_Operador) {
  // A whole number converts directly, e.g. 3 gives "3".
  if (const auto *whole = std::get_if<int64_t>(&nivel)) return std::to_string(*whole);
  if (const auto *number = std::get_if<double>(&nivel)) {
    // A finite double is formatted with '.' as its decimal separator. NaN or infinity skips this
    // branch and, not being a string, reaches the final throw.
    if (std::isfinite(*number)) return text::FormatDecimal(*number, '.');
  }
  if (const auto *text = std::get_if<std::string>(&nivel)) {
    // A value the ERP stored, not one a device sent: a bad one is the database's fault.
    try {
      // BareInteger reports a bad text with base::InputError, which the picture_files header ties
      // to HTTP 400. Rethrowing as db::Error kInvalidStatement keeps bad.what() but reports the
      // fault as the database's.
      return BareInteger(*text, "Nível de aprovação do operador " + std::string(vCd_Operador));
    } catch (const base::InputError &bad) {
      throw db::Error(db::ErrorCategory::kInvalidStatement, bad.what());
    }
  }
  // Any other alternative of the cell ends here, as does a non-finite double.
  throw db::Error(db::ErrorCategory::kInvalidStatement,
                  "Nível de aprovação não informado para o operador " + std::string(vCd_Operador));
}

}  // namespace lists

namespace lists {

// Registers the seven catalogue lists under their list names, every one as kWindowed, each with
// its descriptor defined above.
Entries ProdutoLists() {
  Entries entries;
  lists::AddList(entries, "Produto", lists::kWindowed, kProduto);
  lists::AddList(entries, "Grupo_Produto", lists::kWindowed, kGrupoProduto);
  lists::AddList(entries, "Estoque", lists::kWindowed, kEstoque);
  lists::AddList(entries, "Codigo_Barra", lists::kWindowed, kCodigoBarra);
  lists::AddList(entries, "Escalonado", lists::kWindowed, kEscalonado);
  lists::AddList(entries, "ContratoProduto", lists::kWindowed, kContratoProduto);
  lists::AddList(entries, "Tabela_Preco", lists::kWindowed, kTabelaPreco);
  return entries;
}

}  // namespace lists

}  // namespace server
