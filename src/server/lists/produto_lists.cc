// The sales catalogue lists: products, groups, stock, barcodes at goods
// receipt, quantity tiers, contract prices and price tables. Pictures are in
// imagem_produto_list.cc.
#include <cmath>
#include <cstdio>
#include <ctime>
#include <variant>

#include "server/lists/list_query.h"
#include "server/lists/produto_statements.h"
#include "server/server_methods.h"
#include "text/decimal_text.h"

namespace server {
namespace {

using namespace entities;  // NOLINT: the record names are the list's vocabulary

const lists::ListSpec<TProduto> &ProdutoSpec() {
  static const lists::ListSpec<TProduto> spec = [] {
    lists::ListSpec<TProduto> s;
    s.key = "CD_PRODUTO";
    s.fields = {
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
    };
    s.count_prefix = "Preparando para receber produtos. Total: ";
    s.row_prefix = "Obtendo Produto: ";
    s.name_column = "NO_PRODUTO";
    s.closing = "Produto - Processo Finalizado.";
    s.separator = lists::kSeparator30;
    s.count_field = &TProduto::FQtd_Registro;
    return s;
  }();
  return spec;
}

const lists::ListSpec<TGrupo_Produto> &GrupoProdutoSpec() {
  static const lists::ListSpec<TGrupo_Produto> spec = [] {
    lists::ListSpec<TGrupo_Produto> s;
    s.key = "CD_GRUPO";
    s.fields = {{"CD_GRUPO", &TGrupo_Produto::FCd_Grupo}, {"DS_GRUPO", &TGrupo_Produto::FNo_Grupo}};
    s.count_prefix = "Preparando para receber grupo. Total: ";
    s.row_prefix = "Obtendo grupo: ";
    s.name_column = "DS_GRUPO";
    s.closing = "Atualização de grupo de produto - Processo Finalizado.";
    s.count_field = &TGrupo_Produto::FQtd_Registro;
    return s;
  }();
  return spec;
}

const lists::ListSpec<TEstoque> &EstoqueSpec() {
  static const lists::ListSpec<TEstoque> spec = [] {
    lists::ListSpec<TEstoque> s;
    s.key = "CD_PRODUTO";
    s.fields = {{"CD_PRODUTO", &TEstoque::FCd_Produto}, {"QTD_ESTOQUE", &TEstoque::FQuantidade}};
    s.count_prefix = "Preparando para receber estoque. Total: ";
    s.row_prefix = "Obtendo estoque do produto: ";
    s.name_column = "CD_PRODUTO";
    s.closing = "Atualização de estoque - Processo Finalizado.";
    s.count_field = &TEstoque::FQtd_Registro;
    return s;
  }();
  return spec;
}

const lists::ListSpec<TCodigo_Barra> &CodigoBarraSpec() {
  static const lists::ListSpec<TCodigo_Barra> spec = [] {
    lists::ListSpec<TCodigo_Barra> s;
    s.key = "CD_PRODUTO";
    s.fields = {{"CD_PRODUTO", &TCodigo_Barra::FCd_Produto},
                {"CODIGO_BARRA", &TCodigo_Barra::FCodigo_Barra},
                {"QUANTIDADE", &TCodigo_Barra::FQuantidade}};
    s.count_prefix = "Preparando para receber código de barra. Total: ";
    s.row_prefix = "Obtendo código de barra: ";
    s.name_column = "CODIGO_BARRA";
    s.closing = "Código de barra - Processo Finalizado.";
    s.count_field = &TCodigo_Barra::FQtd_Registro;
    return s;
  }();
  return spec;
}

const lists::ListSpec<TEscalonado> &EscalonadoSpec() {
  static const lists::ListSpec<TEscalonado> spec = [] {
    lists::ListSpec<TEscalonado> s;
    s.key = "CD_PRODUTO";
    s.fields = {{"CD_PRODUTO", &TEscalonado::FCd_Produto}};
    s.count_prefix = "Preparando para receber escalonado. Total: ";
    s.row_prefix = "Obtendo produto escalonado: ";
    s.name_column = "CD_PRODUTO";
    s.closing = "Produtos escalonados - Processo Finalizado.";
    s.count_field = &TEscalonado::FQtd_Registro;
    return s;
  }();
  return spec;
}

// The tiers of one product, by their own statement (it ends in an ORDER BY, so
// it is no prefix-plus-key child query).
void FillEscalonadoItens(db::Connection &connection, TEscalonado &record) {
  static const std::vector<lists::Field<TEscalonadoItens>> kFields = {
      {"CD_ESCALONADO", &TEscalonadoItens::FCd_Escalonado},
      {"QTD_MINIMA", &TEscalonadoItens::FQtd_Minima},
      {"QTD_MAXIMA", &TEscalonadoItens::FQtd_Maxima},
      {"VL_VENDA_ESCALONADO", &TEscalonadoItens::FValor},
  };
  db::ResultSet rows = connection.Query(lists::EscalonadoItensStatement(record.FCd_Produto));
  auto positions = lists::detail::PositionsOf(rows, kFields);
  record.FEscalonadoItens.assign(rows.RowCount(), TEscalonadoItens{});
  for (size_t row = 0; row < rows.RowCount(); ++row) {
    lists::detail::CopyFields(rows, row, kFields, positions, record.FEscalonadoItens[row]);
  }
}

const lists::ListSpec<TContratoProduto> &ContratoProdutoSpec() {
  static const lists::ListSpec<TContratoProduto> spec = [] {
    lists::ListSpec<TContratoProduto> s;
    s.key = "TIPO_ITEM";
    s.fields = {
        {"TIPO_ITEM", &TContratoProduto::FTipo_Item},
        {"NREG", &TContratoProduto::FNreg},
        {"CD_ITEM", &TContratoProduto::FCd_Produto},
        {"FORMA_VL", &TContratoProduto::FForma_Vl},
        {"VALOR", &TContratoProduto::FValor},
        {"AO_PERMITE_ALTERACAO_PED", &TContratoProduto::FAlteraValor},
        {"CD_CLIENTE", &TContratoProduto::FCd_Cliente},
        {"TIPO_CONTRATO", &TContratoProduto::FTp_Contrato},
    };
    s.count_prefix = "Preparando para receber contrato. Total: ";
    s.closing = "Contratos - Processo Finalizado.";
    s.count_field = &TContratoProduto::FQtd_Registro;
    s.row_line = [](const lists::RowView &row) {
      return "Obtendo Contrato - Cliente: " + row.Text("CD_CLIENTE") +
             " - Item: " + row.Text("CD_ITEM");
    };
    return s;
  }();
  return spec;
}

const lists::ListSpec<TTabela_Preco> &TabelaPrecoSpec() {
  static const lists::ListSpec<TTabela_Preco> spec = [] {
    lists::ListSpec<TTabela_Preco> s;
    s.key = "CD_GRUPO";
    s.fields = {
        {"AO_VL_CUSTO", &TTabela_Preco::FAo_Vl_Custo},
        {"LUCRO_PRODUTO", &TTabela_Preco::FLucro_Produto},
        {"NREG_ITENS", &TTabela_Preco::FNreg_Itens},
        {"COD_TABELA", &TTabela_Preco::FCd_Tabela},
        {"CD_GRUPO", &TTabela_Preco::FCd_Grupo},
        {"CD_CATEGORIA", &TTabela_Preco::FCd_Categoria},
        {"SUPERVISAO", &TTabela_Preco::FSupervisao},
        {"NIVEL_APROVACAO", &TTabela_Preco::FNivel_Aprovacao},
        {"COR", &TTabela_Preco::FCor},
    };
    s.count_prefix = "Preparando para receber tabela de preço. Total: ";
    s.row_prefix = "Obtendo tabela de preço: ";
    s.name_column = "COD_TABELA";
    s.closing = "Tabela de preço - Processo Finalizado.";
    s.count_field = &TTabela_Preco::FQtd_Registro;
    return s;
  }();
  return spec;
}

std::string Hoje() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", local.tm_mday, local.tm_mon + 1,
                local.tm_year + 1900);
  return text;
}

}  // namespace

