// The procedures of PCK_FISCAL, PCK_FINANCEIRO, PCK_MOBILE, PCK_UTILITARIOS, PCK_ESTOQUE and
// the stand-alone surcharge grade: taxes, instalments, notices, the working calendar and the
// movement of serial numbers.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "db/sqlite/routine_registry.h"
#include "erp/functions/pure_functions.h"
#include "erp/procedures/document_kind.h"
#include "erp/procedures/procedure_arguments.h"
#include "erp/procedures/working_calendar.h"
#include "erp/routine_def.h"
#include "erp/routine_values.h"
#include "erp/routines.h"

namespace erp {

namespace {

namespace sig = db::procedures;

// Copies a schema constant into a std::string so it can be joined into statement text.
std::string Text(std::string_view s) { return std::string(s); }

// Raises the kOther refusal used by these procedures, none of which has an error output.
[[noreturn]] void Fail(const std::string& message) {
  throw db::Error(db::ErrorCategory::kOther, message);
}

// The lines of a document: "KEY = :CODIGO" (budgets: their first sequence).
std::string LinesOf(const DocumentKind& kind) {
  // Needs only :CODIGO. Budget lines are fixed to their first sequence, and the NVL counts lines
  // with a NULL sequence as belonging to it.
  std::string condition = Text(kind.key) + " = :CODIGO";
  if (kind.sequenced) condition += " AND NVL(CD_SEQUENCIA_ORC, 1) = 1";
  return condition;
}

// P_ATUALIZA_GRADE_ACRESCIMO: V_TABELA names the grade table ("COTACAO", "VENDA_BALCAO",
// "COTACAO_NEW", "ORCAMENTO"). Spreads each line's surcharge over its unit value
// (VL_UNITARIO_ACRESCIMO), which the history and the documents show.
void AtualizaGradeAcrescimo(db::Connection& connection,
                            ProcedureArguments<sig::kAtualizaGradeAcrescimo> args) {
  const std::string table = TextOf(args.Get<"V_TABELA">());
  // Only these four table names are accepted; any other name raises.
  const DocumentKind* kind = table == "COTACAO"        ? FindDocumentKind("C")
                             : table == "VENDA_BALCAO" ? FindDocumentKind("V")
                             : table == "COTACAO_NEW"  ? FindDocumentKind("S")
                             : table == "ORCAMENTO"    ? FindDocumentKind("O")
                                                       : nullptr;
  if (!kind) Fail("Tabela de grade de acréscimo inválida: " + table);
  // Validated first, so an unknown table still raises even though service control returns without
  // writing.
  if (kind->type == 'S') return;  // service-control lines carry no surcharge
  const std::string quantity = Text(kind->quantity);
  // Recomputes each line as its unit value plus its surcharge per unit: 8 + 6 / 3 gives 10, the
  // same formula P_GERA_ITENS_PEDIDO uses. A zero or NULL quantity adds nothing, which avoids
  // dividing by zero.
  connection.Execute("UPDATE " + Text(kind->products) +
                         " SET VL_UNITARIO_ACRESCIMO = NVL(VL_UNITARIO, 0) + CASE WHEN NVL(" +
                         quantity + ", 0) > 0 THEN NVL(VL_ACRESCIMO, 0) / " + quantity +
                         " ELSE 0 END WHERE " + LinesOf(*kind),
                     {{"CODIGO", args.Get<"V_CODIGO">()}});
}

// Writes IPI, ICMS, ICMS-ST, PIS and COFINS of the row NREG = `nreg` of `table`: `base` times
// the rates found in `rates` from column `first` on, in that order.
void WriteTaxes(db::Connection& connection, const std::string& table, const db::Value& nreg,
                double base, const std::vector<db::Value>& rates, size_t first) {
  // Rates are percentages read at positions first to first + 4 of the row, rounded to cents. For
  // example, a base of 100 at a rate of 12 gives 12.00.
  auto tax = [&](size_t offset) {
    return db::Value(RoundAbnt(base * NumberOf(rates[first + offset]).value_or(0.0) / 100.0, 2));
  };
  // The five taxes are written in the order the rate columns appear in both queries of
  // CalculaImposto.
  connection.Execute("UPDATE " + table +
                         " SET VL_IPI = :IPI, VL_ICMS = :ICMS, VL_ICMS_SUB = :ST, "
                         "VL_PIS = :PIS, VL_COFINS = :COFINS WHERE NREG = :NREG",
                     {{"IPI", tax(0)},
                      {"ICMS", tax(1)},
                      {"ST", tax(2)},
                      {"PIS", tax(3)},
                      {"COFINS", tax(4)},
                      {"NREG", nreg}});
}

// PCK_FISCAL.P_CALCULA_IMPOSTO: V_TIPO is the tax key ("COTACAO-P", "VENDAS BALCAO", ...).
// Product lines ("-P", and the counter sale's one key) get IPI, ICMS, ICMS-ST, PIS and COFINS
// from the product's rates over the line value less its discount.
// Services ("-S") bear no tax in the embedded ERP.
void CalculaImposto(db::Connection& connection, ProcedureArguments<sig::kCalculaImposto> args) {
  // The key is either "VENDAS BALCAO" or a table name followed by "-P" or "-S".
  const std::string key = TextOf(args.Get<"V_TIPO">());
  const DocumentKind* kind = nullptr;
  bool products = true;
  if (key == "VENDAS BALCAO") {
    kind = FindDocumentKind("V");
  } else if (key.size() > 2 && key[key.size() - 2] == '-') {
    const std::string table = key.substr(0, key.size() - 2);
    const char part = key.back();
    kind = table == "COTACAO"       ? FindDocumentKind("C")
           : table == "COTACAO_NEW" ? FindDocumentKind("S")
           : table == "ORCAMENTO"   ? FindDocumentKind("O")
                                    : nullptr;
    // Any other part letter is invalid, even when the table name is known.
    if (part != 'P' && part != 'S') kind = nullptr;
    products = part == 'P';
  }
  if (!kind) Fail("Chave de cálculo de imposto inválida: " + key);
  // Service keys are validated but write nothing.
  if (!products) return;
  // The inner join on PRODUTO leaves out lines whose product is not registered. The base is the
  // line value less its discount, and a NULL TIPO_COMPOSICAO reads as 'S', which is not composite.
  db::ResultSet lines = connection.Query(
      "SELECT L.NREG, NVL(L.VL_TOTAL, 0) - NVL(L.VL_DESCONTO, 0), NVL(P.PC_IPI, 0), "
      "NVL(P.PC_ICMS, 0), NVL(P.PC_ICMS_SUB, 0), NVL(P.PC_PIS, 0), NVL(P.PC_COFINS, 0), "
      "NVL(P.TIPO_COMPOSICAO, 'S') FROM " +
          Text(kind->products) + " L, PRODUTO P WHERE P.CD_PRODUTO = L.CD_PRODUTO AND L." +
          LinesOf(*kind),
      {{"CODIGO", args.Get<"V_CODIGO">()}});
  for (const auto& line : lines.rows) {
    const double base = NumberOf(line[1]).value_or(0.0);
    // The whole line is taxed with its own product's rates, which start in column 2.
    WriteTaxes(connection, Text(kind->products), line[0], base, line, 2);
    if (TextOf(line[7]) == "C") {
      // A composite line's value is shared among its components by their sale value; each
      // component pays its own rates on its share.
      db::ResultSet components = connection.Query(
          "SELECT I.NREG, NVL(P.VL_VENDA, 0) * NVL(I.QTD_TOTAL, 0), NVL(P.PC_IPI, 0), "
          "NVL(P.PC_ICMS, 0), NVL(P.PC_ICMS_SUB, 0), NVL(P.PC_PIS, 0), NVL(P.PC_COFINS, 0) "
          "FROM ITENS_VENDA_COMPOSTO I, PRODUTO P WHERE P.CD_PRODUTO = I.CD_PRODUTO "
          "AND I.NREG_PECAS = :LINHA AND I.TIPO_VENDA = :TIPO ORDER BY I.NREG",
          {{"LINHA", line[0]}, {"TIPO", db::Value(std::string(CompositeSaleType(*kind)))}});
      // Each component's weight is its sale value times QTD_TOTAL. For example, with weights 30
      // and 10 and a base of 100, the components are taxed on 75 and 25.
      double weight = 0;
      for (const auto& component : components.rows) weight += NumberOf(component[1]).value_or(0);
      for (const auto& component : components.rows) {
        // When every weight is 0, the base is split equally among the components. With no
        // components the loop never runs, so the count is never divided by zero.
        const double share = weight > 0 ? NumberOf(component[1]).value_or(0) / weight
                                        : 1.0 / static_cast<double>(components.RowCount());
        WriteTaxes(connection, "ITENS_VENDA_COMPOSTO", component[0], base * share, component, 2);
      }
    }
  }
}

// PCK_FINANCEIRO.P_GERA_VENCIMENTO: V_DT_ENTRADA is the first due date ('DD/MM/RRRR').
// Replaces the document's instalments (table VENCIMENTO): the form's number of instalments, its
// interval in days, the net total split in equal parts with the cents left over on the last one.
void GeraVencimento(db::Connection& connection, ProcedureArguments<sig::kGeraVencimento> args) {
  // The type text is also the TIPO_DOCUMENTO of the instalments.
  const std::string type = TextOf(args.Get<"V_TIPO_PEDIDO">());
  const DocumentKind* kind = FindDocumentKind(type);
  if (!kind) Fail("Tipo de pedido inválido: " + type);
  const db::Value code = args.Get<"V_CODIGO">();
  // The header's net total is read, and a budget is read at its first sequence.
  double total = NumberOf(ScalarOf(connection,
                                   "SELECT VL_TOTAL_LIQUIDO FROM " + Text(kind->header) +
                                       " WHERE " + Text(kind->key) + " = :CODIGO" +
                                       (kind->sequenced ? " AND CD_SEQUENCIA = 1" : ""),
                                   {{"CODIGO", code}}))
                     .value_or(0.0);
  // A zero, negative or missing net total is replaced by the sum of the product lines less their
  // discounts, plus the service lines.
  if (total <= 0) {
    // Documents whose totals the server does not recompute (service control) are summed here.
    total = NumberOf(ScalarOf(connection,
                              "SELECT NVL(SUM(NVL(VL_TOTAL, 0) - NVL(VL_DESCONTO, 0)), 0) FROM " +
                                  Text(kind->products) + " WHERE " + LinesOf(*kind),
                              {{"CODIGO", code}}))
                .value_or(0.0);
    if (!kind->services.empty()) {
      total += NumberOf(ScalarOf(connection,
                                 "SELECT NVL(SUM(VL_TOTAL), 0) FROM " + Text(kind->services) +
                                     " WHERE " + Text(kind->key) + " = :CODIGO",
                                 {{"CODIGO", code}}))
                   .value_or(0.0);
    }
  }
  // Used when the payment form is not found: one instalment, 30 days apart.
  int64_t count = 1;
  int64_t interval = 30;
  db::ResultSet form = connection.Query(
      "SELECT NVL(QTD_PARCELAS, 1), NVL(INTERVALO_DIAS, 30) FROM FORMAS_DE_PAGAMENTO "
      "WHERE CD_FORMA_PAGTO = :FORMA",
      {{"FORMA", args.Get<"V_CD_FORMA_PAGTO">()}});
  if (!form.Empty()) {
    // The number of instalments is clamped to between 1 and 120, and a negative interval becomes
    // 0.
    count = std::max<int64_t>(1, std::min<int64_t>(IntegerOf(form.rows[0][0]).value_or(1), 120));
    interval = std::max<int64_t>(0, IntegerOf(form.rows[0][1]).value_or(30));
  }
  // A missing or unreadable V_DT_ENTRADA falls back to today.
  std::optional<db::Date> first = DateOf(args.Get<"V_DT_ENTRADA">());
  if (!first) first = DateOf(ScalarOf(connection, "SELECT TRUNC(SYSDATE) FROM DUAL"));
  if (!first) Fail("Data de entrada inválida: " + TextOf(args.Get<"V_DT_ENTRADA">()));
  // Day numbers let each due date be computed by plain addition.
  const int64_t first_day = db::DaysFromCivil(first->year, first->month, first->day);

  // Existing instalments are deleted first, so calling again replaces them instead of adding more.
  connection.Execute("DELETE FROM VENCIMENTO WHERE TIPO_DOCUMENTO = :TIPO AND CHAVE = :CODIGO",
                     {{"TIPO", db::Value(type)}, {"CODIGO", code}});
  // Each part is floored to cents, and the last instalment takes the remainder. For example, 100
  // in 3 instalments gives 33.33, 33.33 and 33.34.
  const double part = std::floor(total / static_cast<double>(count) * 100.0) / 100.0;
  // One key is fetched, then incremented locally for each instalment.
  int64_t nreg = NextKey(connection, "VENCIMENTO", "NREG");
  for (int64_t i = 0; i < count; ++i) {
    const double value =
        i + 1 == count ? RoundAbnt(total - part * static_cast<double>(count - 1), 2) : part;
    // Instalment i falls i intervals after the first date: with 30 days, on days 0, 30 and 60. A
    // non-integer V_SEQUENCIA is stored as 0, and a carrier code that is 0 or not an integer is
    // stored as NULL.
    connection.Execute(
        "INSERT INTO VENCIMENTO (NREG, TIPO_DOCUMENTO, CHAVE, SEQUENCIA, PARCELA, DT_VENCIMENTO, "
        "VALOR, CD_FORMA_PAGTO, CD_TIPO_PAGTO, CD_TRANSPORTADORA) VALUES (:NREG, :TIPO, "
        ":CODIGO, :SEQUENCIA, :PARCELA, :VENCIMENTO, :VALOR, :FORMA, :TIPO_PAGTO, :TRANSP)",
        {{"NREG", db::Value(nreg++)},
         {"TIPO", db::Value(type)},
         {"CODIGO", code},
         {"SEQUENCIA", db::Value(IntegerOf(args.Get<"V_SEQUENCIA">()).value_or(0))},
         {"PARCELA", db::Value(i + 1)},
         {"VENCIMENTO", db::Value(db::CivilFromDays(first_day + i * interval))},
         {"VALOR", db::Value(value)},
         {"FORMA", args.Get<"V_CD_FORMA_PAGTO">()},
         {"TIPO_PAGTO", args.Get<"V_CD_TIPO_PAGTO">()},
         {"TRANSP", IntegerOf(args.Get<"V_CD_TRANSPORTADORA">()).value_or(0)
                        ? db::Value(*IntegerOf(args.Get<"V_CD_TRANSPORTADORA">()))
                        : db::Value()}});
  }
}

// PCK_MOBILE.P_ENVIA_MENSAGEM_AVISO_MOBILE: V_CD_OPERADOR is the sending operator,
// V_PARAMETRO_DESTINO names the parameter holding the operator to notify.
void EnviaMensagemAvisoMobile(db::Connection& connection,
                              ProcedureArguments<sig::kEnviaMensagemAvisoMobile> args) {
  // A message is required; everything else is optional.
  if (IsNull(args.Get<"V_MENSAGEM">())) Fail("Mensagem de aviso não informada");
  db::Value target;
  // The recipient is the value of the named parameter. An absent parameter name, or a value that
  // is not an integer, leaves the recipient NULL.
  if (!IsNull(args.Get<"V_PARAMETRO_DESTINO">())) {
    target = ScalarOf(connection, "SELECT F_VERIFICA_PARAMETRO(:CHAVE) FROM DUAL",
                      {{"CHAVE", args.Get<"V_PARAMETRO_DESTINO">()}});
  }
  const std::optional<int64_t> target_code = IntegerOf(target);
  // The message is stored as unread ('N'), and its text is cut to its first 1000 bytes.
  connection.Execute(
      "INSERT INTO MENSAGEM_AVISO_MOBILE (CD_MENSAGEM, CD_OPERADOR_ORIGEM, CD_OPERADOR_DESTINO, "
      "CHAVE, TIPO, CD_CLIENTE, MENSAGEM, DT_MENSAGEM, AO_LIDA) VALUES (:CODIGO, :ORIGEM, "
      ":DESTINO, :CHAVE, :TIPO, :CLIENTE, :MENSAGEM, SYSDATE, 'N')",
      {{"CODIGO", db::Value(NextKey(connection, "MENSAGEM_AVISO_MOBILE", "CD_MENSAGEM"))},
       {"ORIGEM", IntegerOf(args.Get<"V_CD_OPERADOR">())
                      ? db::Value(*IntegerOf(args.Get<"V_CD_OPERADOR">()))
                      : db::Value()},
       {"DESTINO", target_code ? db::Value(*target_code) : db::Value()},
       {"CHAVE", args.Get<"V_CHAVE">()},
       {"TIPO", args.Get<"V_TIPO">()},
       {"CLIENTE", IntegerOf(args.Get<"V_CD_CLIENTE">())
                       ? db::Value(*IntegerOf(args.Get<"V_CD_CLIENTE">()))
                       : db::Value()},
       {"MENSAGEM", db::Value(TextOf(args.Get<"V_MENSAGEM">()).substr(0, 1000))}});
}

// Reads the weekly working hours and the holidays on every call.
WorkingCalendar LoadCalendar(db::Connection& connection) {
  db::ResultSet days = connection.Query(
      "SELECT DIA_SEMANA, HORA_INI, HORA_FIM FROM CALENDARIO_TRABALHO ORDER BY DIA_SEMANA");
  // An empty table yields WorkingCalendar::Default(). Otherwise the calendar starts
  // default-constructed, and only the days listed in the table are set.
  WorkingCalendar calendar = days.Empty() ? WorkingCalendar::Default() : WorkingCalendar();
  for (const auto& row : days.rows) {
    const int64_t day = IntegerOf(row[0]).value_or(0);
    // Rows whose DIA_SEMANA is outside 1 to 7, or not an integer, are skipped.
    if (day < 1 || day > 7) continue;
    // Hours are converted to seconds of the day; for example, 8.5 becomes 30600.
    calendar.days[day] = {static_cast<int>(std::lround(NumberOf(row[1]).value_or(0) * 3600)),
                          static_cast<int>(std::lround(NumberOf(row[2]).value_or(0) * 3600))};
  }
  for (const auto& row : connection.Query("SELECT DT_FERIADO FROM FERIADO").rows) {
    // Unreadable holiday dates are skipped; the rest are stored as day numbers.
    if (const std::optional<db::Date> day = DateOf(row[0])) {
      calendar.days_off.insert(db::DaysFromCivil(day->year, day->month, day->day));
    }
  }
  return calendar;
}

// PCK_UTILITARIOS.P_ENCONTRA_DATA_FIM: the end of V_SEGUNDOS of work from V_DATA_INI.
void EncontraDataFim(db::Connection& connection, ProcedureArguments<sig::kEncontraDataFim> args) {
  const std::optional<db::Date> start = DateOf(args.Get<"V_DATA_INI">());
  // A start date is required; V_SEGUNDOS defaults to 0 when it is missing or not an integer.
  if (!start) Fail("Data inicial não informada");
  const int64_t seconds = IntegerOf(args.Get<"V_SEGUNDOS">()).value_or(0);
  // The end date comes from FindEndDate, run over the calendar as it stands in the database at the
  // time of the call.
  args.Set<"V_DATA_FIM">(db::Value(FindEndDate(LoadCalendar(connection), *start, seconds)));
}

// PCK_ESTOQUE.P_MOVIMENTA_NUMERO_DE_SERIE: V_TIPO_MOV is the movement ('S' out, 'E' in). Moves
// the unit (out of stock: inactive; into
// stock: active in the given stock), records its destination and keeps a movement line.
void MovimentaNumeroDeSerie(db::Connection& connection,
                            ProcedureArguments<sig::kMovimentaNumeroDeSerie> args) {
  // A code that is not an integer, or that has no row, is raised as kNoData before anything is
  // written.
  const std::optional<int64_t> nreg = IntegerOf(args.Get<"V_NREG_NUMERO_SERIE">());
  if (!nreg || IsNull(ScalarOf(connection, "SELECT NREG FROM NUMERO_DE_SERIE WHERE NREG = :NREG",
                               {{"NREG", db::Value(*nreg)}}))) {
    throw db::Error(db::ErrorCategory::kNoData,
                    "Número de série não encontrado: " + TextOf(args.Get<"V_NREG_NUMERO_SERIE">()));
  }
  const std::string movement = TextOf(args.Get<"V_TIPO_MOV">());
  // Only 'S' and 'E' are accepted.
  if (movement != "S" && movement != "E") Fail("Tipo de movimento inválido: " + movement);
  const bool out = movement == "S";
  // An outgoing unit becomes inactive and an incoming one active. The stock is kept when none is
  // given, while the customer and destination fields are overwritten, with NULL if absent.
  connection.Execute(
      std::string("UPDATE NUMERO_DE_SERIE SET ATIVO = '") + (out ? "N" : "S") +
          "', CD_ESTOQUE = NVL(:ESTOQUE, CD_ESTOQUE), CD_CLIENTE = :CLIENTE, "
          "CHAVE_DEST_CTL = :DESTINO, SEQ_DEST_CTL = :SEQ_DESTINO WHERE NREG = :NREG",
      {{"ESTOQUE", args.Get<"V_CD_ESTOQUE">()},
       {"CLIENTE", args.Get<"V_CD_CLIENTE">()},
       {"DESTINO", args.Get<"V_CHAVE_DEST_CTL">()},
       {"SEQ_DESTINO", args.Get<"V_SEQ_DEST_CTL">()},
       {"NREG", db::Value(*nreg)}});
  // Each movement also leaves a line in MOVIMENTO_NUMERO_SERIE with its own key. The observation
  // is cut to its first 500 bytes, and NULL stays NULL.
  connection.Execute(
      "INSERT INTO MOVIMENTO_NUMERO_SERIE (NREG, NREG_NUMERO_SERIE, TIPO_MOV, ID, CD_ESTOQUE, "
      "CD_CLIENTE, CHAVE, SEQUENCIA, TIPO, CD_OPERADOR, CD_OPERADOR_SAIDA_CTL, CHAVE_DEST_CTL, "
      "SEQ_DEST_CTL, OBSERVACAO, DT_MOVIMENTO) VALUES (:NREG, :SERIE, :MOV, :ID, :ESTOQUE, "
      ":CLIENTE, :CHAVE, :SEQUENCIA, :TIPO, :OPERADOR, :OPERADOR_SAIDA, :DESTINO, :SEQ_DESTINO, "
      ":OBSERVACAO, SYSDATE)",
      {{"NREG", db::Value(NextKey(connection, "MOVIMENTO_NUMERO_SERIE", "NREG"))},
       {"SERIE", db::Value(*nreg)},
       {"MOV", db::Value(movement)},
       {"ID", args.Get<"V_ID">()},
       {"ESTOQUE", args.Get<"V_CD_ESTOQUE">()},
       {"CLIENTE", args.Get<"V_CD_CLIENTE">()},
       {"CHAVE", args.Get<"V_CHAVE">()},
       {"SEQUENCIA", args.Get<"V_SEQUENCIA">()},
       {"TIPO", args.Get<"V_TIPO">()},
       {"OPERADOR", args.Get<"V_CD_OPERADOR">()},
       {"OPERADOR_SAIDA", args.Get<"V_CD_OPERADOR_SAIDA_CTL">()},
       {"DESTINO", args.Get<"V_CHAVE_DEST_CTL">()},
       {"SEQ_DESTINO", args.Get<"V_SEQ_DEST_CTL">()},
       {"OBSERVACAO", IsNull(args.Get<"V_OBSERVACAO">())
                          ? db::Value()
                          : db::Value(TextOf(args.Get<"V_OBSERVACAO">()).substr(0, 500))}});
}

}  // namespace

// Each AddProcedure pairs a signature from db::procedures with the handler that implements it.
void RegisterOtherProcedures(db::sqlite::RoutineRegistry& registry) {
  AddProcedure<sig::kAtualizaGradeAcrescimo, AtualizaGradeAcrescimo>(registry);
  AddProcedure<sig::kCalculaImposto, CalculaImposto>(registry);
  AddProcedure<sig::kGeraVencimento, GeraVencimento>(registry);
  AddProcedure<sig::kEnviaMensagemAvisoMobile, EnviaMensagemAvisoMobile>(registry);
  AddProcedure<sig::kEncontraDataFim, EncontraDataFim>(registry);
  AddProcedure<sig::kMovimentaNumeroDeSerie, MovimentaNumeroDeSerie>(registry);
}

}  // namespace erp
