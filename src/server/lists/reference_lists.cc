// The reference lists a device loads before it can work: operators, modules, app parameters,
// basic data, dynamic fields, payment forms, services and cancel reasons.
#include "entities/ut_dados_basico.h"
#include "entities/ut_dinamico.h"
#include "entities/ut_modulo.h"
#include "entities/ut_operador.h"
#include "entities/ut_pagamento.h"
#include "entities/ut_parametro.h"
#include "entities/ut_servico.h"
#include "entities/ut_status_cancela.h"
#include "infra/data_module.h"
#include "server/lists/list_catalogue.h"

namespace server {
namespace {

using namespace entities;  // NOLINT: the record names are the lists' vocabulary

// ---- Operators

// What the operator list takes before its statement: the key CRIPT enciphers the passwords with
// (setting CHAVE_SENHA_OPERADOR; the devices decipher with the same key) and, in window mode
// only, the environmental-management flag sent in every record.
struct OperadorPrelude {
  // Stays empty when the context has no dados.
  std::string chave_senha;
  // Stays empty outside window mode, and the fill callback then copies that empty value into every
  // record.
  std::string ambiental;
};

// Fills the prelude that OperadorSelect and kOperador's fill callback read. The key comes from
// settings with no query. In window mode only, one extra query on DUAL reads the environmental
// parameter.
void OperadorPreludeOf(const lists::ListContext& context, const lists::ListCall& call,
                       OperadorPrelude& prelude) {
  if (context.dados != nullptr) prelude.chave_senha = context.dados->settings.operator_password_key;
  if (lists::ModeOf(call.vTipo) == lists::Mode::kWindow) {
    prelude.ambiental =
        lists::FirstRow(context.connection,
                        "SELECT F_VERIFICA_PARAMETRO('AO_UTILIZA_GESTAO_AMBIENTAL') AO_AMBIENTAL "
                        "FROM DUAL")
            .Text("AO_AMBIENTAL");
  }
}

// Only active mobile operators are listed. The outer query adds each operator's main warehouse: a
// principal OPERADOR_ESTOQUE row whose warehouse belongs to one of the operator's default
// companies. ROWNUM = 1 picks one when several match, and NVL gives 0 when none do. TAB_PRECO_UTIL
// falls back to the global parameter when the operator has none.
std::string OperadorSelect(const lists::ListCall&, const OperadorPrelude& prelude) {
  std::string sql =
      "SELECT X.*, "
      "NVL((SELECT OE.CD_ESTOQUE "
      "FROM OPERADOR_ESTOQUE OE "
      "INNER JOIN ESTOQUE E "
      "ON OE.CD_ESTOQUE = E.CD_ESTOQUE "
      "INNER JOIN OPERADOR_EMPRESA OEMP "
      "ON E.ID = OEMP.ID "
      "AND OEMP.CD_OPERADOR = OE.CD_OPERADOR "
      "WHERE OE.CD_OPERADOR = X.CD_OPERADOR "
      "AND OE.AO_PRINCIPAL = 'S' "
      "AND OEMP.PADRAO = 'S' "
      "AND ROWNUM = 1),0) CD_ESTOQUE "
      "FROM (SELECT O.CD_OPERADOR, "
      "O.NO_OPERADOR, ";
  // The key enters the statement quoted through q(), the same way device values do.
  sql += "CRIPT(O.SENHA, " + q(prelude.chave_senha) + ") SENHA, ";
  sql +=
      "O.SUPERVISAO, "
      "O.NIVEL_APROVACAO, "
      "O.CD_CATEGORIA, "
      "O.AO_LIBERA_REL_COMISSAO, "
      "NVL(O.TAB_PRECO_UTIL, F_VERIFICA_PARAMETRO('TAB_PRECO_UTIL')) TAB_PRECO_UTIL, "
      "O.AO_MOBILE_ORDEM_SEQUENCIAL "
      "FROM OPERADOR O "
      "WHERE O.AO_MOBILE = 'S' "
      "AND O.AO_ATIVO = 'S') X ";
  return sql;
}

// AO_AMBIENTAL is not a column of the statement. The fill lambda copies the prelude's single value
// into each record, so every operator in one call carries the same flag.
const lists::List<TListaOperador, TOperador, OperadorPrelude> kOperador{
    .items = &TListaOperador::FListaOperador,
    .select = OperadorSelect,
    .key = "CD_OPERADOR",
    .fields =
        {
            {"CD_OPERADOR", &TOperador::FCd_Operador},
            {"NO_OPERADOR", &TOperador::FNo_Operador},
            {"SENHA", &TOperador::FSenha},
            {"SUPERVISAO", &TOperador::FSupervisao},
            {"NIVEL_APROVACAO", &TOperador::FNivel_Aprovacao},
            {"CD_CATEGORIA", &TOperador::FCd_Categoria},
            {"TAB_PRECO_UTIL", &TOperador::FTabela_Preco},
            {"CD_ESTOQUE", &TOperador::FCd_Estoque},
            {"AO_LIBERA_REL_COMISSAO", &TOperador::FAo_Libera_Rel_Comissao},
            {"AO_MOBILE_ORDEM_SEQUENCIAL", &TOperador::FAo_Ordem_Sequencial},
        },
    .count_field = &TOperador::FQtd_Registro,
    .count_prefix = "Preparando para receber operador. Total: ",
    .row_line = {{"Obtendo Operador: ", "NO_OPERADOR"}},
    .closing = "Operador - Processo Finalizado.",
    .prelude = OperadorPreludeOf,
    .fill = [](TOperador& record, const lists::Row&,
               OperadorPrelude& prelude) { record.FAo_Ambiental = prelude.ambiental; },
};

// ---- Modules

std::string ModuloSelect(const lists::ListCall&) {
  // There is no join condition between OPERADOR and MODULO_MOBILE, so every active mobile operator
  // is paired with every module: 3 operators and 4 modules give 12 rows. ACESSO is 'S' only when
  // OPERADOR_MODULO_MOBILE links the pair.
  return "SELECT M.CD_MODULO_MOBILE CD_MODULO, "
         "O.CD_OPERADOR, "
         "O.NO_OPERADOR, "
         "M.DESCRICAO, "
         "CASE WHEN (SELECT COUNT(*) FROM OPERADOR_MODULO_MOBILE OM WHERE OM.CD_MODULO_MOBILE = "
         "M.CD_MODULO_MOBILE AND OM.CD_OPERADOR = O.CD_OPERADOR) > 0 THEN 'S' ELSE 'N' END "
         "ACESSO "
         "FROM OPERADOR O, "
         "MODULO_MOBILE M "
         "WHERE O.AO_MOBILE = 'S' "
         "AND O.AO_ATIVO = 'S' "
         " ORDER BY O.NO_OPERADOR, M.DESCRICAO ";
}

// CD_MODULO repeats once for each operator, because each record is an operator–module pair.
const lists::List<TListaModulo, TModulo> kModulo{
    .items = &TListaModulo::FListaModulo,
    .select = ModuloSelect,
    .key = "CD_MODULO",
    .fields =
        {
            {"CD_MODULO", &TModulo::FCd_Modulo},
            {"DESCRICAO", &TModulo::FDescricao},
            {"ACESSO", &TModulo::FAcesso},
            {"CD_OPERADOR", &TModulo::FCd_Operador},
        },
    .count_field = &TModulo::FQtd_Registro,
    .opening = "ListaModulo - Criando Querys",
    .opened = "ListaModulo - Query aberta",
    .count_prefix = "Preparando para receber módulos. Total: ",
    .row_line = {{"Obtendo Módulo: ", "DESCRICAO"}},
    .closing = "Módulos - Processo Finalizado.",
};

// ---- Parameters of an app

// One row of the parameter statement: the key and value of `chave` read from PARAMETRO.
std::string ParametroRow(std::string_view chave, std::string_view valor_column = {}) {
  // Each column is a scalar subquery, so a key missing from PARAMETRO still gives one row, with
  // null CHAVE and VALOR. If CHAVE matched more than one row, Oracle would raise an error instead.
  std::string sql = "SELECT (SELECT CHAVE FROM PARAMETRO WHERE CHAVE = " + q(chave) + ") CHAVE, ";
  // A given valor_column must be a complete expression that carries its own VALOR alias.
  if (valor_column.empty()) {
    sql += "(SELECT VALOR FROM PARAMETRO WHERE CHAVE = " + q(chave) + ") VALOR ";
  } else {
    sql += valor_column;
    sql += ' ';
  }
  sql += "FROM DUAL ";
  return sql;
}

// The module name chooses the set of parameter rows. Because the rows are joined with UNION,
// duplicates fold together: two missing keys both give (null, null) and come back as one row.
std::string ParametroStatement(const lists::ListCall& call) {
  const std::string_view vModulo = call.vModulo;
  std::vector<std::string> rows;
  if (vModulo == "LOGISTICA") {
    rows = {ParametroRow("UTILIZA_VOLUME_LOGISTICA"), ParametroRow("PERMITE_LOGISTICA_PARCIAL")};
  } else if (vModulo == "RESTAURANTE") {
    for (std::string_view chave :
         {"AO_TIPO_CONTROLE_RESTAURANTE", "COD_CLIENTE_CONSUMIDOR", "NOME_CAMPO_DINAMICO_1_VENDAS",
          "NOME_CAMPO_DINAMICO_2_VENDAS", "AO_OBRIGA_VINCULO_COMANDA_CLIENTE", "NO_COUVERT"}) {
      rows.push_back(ParametroRow(chave));
    }
    // VL_COUVERT is sent as formatted money text. A sum of 1234.5 becomes 'R$' followed by
    // 1,234.50, with the group and decimal marks taken from the session's G and D settings.
    rows.push_back(ParametroRow("VL_COUVERT",
                                "(SELECT 'R$'||TO_CHAR(SUM(VALOR), 'FM999G999G990D90') FROM "
                                "PARAMETRO WHERE CHAVE = 'VL_COUVERT') VALOR"));
    rows.push_back(ParametroRow("PERCENTUAL_TX_SERVICO"));
  } else {
    // Any other module still gets exactly one record, with both fields null.
    return "SELECT NULL CHAVE, NULL VALOR FROM DUAL";
  }
  std::string sql;
  // Each row ends with a space, so "UNION " can go straight between rows.
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) sql += "UNION ";
    sql += rows[i];
  }
  return sql;
}