namespace lists {

std::string NivelAprovacaoBare(const db::Value &nivel, const std::string &vCd_Operador) {
  if (const auto *whole = std::get_if<int64_t>(&nivel)) return std::to_string(*whole);
  if (const auto *number = std::get_if<double>(&nivel)) {
    if (std::isfinite(*number)) return text::FormatDecimal(*number, '.');
  }
  if (const auto *text = std::get_if<std::string>(&nivel)) {
    return BareInteger(*text, "Nível de aprovação do operador " + vCd_Operador);
  }
  throw db::Error(db::ErrorCategory::kInvalidStatement,
                  "Nível de aprovação não informado para o operador " + vCd_Operador);
}

}  // namespace lists

std::unique_ptr<TListaProduto> TServerMethods1::GetListaProduto(const std::string & /*vData*/,
                                                                const std::string &vCd_Operador,
                                                                const std::string &vTipo,
                                                                int32_t vInicio, int32_t vFim) {
  return lists::RunPaged(lists::ContextOf(*this), ProdutoSpec(), &TListaProduto::FListaProduto,
                         {vTipo, vInicio, vFim}, lists::ProdutoBody(vCd_Operador));
}

remote::RawJson TServerMethods1::GetJSONListaProduto(const std::string &vData,
                                                     const std::string &vCd_Operador,
                                                     const std::string &vTipo, int32_t vInicio,
                                                     int32_t vFim) {
  return lists::Envelope(GetListaProduto(vData, vCd_Operador, vTipo, vInicio, vFim),
                         &ProdutoToJSON);
}

