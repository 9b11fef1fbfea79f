// The technician's work list (service lines of service quotes, quotes and budgets, with the
// technician's open appropriations, their worked hours, the signature already captured and the
// equipment) and the operators that appropriate services.
//
// One service-order row is a service line of one of three kinds of document, told by TIPO: 'S'
// a service quote (COTACAO_NEW), 'C' a quote (COTACAO), 'O' a budget (ORCAMENTO). The
// appropriations (APRO_SERV_ORC) carry the same letter, so every look-up of an appropriation of
// a line names the line's own kind and the calling technician.
#include <functional>
#include <string>
#include <string_view>

#include "base/event_counts.h"
#include "entities/ut_operador_tecnica.h"
#include "entities/ut_ordem_servico.h"
#include "media/base64.h"
#include "media/image_codec.h"
#include "server/erp_path.h"
#include "server/lists/list_catalogue.h"
#include "server/named_queries.h"
#include "server/server_methods.h"

namespace server {
namespace {

using entities::TListaOperadorTecnica;
using entities::TListaOrdemServico;
using entities::TOperadorTecnica;
using entities::TOrdemServico;
using entities::TOrdemServicoApropriado;
using entities::TOrdemServicoHora;

// What a service-order call carries besides the list arguments.
struct OrdemServicoCall {
  std::string vCdOrdemServico;  // empty: the technician's work list
  bool todas_ordens = false;    // the operator's AO_MOBILE_TODAS_ORDENS is "S"
  bool status = false;          // TRABALHA_APROPRIACAO_STATUS is "S"
  std::string aprovado;         // PAR_APROVADO_COT
  std::string pasta_imagem;     // CAMINHO_IMAGEM_SERVICO ending in one "\"; not read in mode "T"
  std::string exe_folder;
  std::string vCd_Operador;
  db::Connection* connection = nullptr;
  std::function<void(const std::string&)> log;  // the module log
};

// The three kinds of document a service line belongs to.
struct ServiceKind {
  std::string_view tipo;          // 'S', 'C', 'O'
  std::string_view codigo;        // the document's code column, named CD_COTACAO
  std::string_view previsao;      // the DATA_PREVISAO column
  std::string_view sources;       // FROM the service lines and their document
  std::string_view appropriated;  // the join to the technician's appropriations ('C' and 'O')
};

constexpr ServiceKind kServiceQuote{
    "S", "SO.CD_COTACAO,",
    "NVL(TO_CHAR(SO.DT_PREVISAO,'DD/MM/YYYY'), O.PREVISAO_ENTREGA||' '||"
    "TO_CHAR(O.HORARIO_ENTREGA,'HH24:MI:SS')) DATA_PREVISAO,",
    "FROM SERVICOS_COTACAO_NEW SO INNER JOIN COTACAO_NEW O ON SO.CD_COTACAO = O.CD_COTACAO", ""};
constexpr ServiceKind kQuote{
    "C", "SO.CD_COTACAO,", "TO_CHAR(SO.DT_PREVISAO, 'DD/MM/YYYY') DATA_PREVISAO,",
    "FROM SERVICOS_COTACAO SO INNER JOIN COTACAO O ON SO.CD_COTACAO = O.CD_COTACAO",
    "INNER JOIN APRO_SERV_ORC AP ON AP.NREG = SO.NREG AND AP.TIPO = 'C'"};
constexpr ServiceKind kBudget{
    "O", "SO.CD_ORCAMENTO CD_COTACAO,", "TO_CHAR(SO.DT_PREVISAO, 'DD/MM/YYYY') DATA_PREVISAO,",
    "FROM SERVICOS_ORCAMENTO SO INNER JOIN ORCAMENTO O ON SO.CD_ORCAMENTO = O.CD_ORCAMENTO",
    "INNER JOIN APRO_SERV_ORC AP ON AP.NREG = SO.NREG AND AP.TIPO = 'O'"};

// " FROM APRO_SERV_ORC AO WHERE AO.CD_OPERADOR <cmp> <op> AND AO.NREG = SO.NREG AND TIPO = <k>"
void AppendAppropriationOf(std::string& sql, std::string_view comparison, const std::string& op,
                           std::string_view tipo) {
  sql += " FROM APRO_SERV_ORC AO WHERE AO.CD_OPERADOR ";
  sql += comparison;
  sql += ' ';
  sql += op;
  sql += " AND AO.NREG = SO.NREG AND TIPO = '";
  sql += tipo;
  sql += "'";
}

// The select list and sources of one member of the union, up to its WHERE.
void AppendMember(std::string& sql, const ServiceKind& kind, const std::string& op) {
  sql += "SELECT SO.NREG, ";
  sql += kind.codigo;
  sql += " SO.CD_SEQUENCIA, '";
  sql += kind.tipo;
  sql +=
      "' TIPO, SO.CD_SERVICO, S.DS_SERVICO, O.CD_CLIENTE, "
      "NVL(TRIM(C.APELIDO), C.NO_CLIENTE||' '||C.SOBRENOME) NOME_CLIENTE, S.CD_INDICE, "
      "I.DS_INDICE, SO.QTD_HORAS, SUBSTR(DECODE(F_VERIFICA_PARAMETRO('AO_UTILIZA_HR_FRAC'), 'S', "
      "TO_CHAR(SO.QTD_HORAS), F_FULLTIMETOSTR_TRIM(SO.QTD_HORAS)), 1, 8) QTD_HORAS_TRATADA, "
      "NVL(SO.OBSERVACAO, O.OBSERVACAO) OBSERVACAO, O.PLACA, ";
  // A technician may hold several appropriations of one line: the signature is the one of the
  // latest appropriation that has one (by its key, so one row), and the line is closed for the
  // technician only when every one of them is.
  sql +=
      "(SELECT AX.IMAGEM_ASSINATURA FROM APRO_SERV_ORC AX WHERE AX.CD_SERV_APRO_ORC = "
      "(SELECT MAX(AO.CD_SERV_APRO_ORC)";
  AppendAppropriationOf(sql, "=", op, kind.tipo);
  sql += " AND AO.IMAGEM_ASSINATURA IS NOT NULL)) IMAGEM_ASSINATURA, ";
  sql += "NVL((SELECT MIN(NVL(AO.AO_ENCERRADO,'N'))";
  AppendAppropriationOf(sql, "=", op, kind.tipo);
  sql += "),'N') SERVICO_ENCERRADO, CASE WHEN (SELECT COUNT(*)";
  AppendAppropriationOf(sql, "<>", op, kind.tipo);
  sql += ") = 0 THEN 'N' ELSE 'S' END APROPRIADO_OUTRO_OPERADOR, ";
  sql += kind.previsao;
  sql +=
      " CO.NO_CONTATO, CO.TELEFONE, E.DS_ENDERECO||', '||E.NR_ENDERECO||' - '||E.BAIRRO||' - '||"
      "E.CIDADE||'/'||E.ESTADO||' - CEP: '||E.CEP ENDERECO ";
  sql += kind.sources;
  sql +=
      " INNER JOIN CLIENTE C ON O.CD_CLIENTE = C.CD_CLIENTE"
      " INNER JOIN SERVICO S ON SO.CD_SERVICO = S.CD_SERVICO"
      " INNER JOIN INDICE I ON S.CD_INDICE = I.CD_INDICE ";
  if (kind.appropriated.empty()) {  // services the operator is qualified for
    sql +=
        "INNER JOIN SERVICO_OPERADOR SSO ON SO.CD_SERVICO = SSO.CD_SERVICO AND SSO.CD_OPERADOR = ";
    sql += op;
    sql += ' ';
  }
  sql +=
      "LEFT JOIN ENDERECO E ON NVL(O.NREG_ENDERECO_ENTREGA, O.NREG_ENDERECO_ICMS) = E.NREG "
      "LEFT JOIN CONTATO CO ON O.CD_CONTATO = CO.NREG ";
  if (!kind.appropriated.empty()) {
    sql += kind.appropriated;
    sql += ' ';
  }
}

// The whole statement: the three members, numbered by ROWNUM, framed for the call's mode.
std::string OrdemServicoStatement(const lists::ListCall& call, const OrdemServicoCall& extra) {
  const std::string op = q(call.vCd_Operador);
  std::string sql;
  sql.reserve(8192);
  lists::detail::AppendPagedHead(sql, lists::ModeOf(call.vTipo), {});

  AppendMember(sql, kServiceQuote, op);
  sql += "WHERE O.AOENCERRAMENTO <> 'S' ";
  if (!extra.vCdOrdemServico.empty()) {
    sql += "AND O.CD_COTACAO = " + q(extra.vCdOrdemServico) + ' ';
  } else if (extra.todas_ordens) {  // services nobody has appropriated, plus the operator's own
    sql +=
        "AND ((NOT EXISTS (SELECT AO.NREG FROM APRO_SERV_ORC AO WHERE AO.NREG = SO.NREG "
        "AND TIPO = 'S' )) OR (EXISTS (SELECT AO.NREG FROM APRO_SERV_ORC AO "
        "WHERE AO.NREG = SO.NREG AND AO.CD_OPERADOR = " +
        op + " AND TIPO    = 'S' ))) ";
  } else {
    sql +=
        "AND (EXISTS (SELECT AO.NREG FROM APRO_SERV_ORC AO WHERE AO.NREG = SO.NREG "
        "AND AO.CD_OPERADOR = " +
        op + " AND TIPO    = 'S' )) ";
  }
  if (extra.status) {  // the approval block
    sql +=
        "AND ((S.AO_MUDA_STATUS_CONTROLE = 'S') AND (O.APROVADA_REPROVADA_POR IS NOT NULL) OR "
        "(S.AO_MUDA_STATUS_CONTROLE = 'N')) AND (((EXISTS  (SELECT SN.CD_STATUS_COTACAO_NEW "
        "FROM STATUS_COTACAO_NEW SN WHERE SN.CD_STATUS = " +
        q(extra.aprovado) +
        " AND SN.CD_COTACAO = O.CD_COTACAO))) OR (NVL(S.AO_MUDA_STATUS_CONTROLE,'N') = 'N')) ";
  }
  sql += "AND O.AO_CANCELADO <> 'S' ";

  for (const ServiceKind* kind : {&kQuote, &kBudget}) {
    sql += "UNION ";
    AppendMember(sql, *kind, op);
    sql += "WHERE O.AOENCERRAMENTO <> 'S' AND AP.AO_ENCERRADO <> 'S' AND AP.CD_OPERADOR = ";
    sql += op;
    sql += ' ';
  }
  sql += "ORDER BY 1) X WHERE X.CD_CLIENTE IS NOT NULL AND X.SERVICO_ENCERRADO = 'N') Z";
  if (lists::ModeOf(call.vTipo) == lists::Mode::kWindow) {
    sql += " WHERE LINHA BETWEEN " + std::to_string(call.vInicio) + " AND " +
           std::to_string(call.vFim);
  }
  return sql;
}

// The signature as MIME Base64 when the file folder + name exists. A file that is there and is
// not a readable JPEG picture (a device may have sent a PNG) leaves this row's signature empty
// and is logged, as the picture lists do; the rest of the list is served.
std::string AssinaturaBase64(const std::string& nome, const OrdemServicoCall& extra) {
  if (nome.empty()) return "";
  const std::filesystem::path file = LocalPath(extra.pasta_imagem + nome, extra.exe_folder);
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return "";
  std::string bytes;
  media::ImageStatus status = media::ReadFileBytes(file, bytes);
  if (status.ok()) status = media::CheckJpeg(bytes);
  if (!status.ok()) {
    base::Count(base::Events().picture_failures);
    extra.log("Erro na imagem: " + extra.pasta_imagem + nome + " - " + status.message());
    return "";
  }
  return media::EncodeBase64Mime(bytes);
}

constexpr std::string_view kApropriacoes =
    " SELECT A.CD_SERV_APRO_ORC, A.NREG, A.CD_OPERADOR, "
    "TO_CHAR(A.DT_INI_PREV,'DD/MM/YYYY HH24:mi:ss') DT_INI_PREV, "
    "TO_CHAR(A.DT_FIM_PREV,'DD/MM/YYYY HH24:mi:ss') DT_FIM_PREV, "
    "TO_CHAR(A.DT_INI_REAL,'DD/MM/YYYY HH24:mi:ss') DT_INI_REAL, "
    "TO_CHAR(A.DT_FIM_REAL,'DD/MM/YYYY HH24:mi:ss') DT_FIM_REAL, "
    "A.STATUS, A.OBSERVACAO_OPERADOR, A.AO_ENCERRADO FROM V_APRO_SERV_ORC A WHERE A.NREG = ";

constexpr std::string_view kHoras =
    " SELECT H.*, SUBSTR(F_FULLTIMETOSTR((NVL(H.HORA_FIM, SYSDATE) - H.HORA_INI) * 24), 1, 10) "
    "HORA FROM HORA_TRAB_SERV_ORC H WHERE H.CD_SERV_APRO_ORC = ";

// Signature, equipment, and the technician's unfinished appropriations with their hours.
void FillOrdemServico(TOrdemServico& record, const lists::Row& row, OrdemServicoCall& extra) {
  db::Connection& connection = *extra.connection;
  record.FImagem_Assinatura = AssinaturaBase64(row.Text("IMAGEM_ASSINATURA"), extra);

  const db::ResultSet equipamento =
      connection.Query(BuildNamedQuery("APROPRIACAO_SERVICO_ONLINE_EQUIPAMENTO",
                                       {"", "", record.FCd_Cliente, record.FCd_Cotacao, ""}));
  if (!equipamento.Empty()) {
    record.FCd_Numero_Serie = equipamento.Text(0, "CD_NUMERO_SERIE");
    record.FMarca = equipamento.Text(0, "DS_MARCA") + " - " + equipamento.Text(0, "DS_MODELO");
    record.FDefeito = equipamento.Text(0, "DEFEITO");
  }

  std::string sql(kApropriacoes);
  AppendQuoted(sql, record.FNreg);
  sql +=
      " AND A.DT_FIM_REAL IS NULL AND A.AO_ENCERRADO = 'N' AND A.TIPO IN ('S','O','C') "
      "AND A.CD_OPERADOR = " +
      q(extra.vCd_Operador) + " ORDER BY A.DT_INI_PREV";
  const db::ResultSet apropriacoes = connection.Query(sql);
  record.FOrdemServicoApropriado.resize(apropriacoes.RowCount());
  for (size_t i = 0; i < apropriacoes.RowCount(); ++i) {
    const lists::Row a(apropriacoes, i);
    TOrdemServicoApropriado& apropriado = record.FOrdemServicoApropriado[i];
    apropriado.FCd_Serv_Apro_Orc = a.Text("CD_SERV_APRO_ORC");
    apropriado.FCd_Operador = a.Text("CD_OPERADOR");
    apropriado.FDt_Ini_Prev = a.Text("DT_INI_PREV");
    apropriado.FDt_Fim_Prev = a.Text("DT_FIM_PREV");
    apropriado.FDt_Ini_Real = a.Text("DT_INI_REAL");
    apropriado.FDt_Fim_Real = a.Text("DT_FIM_REAL");
    apropriado.FStatus = a.Text("STATUS");
    apropriado.FObservacao_Operador = a.Text("OBSERVACAO_OPERADOR");

    sql.assign(kHoras);
    AppendQuoted(sql, apropriado.FCd_Serv_Apro_Orc);
    sql += " ORDER BY H.HORA_INI";
    const db::ResultSet horas = connection.Query(sql);
    apropriado.FOrdemServicoHora.resize(horas.RowCount());
    for (size_t h = 0; h < horas.RowCount(); ++h) {
      const lists::Row hr(horas, h);
      TOrdemServicoHora& hora = apropriado.FOrdemServicoHora[h];
      hora.FCd_Ordem_Servico_Hora = hr.Text("NREG");
      hora.FHora_Inicio = hr.Text("HORA_INI");
      hora.FHora_Fim = hr.Text("HORA_FIM");
      hora.FObservacao = hr.Text("JUSTIFICATIVA");
      hora.FLatitude_Ini = hr.Text("LATITUDE_INI");
      hora.FLatitude_Fim = hr.Text("LATITUDE_FIM");
      hora.FLongitude_Ini = hr.Text("LONGITUDE_INI");
      hora.FLongitude_Fim = hr.Text("LONGITUDE_FIM");
    }
  }
}

const lists::List<TListaOrdemServico, TOrdemServico, OrdemServicoCall> kOrdemServico{
    .items = &TListaOrdemServico::FListaOrdemServico,
    .select = OrdemServicoStatement,
    .shape = lists::Shape::kFramed,
    .key = "CD_CLIENTE",
    .fields =
        {
            {"NREG", &TOrdemServico::FNreg},
            {"TIPO", &TOrdemServico::FTipo},
            {"CD_COTACAO", &TOrdemServico::FCd_Cotacao},
            {"CD_SEQUENCIA", &TOrdemServico::FCd_Sequencia},
            {"CD_SERVICO", &TOrdemServico::FCd_Servico},
            {"DS_SERVICO", &TOrdemServico::FNo_Servico},
            {"CD_CLIENTE", &TOrdemServico::FCd_Cliente},
            {"NOME_CLIENTE", &TOrdemServico::FNo_Cliente},
            {"CD_INDICE", &TOrdemServico::FCd_Indice},
            {"DS_INDICE", &TOrdemServico::FNo_Indice},
            {"QTD_HORAS", &TOrdemServico::FQtd_Horas},
            {"QTD_HORAS_TRATADA", &TOrdemServico::FQtd_Horas_Tratada},
            {"OBSERVACAO", &TOrdemServico::FObservacao},
            {"PLACA", &TOrdemServico::FPlaca},
            {"DATA_PREVISAO", &TOrdemServico::FDt_Previsao},
            {"NO_CONTATO", &TOrdemServico::FNo_Contato},
            {"TELEFONE", &TOrdemServico::FTelefone},
            {"ENDERECO", &TOrdemServico::FEndereco},
            {"APROPRIADO_OUTRO_OPERADOR", &TOrdemServico::FApropriado_Outro_Operador},
        },
    .count_field = &TOrdemServico::FQtd_Registro,
    .count_prefix = "Preparando para receber ordens de serviço. Total: ",
    .row_line = {{"Obtendo ordem de serviço: ", "CD_COTACAO"}},
    .closing = "Ordem Serviço - Processo Finalizado.",
    .fill = FillOrdemServico,
};

// ---- Operators of the technical area

std::string OperadorTecnicaSelect(const lists::ListCall&) {
  return "SELECT X.* FROM (SELECT O.CD_OPERADOR, O.NO_OPERADOR FROM OPERADOR O "
         "WHERE O.AO_MOBILE = 'S' AND O.APRO_SERVICO = 'S' AND O.AO_ATIVO = 'S') X";
}

const lists::List<TListaOperadorTecnica, TOperadorTecnica> kOperadorTecnica{
    .items = &TListaOperadorTecnica::FListaOperadorTecnica,
    .select = OperadorTecnicaSelect,
    .key = "CD_OPERADOR",
    .fields =
        {
            {"CD_OPERADOR", &TOperadorTecnica::FCd_Operador},
            {"NO_OPERADOR", &TOperadorTecnica::FNo_Operador},
        },
    .count_field = &TOperadorTecnica::FQtd_Registro,
    .count_prefix = "Preparando para receber operador da técnica. Total: ",
    .row_line = {{"Obtendo Operador da técnica: ", "NO_OPERADOR"}},
    .closing = "Operador - Processo Finalizado.",
};

std::unique_ptr<TListaOrdemServico> RunOrdemServico(TServerMethods1& module,
                                                    const lists::ListCall& call) {
  OrdemServicoCall extra;
  extra.status = module.Checa_Parametro("TRABALHA_APROPRIACAO_STATUS") == "S";
  extra.aprovado = module.Checa_Parametro("PAR_APROVADO_COT");
  extra.vCdOrdemServico = call.vCdOrdemServico;
  extra.vCd_Operador = call.vCd_Operador;
  extra.exe_folder = module.DmDados.RetornaCaminhoEXE();
  lists::ListContext context = lists::ContextOf(module);
  extra.connection = &context.connection;
  extra.log = context.log;
  const db::ResultSet operador = context.connection.Query(
      "SELECT AO_MOBILE_TODAS_ORDENS FROM OPERADOR WHERE CD_OPERADOR =:COD",
      {{"COD", db::Value(std::string(call.vCd_Operador))}});
  const std::string flag =
      operador.Empty() ? std::string() : lists::Row(operador, 0).Text("AO_MOBILE_TODAS_ORDENS");
  extra.todas_ordens = flag == "S";
  context.log("Sincroniza todas as ordens: " + flag);
  if (lists::ModeOf(call.vTipo) != lists::Mode::kCount) {
    extra.pasta_imagem =
        lists::FirstRow(context.connection,
                        "SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'CAMINHO_IMAGEM_SERVICO'")
            .Text("VALOR");
    if (!extra.pasta_imagem.ends_with('\\')) extra.pasta_imagem += '\\';
  }
  return lists::Run(context, kOrdemServico, call, extra);
}

}  // namespace

namespace lists {

Entries OrdemServicoLists() {
  Entries entries;
  lists::AddList<TListaOrdemServico>(
      entries, "OrdemServico",
      lists::Arguments<&lists::ListCall::vData, &lists::ListCall::vCd_Operador,
                       &lists::ListCall::vTipo, &lists::ListCall::vCdOrdemServico,
                       &lists::ListCall::vInicio, &lists::ListCall::vFim>{},
      RunOrdemServico);
  lists::AddList(entries, "OperadorTecnica", lists::kWindowed, kOperadorTecnica);
  return entries;
}

}  // namespace lists

}  // namespace server