// The whole-result shape has no key and no count field. The list carries whatever rows the
// statement returned.
const lists::List<TListaParametro, TParametro> kParametro{
    .items = &TListaParametro::FListaParametro,
    .select = ParametroStatement,
    .shape = lists::Shape::kWhole,
    .fields = {{"CHAVE", &TParametro::FChave}, {"VALOR", &TParametro::FValor}},
    .row_line = {{"Obtendo parâmetro: ", "CHAVE"}},
    .closing = "Parâmetro - Processo Finalizado.",
};

// ---- Basic data and dynamic fields

std::string DadosBasicoStatement(const lists::ListCall&) {
  // DATA is today. DATA_CONTROLE is today plus QUANTIDADE_DIA_SINCRONISMO days, with a null
  // parameter counted as 0: a parameter of 7 gives the date one week ahead.
  return " SELECT TO_CHAR(TO_DATE(SYSDATE,'DD/MM/RRRR')) DATA,         TO_CHAR(TO_DATE(SYSDATE +"
         " NVL(F_VERIFICA_PARAMETRO('QUANTIDADE_DIA_SINCRONISMO'),0) ,'DD/MM/RRRR'),'DD/MM/RRRR')"
         " DATA_CONTROLE  FROM DUAL";
}

const lists::List<TListaDadosBasico, TDadosBasico> kDadosBasico{
    .items = &TListaDadosBasico::FListaDadosBasico,
    .select = DadosBasicoStatement,
    .shape = lists::Shape::kWhole,
    .fields = {{"DATA", &TDadosBasico::FData}, {"DATA_CONTROLE", &TDadosBasico::FDataControle}},
    .row_line = {{"Obtendo dados básico"}},
    .closing = "Dados básicos - Processo Finalizado.",
};