std::unique_ptr<TListaGrupo_Produto> TServerMethods1::GetListaGrupo_Produto(
    const std::string & /*vData*/, const std::string &vCd_Operador, const std::string &vTipo,
    int32_t vInicio, int32_t vFim) {
  return lists::RunPaged(lists::ContextOf(*this), GrupoProdutoSpec(),
                         &TListaGrupo_Produto::FListaGrupo_Produto, {vTipo, vInicio, vFim},
                         lists::GrupoProdutoBody(vCd_Operador));
}

remote::RawJson TServerMethods1::GetJSONListaGrupo_Produto(const std::string &vData,
                                                           const std::string &vCd_Operador,
                                                           const std::string &vTipo,
                                                           int32_t vInicio, int32_t vFim) {
  return lists::Envelope(GetListaGrupo_Produto(vData, vCd_Operador, vTipo, vInicio, vFim),
                         &Grupo_ProdutoToJSON);
}

std::unique_ptr<TListaEstoque> TServerMethods1::GetListaEstoque(const std::string & /*vData*/,
                                                                const std::string &vCd_Operador,
                                                                const std::string &vTipo,
                                                                int32_t vInicio, int32_t vFim) {
  return lists::RunPaged(lists::ContextOf(*this), EstoqueSpec(), &TListaEstoque::FListaEstoque,
                         {vTipo, vInicio, vFim}, lists::EstoqueBody(vCd_Operador));
}

remote::RawJson TServerMethods1::GetJSONListaEstoque(const std::string &vData,
                                                     const std::string &vCd_Operador,
                                                     const std::string &vTipo, int32_t vInicio,
                                                     int32_t vFim) {
  return lists::Envelope(GetListaEstoque(vData, vCd_Operador, vTipo, vInicio, vFim),
                         &EstoqueToJSON);
}

std::unique_ptr<TListaCodigo_Barra> TServerMethods1::GetListaCodigo_Barra(
    const std::string & /*vData*/, const std::string & /*vCd_Operador*/, const std::string &vTipo,
    int32_t vInicio, int32_t vFim) {
  return lists::RunPaged(lists::ContextOf(*this), CodigoBarraSpec(),
                         &TListaCodigo_Barra::FListaCodigo_Barra, {vTipo, vInicio, vFim},
                         lists::CodigoBarraBody());
}

