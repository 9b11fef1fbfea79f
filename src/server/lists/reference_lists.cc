// The reference lists a device loads before it can work: operators, modules, app parameters,
// basic data, dynamic fields, payment forms, services and cancel reasons.
#include <array>

#include "server/lists/list_query.h"
#include "server/server_methods.h"

namespace server {
namespace {

using namespace entities;
using lists::q;

// ---- Operators

// `chave_senha` is the key CRIPT enciphers the passwords with (setting CHAVE_SENHA_OPERADOR);
// the devices decipher with the same key.
std::string OperadorBody(std::string_view chave_senha) {
  std::string sql =
      " FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT X.*, "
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
  sql += "CRIPT(O.SENHA, " + q(chave_senha) + ") SENHA, ";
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

const lists::ListSpec<TOperador>& OperadorSpec() {
  static const lists::ListSpec<TOperador> spec = [] {
    lists::ListSpec<TOperador> s;
    s.key = "CD_OPERADOR";
    s.fields = {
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
    };
    s.count_prefix = "Preparando para receber operador. Total: ";
    s.row_prefix = "Obtendo Operador: ";
    s.name_column = "NO_OPERADOR";
    s.closing = "Operador - Processo Finalizado.";
    s.count_field = &TOperador::FQtd_Registro;
    return s;
  }();
  return spec;
}

// ---- Modules

const lists::ListSpec<TModulo>& ModuloSpec() {
  static const lists::ListSpec<TModulo> spec = [] {
    lists::ListSpec<TModulo> s;
    s.key = "CD_MODULO";
    s.fields = {
        {"CD_MODULO", &TModulo::FCd_Modulo},
        {"DESCRICAO", &TModulo::FDescricao},
        {"ACESSO", &TModulo::FAcesso},
        {"CD_OPERADOR", &TModulo::FCd_Operador},
    };
    s.count_prefix = "Preparando para receber módulos. Total: ";
    s.row_prefix = "Obtendo Módulo: ";
    s.name_column = "DESCRICAO";
    s.closing = "Módulos - Processo Finalizado.";
    s.opened_line = "ListaModulo - Query aberta";
    s.count_field = &TModulo::FQtd_Registro;
    return s;
  }();
  return spec;
}

constexpr std::string_view kModuloBody =
    " FROM (SELECT ROWNUM LINHA, X.* FROM ("
    "SELECT M.CD_MODULO_MOBILE CD_MODULO, "
    "O.CD_OPERADOR, "
    "O.NO_OPERADOR, "
    "M.DESCRICAO, "
    "CASE WHEN (SELECT COUNT(*) FROM OPERADOR_MODULO_MOBILE OM WHERE OM.CD_MODULO_MOBILE = "
    "M.CD_MODULO_MOBILE AND OM.CD_OPERADOR = O.CD_OPERADOR) > 0 THEN 'S' ELSE 'N' END ACESSO "
    "FROM OPERADOR O, "
    "MODULO_MOBILE M "
    "WHERE O.AO_MOBILE = 'S' "
    "AND O.AO_ATIVO = 'S' "
    " ORDER BY O.NO_OPERADOR, M.DESCRICAO ";

// ---- Parameters of an app

// One row of the parameter statement: the key and value of `chave` read from PARAMETRO.
std::string ParametroRow(std::string_view chave, std::string_view valor_column = {}) {
  std::string sql = "SELECT (SELECT CHAVE FROM PARAMETRO WHERE CHAVE = " + q(chave) + ") CHAVE, ";
  if (valor_column.empty()) {
    sql += "(SELECT VALOR FROM PARAMETRO WHERE CHAVE = " + q(chave) + ") VALOR ";
  } else {
    sql += valor_column;
    sql += ' ';
  }
  sql += "FROM DUAL ";
  return sql;
}

std::string ParametroStatement(const std::string& vModulo) {
  std::vector<std::string> rows;
  if (vModulo == "LOGISTICA") {
    rows = {ParametroRow("UTILIZA_VOLUME_LOGISTICA"), ParametroRow("PERMITE_LOGISTICA_PARCIAL")};
  } else if (vModulo == "RESTAURANTE") {
    for (std::string_view chave :
         {"AO_TIPO_CONTROLE_RESTAURANTE", "COD_CLIENTE_CONSUMIDOR", "NOME_CAMPO_DINAMICO_1_VENDAS",
          "NOME_CAMPO_DINAMICO_2_VENDAS", "AO_OBRIGA_VINCULO_COMANDA_CLIENTE", "NO_COUVERT"}) {
      rows.push_back(ParametroRow(chave));
    }
    rows.push_back(ParametroRow("VL_COUVERT",
                                "(SELECT 'R$'||TO_CHAR(SUM(VALOR), 'FM999G999G990D90') FROM "
                                "PARAMETRO WHERE CHAVE = 'VL_COUVERT') VALOR"));
    rows.push_back(ParametroRow("PERCENTUAL_TX_SERVICO"));
  } else {
    return "SELECT NULL CHAVE, NULL VALOR FROM DUAL";
  }
  std::string sql;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) sql += "UNION ";
    sql += rows[i];
  }
  return sql;
}

const lists::ListSpec<TParametro>& ParametroSpec() {
  static const lists::ListSpec<TParametro> spec = [] {
    lists::ListSpec<TParametro> s;
    s.key = "CHAVE";
    s.fields = {{"CHAVE", &TParametro::FChave}, {"VALOR", &TParametro::FValor}};
    s.row_prefix = "Obtendo parâmetro: ";
    s.name_column = "CHAVE";
    s.closing = "Parâmetro - Processo Finalizado.";
    return s;
  }();
  return spec;
}

// ---- Basic data and dynamic fields

constexpr std::string_view kDadosBasicoStatement =
    " SELECT TO_CHAR(TO_DATE(SYSDATE,'DD/MM/RRRR')) DATA,         TO_CHAR(TO_DATE(SYSDATE +"
    " NVL(F_VERIFICA_PARAMETRO('QUANTIDADE_DIA_SINCRONISMO'),0) ,'DD/MM/RRRR'),'DD/MM/RRRR')"
    " DATA_CONTROLE  FROM DUAL";

const lists::ListSpec<TDadosBasico>& DadosBasicoSpec() {
  static const lists::ListSpec<TDadosBasico> spec = [] {
    lists::ListSpec<TDadosBasico> s;
    s.key = "DATA";
    s.fields = {{"DATA", &TDadosBasico::FData}, {"DATA_CONTROLE", &TDadosBasico::FDataControle}};
    s.row_prefix = "Obtendo dados básico";
    s.closing = "Dados básicos - Processo Finalizado.";
    return s;
  }();
  return spec;
}

constexpr std::string_view kDinamicoStatement =
    " SELECT (SELECT F_VERIFICA_PARAMETRO('AO_OBRIGA_DINAMICO_VENDA') FROM DUAL) AO_OBRIGA,"
    "         (SELECT F_VERIFICA_PARAMETRO('NOME_CAMPO_DINAMICO_1_VENDAS') FROM DUAL)"
    " DINAMICO1,         (SELECT F_VERIFICA_PARAMETRO('NOME_CAMPO_DINAMICO_2_VENDAS') FROM"
    " DUAL) DINAMICO2,         (SELECT F_VERIFICA_PARAMETRO('QTD_PAGINACAO_PRODUTO_MOBILE')"
    " FROM DUAL) QTD_PAGINACAO_PRODUTO_MOBILE  FROM DUAL ";

const lists::ListSpec<TDinamico>& DinamicoSpec() {
  static const lists::ListSpec<TDinamico> spec = [] {
    lists::ListSpec<TDinamico> s;
    s.key = "AO_OBRIGA";
    s.fields = {{"AO_OBRIGA", &TDinamico::FAo_Obriga},
                {"DINAMICO1", &TDinamico::FDinamico1},
                {"DINAMICO2", &TDinamico::FDinamico2},
                {"QTD_PAGINACAO_PRODUTO_MOBILE", &TDinamico::FQtd_Paginacao_Produto}};
    s.row_prefix = "Obtendo campos dinâmicos para venda";
    s.closing = "Campos dinâmicos - Processo Finalizado.";
    return s;
  }();
  return spec;
}

// ---- Payment forms and types

// `id` is the operator's default company (empty when none). In Oracle '' is NULL, so with no
// company "NVL(TP.ID,'') = ''" is never true and the list is empty.
std::string PagamentoBody(const std::string& vCd_Operador, const std::string& id) {
  std::string company = "AND NVL(TP.ID," + q(id) + ") = " + q(id);
  std::string sql =
      " FROM (SELECT ROWNUM LINHA, X.* FROM (SELECT * FROM ( "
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
      "WHERE C.CD_CLIENTE IN (SELECT C.CD_CLIENTE "
      "FROM CATEGORIA_COTACAO_ORCAMENTO CC, "
      "CLIENTE_CATEGORIA_OPERADOR  CO, "
      "OPERADOR                    O, "
      "CLIENTE                     C "
      "WHERE CC.CD_CATEGORIA = CO.CD_CATEGORIA "
      "AND CO.CD_OPERADOR  = O.CD_OPERADOR "
      "AND CO.CD_CLIENTE   = C.CD_CLIENTE "
      "AND O.CD_OPERADOR   = ";
  sql += q(vCd_Operador);
  sql +=
      "AND CO.AO_MOBILE    = 'S' "
      "UNION "
      "SELECT TO_NUMBER(NVL(F_VERIFICA_PARAMETRO('COD_CLIENTE_CONSUMIDOR'),0)) FROM DUAL ) ";
  sql += company;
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

const lists::ListSpec<TPagamento>& PagamentoSpec() {
  static const lists::ListSpec<TPagamento> spec = [] {
    lists::ListSpec<TPagamento> s;
    s.key = "DS_FORMA_PAGTO";
    s.fields = {
        {"CD_CLIENTE", &TPagamento::FCd_Cliente},
        {"CD_FORMA_PAGTO", &TPagamento::FCd_Forma_Pagto},
        {"DS_FORMA_PAGTO", &TPagamento::FDs_Forma_Pagto},
        {"AO_OPERACAO_FORMA_PAGTO", &TPagamento::FAo_Operacao_Forma_Pagto},
        {"CD_TIPO_PAGTO", &TPagamento::FCd_Tipo_Pagto},
        {"DS_TIPO_PAGTO", &TPagamento::FDs_Tipo_Pagto},
    };
    s.count_prefix = "Preparando para receber pagamento. Total: ";
    s.closing = "Pagamentos - Processo Finalizado.";
    s.count_field = &TPagamento::FQtd_Registro;
    s.row_line = [](const lists::RowView& row) {
      return "Obtendo Pagamento - Cliente: " + row.Text("CD_CLIENTE") +
             " - Forma: " + row.Text("DS_FORMA_PAGTO") + " - Tipo: " + row.Text("DS_TIPO_PAGTO");
    };
    return s;
  }();
  return spec;
}

// ---- Services

std::string ServicoBody(const std::string& vCd_Operador) {
  std::string sql =
      " FROM (SELECT ROWNUM LINHA, X.* FROM ( "
      " SELECT I.CD_INDICE, "
      "I.DS_INDICE, "
      "SE.CD_SERVICO, "
      "SE.DS_SERVICO, "
      "S.VALOR "
      "FROM SEGURADORA_INDICE S INNER JOIN INDICE I ON S.CD_INDICE = I.CD_INDICE "
      "INNER JOIN SERVICO SE ON I.CD_INDICE = SE.CD_INDICE "
      "WHERE S.CD_SEGURADORA = (SELECT CD_SEGURADORA_PARTICULAR FROM PARAMETROS) "
      "AND S.CD_INDICE IN (SELECT IM.CD_INDICE FROM INDICE_MOBILE IM WHERE IM.CD_OPERADOR = ";
  sql += q(vCd_Operador);
  sql +=
      ")  "
      "  ORDER BY I.DS_INDICE, SE.DS_SERVICO ";
  return sql;
}

const lists::ListSpec<TServico>& ServicoSpec() {
  static const lists::ListSpec<TServico> spec = [] {
    lists::ListSpec<TServico> s;
    s.key = "CD_INDICE";
    s.fields = {
        {"CD_INDICE", &TServico::FCd_Indice},   {"DS_INDICE", &TServico::FDs_Indice},
        {"CD_SERVICO", &TServico::FCd_Servico}, {"DS_SERVICO", &TServico::FDs_Servico},
        {"VALOR", &TServico::FValor},
    };
    s.count_prefix = "Preparando para receber serviços. Total: ";
    s.row_prefix = "Obtendo serviço: ";
    s.name_column = "DS_SERVICO";
    s.separator = lists::kSeparator30;
    s.count_field = &TServico::FQtd_Registro;
    return s;
  }();
  return spec;
}

// ---- Cancel reasons

constexpr std::string_view kStatusCancelaBody =
    " FROM (SELECT ROWNUM LINHA, X.* FROM ("
    "SELECT * "
    "FROM MOTIVO_CANCELAMENTO_VENDA  "
    " ORDER BY DS_MOTIVO ";

const lists::ListSpec<TStatusCancela>& StatusCancelaSpec() {
  static const lists::ListSpec<TStatusCancela> spec = [] {
    lists::ListSpec<TStatusCancela> s;
    s.key = "CD_MOTIVO";
    s.fields = {{"CD_MOTIVO", &TStatusCancela::FCd_Motivo},
                {"DS_MOTIVO", &TStatusCancela::FDs_Motivo}};
    s.count_prefix = "Preparando para receber status de cancelamento. Total: ";
    s.row_prefix = "Obtendo status de cancelamento: ";
    s.name_column = "DS_MOTIVO";
    s.closing = "Status de cancelamento - Processo Finalizado.";
    s.count_field = &TStatusCancela::FQtd_Registro;
    return s;
  }();
  return spec;
}

}  // namespace

std::unique_ptr<TListaOperador> TServerMethods1::GetListaOperador(const std::string& /*vData*/,
                                                                  const std::string& /*vCd_Op*/,
                                                                  const std::string& vTipo,
                                                                  int32_t vInicio, int32_t vFim) {
  auto context = lists::ContextOf(*this);
  // Only the window mode sends the environmental-management flag, the same in every record.
  std::string ambiental;
  if (lists::ModeOf(vTipo) == lists::Mode::kWindow) {
    db::ResultSet flag = FDConnection->Query(
        "SELECT F_VERIFICA_PARAMETRO('AO_UTILIZA_GESTAO_AMBIENTAL') AO_AMBIENTAL FROM DUAL");
    if (!flag.Empty()) ambiental = flag.Text(0, "AO_AMBIENTAL");
  }
  return lists::RunPaged(context, OperadorSpec(), &TListaOperador::FListaOperador,
                         {vTipo, vInicio, vFim},
                         OperadorBody(DmDados.settings.operator_password_key),
                         std::function<void(TOperador&)>([&ambiental](TOperador& record) {
                           record.FAo_Ambiental = ambiental;
                         }));
}

remote::RawJson TServerMethods1::GetJSONListaOperador(const std::string& vData,
                                                      const std::string& vCd_Operador,
                                                      const std::string& vTipo, int32_t vInicio,
                                                      int32_t vFim) {
  return lists::Envelope(GetListaOperador(vData, vCd_Operador, vTipo, vInicio, vFim),
                         &entities::OperadorToJSON);
}

std::unique_ptr<TListaModulo> TServerMethods1::GetListaModulo(const std::string& /*vData*/,
                                                              const std::string& /*vCd_Op*/,
                                                              const std::string& vTipo,
                                                              int32_t vInicio, int32_t vFim) {
  P_Gera_Log("ListaModulo - Criando Querys");
  return lists::RunPaged(lists::ContextOf(*this), ModuloSpec(), &TListaModulo::FListaModulo,
                         {vTipo, vInicio, vFim}, kModuloBody);
}

remote::RawJson TServerMethods1::GetJSONListaModulo(const std::string& vData,
                                                    const std::string& vCd_Operador,
                                                    const std::string& vTipo, int32_t vInicio,
                                                    int32_t vFim) {
  return lists::Envelope(GetListaModulo(vData, vCd_Operador, vTipo, vInicio, vFim),
                         &entities::ModuloToJSON);
}

std::unique_ptr<TListaParametro> TServerMethods1::GetListaParametro(const std::string& vModulo) {
  return lists::RunList(lists::ContextOf(*this), ParametroSpec(), &TListaParametro::FListaParametro,
                        lists::Mode::kAll, ParametroStatement(vModulo));
}

remote::RawJson TServerMethods1::GetJSONListaParametro(const std::string& vModulo) {
  return lists::Envelope(GetListaParametro(vModulo), &entities::ParametroToJSON);
}

std::unique_ptr<TListaDadosBasico> TServerMethods1::GetListaDadosBasico(
    const std::string& /*vData*/, const std::string& /*vCd_Operador*/) {
  return lists::RunList(lists::ContextOf(*this), DadosBasicoSpec(),
                        &TListaDadosBasico::FListaDadosBasico, lists::Mode::kAll,
                        std::string(kDadosBasicoStatement));
}

remote::RawJson TServerMethods1::GetJSONListaDadosBasico(const std::string& vData,
                                                         const std::string& vCd_Operador) {
  return lists::Envelope(GetListaDadosBasico(vData, vCd_Operador), &entities::DadosBasicoToJSON);
}

std::unique_ptr<TListaDinamico> TServerMethods1::GetListaDinamico(
    const std::string& /*vData*/, const std::string& /*vCd_Operador*/) {
  return lists::RunList(lists::ContextOf(*this), DinamicoSpec(), &TListaDinamico::FListaDinamico,
                        lists::Mode::kAll, std::string(kDinamicoStatement));
}

remote::RawJson TServerMethods1::GetJSONListaDinamico(const std::string& vData,
                                                      const std::string& vCd_Operador) {
  return lists::Envelope(GetListaDinamico(vData, vCd_Operador), &entities::DinamicoToJSON);
}

std::unique_ptr<TListaPagamento> TServerMethods1::GetListaPagamento(const std::string& /*vData*/,
                                                                    const std::string& vCd_Operador,
                                                                    const std::string& vTipo,
                                                                    int32_t vInicio, int32_t vFim) {
  std::string id;
  {
    db::ResultSet company = FDConnection->Query(
        "SELECT ID FROM OPERADOR_EMPRESA WHERE CD_OPERADOR = " + q(vCd_Operador) +
        " AND PADRAO = 'S' ");
    if (!company.Empty()) id = company.Text(0, "ID");
  }
  return lists::RunPaged(lists::ContextOf(*this), PagamentoSpec(),
                         &TListaPagamento::FListaPagamento, {vTipo, vInicio, vFim},
                         PagamentoBody(vCd_Operador, id));
}

remote::RawJson TServerMethods1::GetJSONListaPagamento(const std::string& vData,
                                                       const std::string& vCd_Operador,
                                                       const std::string& vTipo, int32_t vInicio,
                                                       int32_t vFim) {
  return lists::Envelope(GetListaPagamento(vData, vCd_Operador, vTipo, vInicio, vFim),
                         &entities::PagamentoToJSON);
}

std::unique_ptr<TListaServico> TServerMethods1::GetListaServico(const std::string& /*vData*/,
                                                                const std::string& vCd_Operador,
                                                                const std::string& vTipo,
                                                                int32_t vInicio, int32_t vFim) {
  return lists::RunPaged(lists::ContextOf(*this), ServicoSpec(), &TListaServico::FListaServico,
                         {vTipo, vInicio, vFim}, ServicoBody(vCd_Operador));
}

remote::RawJson TServerMethods1::GetJSONListaServico(const std::string& vData,
                                                     const std::string& vCd_Operador,
                                                     const std::string& vTipo, int32_t vInicio,
                                                     int32_t vFim) {
  return lists::Envelope(GetListaServico(vData, vCd_Operador, vTipo, vInicio, vFim),
                         &entities::ServicoToJSON);
}

std::unique_ptr<TListaStatusCancela> TServerMethods1::GetListaStatusCancela(
    const std::string& vData, const std::string& /*vCd_Operador*/, const std::string& vTipo,
    int32_t vInicio, int32_t vFim) {
  P_Gera_Log("Inicializando status cancela - Data: " + vData);
  return lists::RunPaged(lists::ContextOf(*this), StatusCancelaSpec(),
                         &TListaStatusCancela::FListaStatusCancela, {vTipo, vInicio, vFim},
                         kStatusCancelaBody);
}

remote::RawJson TServerMethods1::GetJSONListaStatusCancela(const std::string& vData,
                                                           const std::string& vCd_Operador,
                                                           const std::string& vTipo,
                                                           int32_t vInicio, int32_t vFim) {
  return lists::Envelope(GetListaStatusCancela(vData, vCd_Operador, vTipo, vInicio, vFim),
                         &entities::StatusCancelaToJSON);
}

}  // namespace server