std::string DinamicoStatement(const lists::ListCall&) {
  // Reads four parameters as the columns of one row from DUAL.
  return " SELECT (SELECT F_VERIFICA_PARAMETRO('AO_OBRIGA_DINAMICO_VENDA') FROM DUAL) AO_OBRIGA,"
         "         (SELECT F_VERIFICA_PARAMETRO('NOME_CAMPO_DINAMICO_1_VENDAS') FROM DUAL)"
         " DINAMICO1,         (SELECT F_VERIFICA_PARAMETRO('NOME_CAMPO_DINAMICO_2_VENDAS') FROM"
         " DUAL) DINAMICO2,         (SELECT F_VERIFICA_PARAMETRO('QTD_PAGINACAO_PRODUTO_MOBILE')"
         " FROM DUAL) QTD_PAGINACAO_PRODUTO_MOBILE  FROM DUAL ";
}

const lists::List<TListaDinamico, TDinamico> kDinamico{
    .items = &TListaDinamico::FListaDinamico,
    .select = DinamicoStatement,
    .shape = lists::Shape::kWhole,
    .fields = {{"AO_OBRIGA", &TDinamico::FAo_Obriga},
               {"DINAMICO1", &TDinamico::FDinamico1},
               {"DINAMICO2", &TDinamico::FDinamico2},
               {"QTD_PAGINACAO_PRODUTO_MOBILE", &TDinamico::FQtd_Paginacao_Produto}},
    .row_line = {{"Obtendo campos dinâmicos para venda"}},
    .closing = "Campos dinâmicos - Processo Finalizado.",
};