remote::RawJson TServerMethods1::GetJSONListaCodigo_Barra(const std::string &vData,
                                                          const std::string &vCd_Operador,
                                                          const std::string &vTipo, int32_t vInicio,
                                                          int32_t vFim) {
  return lists::Envelope(GetListaCodigo_Barra(vData, vCd_Operador, vTipo, vInicio, vFim),
                         &Codigo_BarraToJSON);
}

std::unique_ptr<TListaEscalonado> TServerMethods1::GetListaEscalonado(
    const std::string & /*vData*/, const std::string &vCd_Operador, const std::string &vTipo,
    int32_t vInicio, int32_t vFim) {
  db::Connection &connection = *FDConnection;
  return lists::RunPaged(lists::ContextOf(*this), EscalonadoSpec(),
                         &TListaEscalonado::FListaEscalonado, {vTipo, vInicio, vFim},
                         lists::EscalonadoBody(vCd_Operador),
                         std::function<void(TEscalonado &)>([&connection](TEscalonado &record) {
                           FillEscalonadoItens(connection, record);
                         }));
}

remote::RawJson TServerMethods1::GetJSONListaEscalonado(const std::string &vData,
                                                        const std::string &vCd_Operador,
                                                        const std::string &vTipo, int32_t vInicio,
                                                        int32_t vFim) {
  return lists::Envelope(GetListaEscalonado(vData, vCd_Operador, vTipo, vInicio, vFim),
                         &EscalonadoToJSON);
}

std::unique_ptr<TListaContratoProduto> TServerMethods1::GetListaContratoProduto(
    const std::string & /*vData*/, const std::string &vCd_Operador, const std::string &vTipo,
    int32_t vInicio, int32_t vFim) {
  return lists::RunPaged(lists::ContextOf(*this), ContratoProdutoSpec(),
                         &TListaContratoProduto::FListaContratoProduto, {vTipo, vInicio, vFim},
                         lists::ContratoProdutoBody(vCd_Operador));
}

remote::RawJson TServerMethods1::GetJSONListaContratoProduto(const std::string &vData,
                                                             const std::string &vCd_Operador,
                                                             const std::string &vTipo,
                                                             int32_t vInicio, int32_t vFim) {
  return lists::Envelope(GetListaContratoProduto(vData, vCd_Operador, vTipo, vInicio, vFim),
                         &ContratoProdutoToJSON);
}

std::unique_ptr<TListaTabela_Preco> TServerMethods1::GetListaTabela_Preco(
    const std::string &vData, const std::string &vCd_Operador, const std::string &vTipo,
    int32_t vInicio, int32_t vFim) {
  P_Gera_Log("Inicializando tabela preço - Data: " + vData);
  lists::TabelaPrecoOperador operador;
  {
    db::ResultSet rows = FDConnection->Query(lists::OperadorTabelaPrecoStatement(vCd_Operador));
    if (!rows.Empty()) {
      operador.supervisao = rows.Text(0, "SUPERVISAO");
      operador.cd_categoria = rows.Text(0, "CD_CATEGORIA");
      if (operador.supervisao != "N") {
        operador.nivel_aprovacao = lists::NivelAprovacaoBare(
            rows.rows[0][static_cast<size_t>(rows.ColumnIndex("NIVEL_APROVACAO"))], vCd_Operador);
      }
    } else {
      throw db::Error(db::ErrorCategory::kInvalidStatement,
                      "Nível de aprovação não informado para o operador " + vCd_Operador);
    }
  }
  operador.hoje = Hoje();
  return lists::RunPaged(lists::ContextOf(*this), TabelaPrecoSpec(),
                         &TListaTabela_Preco::FListaTabela_Preco, {vTipo, vInicio, vFim},
                         lists::TabelaPrecoBody(operador));
}

remote::RawJson TServerMethods1::GetJSONListaTabela_Preco(const std::string &vData,
                                                          const std::string &vCd_Operador,
                                                          const std::string &vTipo, int32_t vInicio,
                                                          int32_t vFim) {
  return lists::Envelope(GetListaTabela_Preco(vData, vCd_Operador, vTipo, vInicio, vFim),
                         &Tabela_PrecoToJSON);
}

}  // namespace server