// ---- Payment forms and types

// The operator's default company (empty when none).
struct PagamentoPrelude {
  std::string id;
};

// Runs one query with the quoted operator code before the statement is built. Its ID limits both
// branches of PagamentoSelect.
void PagamentoPreludeOf(const lists::ListContext& context, const lists::ListCall& call,
                        PagamentoPrelude& prelude) {
  prelude.id = lists::FirstRow(context.connection,
                               "SELECT ID FROM OPERADOR_EMPRESA WHERE "
                               "CD_OPERADOR = " +
                                   q(call.vCd_Operador) + " AND PADRAO = 'S' ")
                   .Text("ID");
}

// In Oracle '' is NULL, so with no company "NVL(TP.ID,'') = ''" is never true and the list is
// empty.
std::string PagamentoSelect(const lists::ListCall& call, const PagamentoPrelude& prelude) {
  // A payment type whose ID is null passes, because NVL replaces it with the company itself. Types
  // that belong to another company fail: with company '3', a null ID passes and '5' does not. In
  // the first branch TP is LEFT JOINed, so a form with no TIPO_PAGTO_CLIENTE row also has a null
  // ID.
  const std::string company = "AND NVL(TP.ID," + q(prelude.id) + ") = " + q(prelude.id);
  std::string sql =
      "SELECT * FROM ( "
      "SELECT TO_CHAR(C.CD_CLIENTE) CD_CLIENTE, "
      "C.CD_FORMA_PAGTO, "
      "F.DESCRICAO DS_FORMA_PAGTO, "
      "AO_OPERACAO_FORMA_PAGTO, "
      "T.CD_TIPO_PAGTO, "
      "TP.DS_TIPO_PAGTO "
      "FROM CLIENTE_FORMA_PAGTO_RECUSADO C INNER JOIN FORMAS_DE_PAGAMENTO F ON F.CD_FORMA_PAGTO "
      "= C.CD_FORMA_PAGTO "
      "INNER JOIN CLIENTE CLI ON C.CD_CLIENTE = CLI.CD_CLIENTE "
      "LEFT JOIN TIPO_PAGTO_CLIENTE T ON ((C.CD_CLIENTE = T.CD_CLIENTE) AND (F.CD_FORMA_PAGTO = "
      "T.CD_FORMA_PAGTO)) "
      "LEFT JOIN TIPO_DE_PAGAMENTO TP ON T.CD_TIPO_PAGTO = TP.CD_TIPO_PAGTO "
      "WHERE C.CD_CLIENTE IN (";
  sql += OperatorCustomerCodes(call.vCd_Operador);
  // Adds the consumer customer from COD_CLIENTE_CONSUMIDOR to the operator's customers, using 0
  // when the parameter is unset.
  sql +=
      "UNION "
      "SELECT TO_NUMBER(NVL(F_VERIFICA_PARAMETRO('COD_CLIENTE_CONSUMIDOR'),0)) FROM DUAL ) ";
  sql += company;
  // The first branch lists, per customer, the forms in CLIENTE_FORMA_PAGTO_RECUSADO. The second
  // lists the generic form and type pairs with empty customer and operation columns. In both, a
  // form with a null due date counts as still valid. The union is sorted by form description and
  // then by type description.
  sql +=
      "AND TRUNC(NVL(F.DT_VENCIMENTO,SYSDATE+1)) >= TRUNC(SYSDATE) "
      "UNION "
      "SELECT   '', "
      "FP.CD_FORMA_PAGTO, "
      "FP.DESCRICAO, "
      "'', "
      "TP.CD_TIPO_PAGTO, "
      "TP.DS_TIPO_PAGTO "
      "FROM FORMAS_DE_PAGAMENTO_TIPO F, "
      "FORMAS_DE_PAGAMENTO      FP, "
      "TIPO_DE_PAGAMENTO        TP "
      "WHERE F.CD_FORMA_PAGTO = FP.CD_FORMA_PAGTO "
      "AND F.CD_TIPO_PAGTO  = TP.CD_TIPO_PAGTO ";
  sql += company;
  sql +=
      " AND      TRUNC(NVL(FP.DT_VENCIMENTO,SYSDATE+1)) >= TRUNC(SYSDATE) "
      " ORDER BY 3, 6 )X ";
  return sql;
}

// The row log line joins the customer, the form and the type.
const lists::List<TListaPagamento, TPagamento, PagamentoPrelude> kPagamento{
    .items = &TListaPagamento::FListaPagamento,
    .select = PagamentoSelect,
    .key = "DS_FORMA_PAGTO",
    .fields =
        {
            {"CD_CLIENTE", &TPagamento::FCd_Cliente},
            {"CD_FORMA_PAGTO", &TPagamento::FCd_Forma_Pagto},
            {"DS_FORMA_PAGTO", &TPagamento::FDs_Forma_Pagto},
            {"AO_OPERACAO_FORMA_PAGTO", &TPagamento::FAo_Operacao_Forma_Pagto},
            {"CD_TIPO_PAGTO", &TPagamento::FCd_Tipo_Pagto},
            {"DS_TIPO_PAGTO", &TPagamento::FDs_Tipo_Pagto},
        },
    .count_field = &TPagamento::FQtd_Registro,
    .count_prefix = "Preparando para receber pagamento. Total: ",
    .row_line = {{"Obtendo Pagamento - Cliente: ", "CD_CLIENTE"},
                 {" - Forma: ", "DS_FORMA_PAGTO"},
                 {" - Tipo: ", "DS_TIPO_PAGTO"}},
    .closing = "Pagamentos - Processo Finalizado.",
    .prelude = PagamentoPreludeOf,
};

// ---- Services

std::string ServicoSelect(const lists::ListCall& call) {
  // The insurer comes from PARAMETROS through a scalar subquery, which errors if that table has
  // more than one row. Only indexes linked to the operator in INDICE_MOBILE are kept.
  std::string sql =
      "  SELECT I.CD_INDICE, "
      "I.DS_INDICE, "
      "SE.CD_SERVICO, "
      "SE.DS_SERVICO, "
      "S.VALOR "
      "FROM SEGURADORA_INDICE S INNER JOIN INDICE I ON S.CD_INDICE = I.CD_INDICE "
      "INNER JOIN SERVICO SE ON I.CD_INDICE = SE.CD_INDICE "
      "WHERE S.CD_SEGURADORA = (SELECT CD_SEGURADORA_PARTICULAR FROM PARAMETROS) "
      "AND S.CD_INDICE IN (SELECT IM.CD_INDICE FROM INDICE_MOBILE IM WHERE IM.CD_OPERADOR = ";
  sql += q(call.vCd_Operador);
  sql +=
      ")  "
      "  ORDER BY I.DS_INDICE, SE.DS_SERVICO ";
  return sql;
}

// This list sets no closing line and uses the long separator.
const lists::List<TListaServico, TServico> kServico{
    .items = &TListaServico::FListaServico,
    .select = ServicoSelect,
    .key = "CD_INDICE",
    .fields =
        {
            {"CD_INDICE", &TServico::FCd_Indice},
            {"DS_INDICE", &TServico::FDs_Indice},
            {"CD_SERVICO", &TServico::FCd_Servico},
            {"DS_SERVICO", &TServico::FDs_Servico},
            {"VALOR", &TServico::FValor},
        },
    .count_field = &TServico::FQtd_Registro,
    .count_prefix = "Preparando para receber serviços. Total: ",
    .row_line = {{"Obtendo serviço: ", "DS_SERVICO"}},
    .separator = lists::kLongSeparator,
};

// ---- Cancel reasons

std::string StatusCancelaSelect(const lists::ListCall&) {
  // SELECT * reads every column, but only CD_MOTIVO and DS_MOTIVO are mapped into records.
  return "SELECT * "
         "FROM MOTIVO_CANCELAMENTO_VENDA  "
         " ORDER BY DS_MOTIVO ";
}

const lists::List<TListaStatusCancela, TStatusCancela> kStatusCancela{
    .items = &TListaStatusCancela::FListaStatusCancela,
    .select = StatusCancelaSelect,
    .key = "CD_MOTIVO",
    .fields = {{"CD_MOTIVO", &TStatusCancela::FCd_Motivo},
               {"DS_MOTIVO", &TStatusCancela::FDs_Motivo}},
    .count_field = &TStatusCancela::FQtd_Registro,
    .opening = "Inicializando status cancela - Data: ",
    .opening_with_data = true,
    .count_prefix = "Preparando para receber status de cancelamento. Total: ",
    .row_line = {{"Obtendo status de cancelamento: ", "DS_MOTIVO"}},
    .closing = "Status de cancelamento - Processo Finalizado.",
};

}  // namespace

namespace lists {

// Registers the eight reference lists under the names devices ask for. Each entry gets its own
// argument shape: windowed, by operator, or by vModulo.
Entries ReferenceLists() {
  Entries entries;
  lists::AddList(entries, "Operador", lists::kWindowed, kOperador);
  lists::AddList(entries, "Modulo", lists::kWindowed, kModulo);
  // The argument is vModulo, the value ParametroStatement branches on.
  lists::AddList(entries, "Parametro", lists::Arguments<&lists::ListCall::vModulo>{}, kParametro);
  lists::AddList(entries, "DadosBasico", lists::kByOperator, kDadosBasico);
  lists::AddList(entries, "Dinamico", lists::kByOperator, kDinamico);
  lists::AddList(entries, "Pagamento", lists::kWindowed, kPagamento);
  lists::AddList(entries, "Servico", lists::kWindowed, kServico);
  lists::AddList(entries, "StatusCancela", lists::kWindowed, kStatusCancela);
  return entries;
}

}  // namespace lists

}  // namespace server
