// PCK_GESTAO_WEB: the sales-document procedures the order upload and the cancellation call.
// Business refusals (unknown customer, product or document) are answered in the procedure's
// error output, as the callers expect; a procedure without one raises them as db::Error, as do
// database failures.
#include <string>
#include <vector>

#include "db/sqlite/routine_registry.h"
#include "erp/functions/pure_functions.h"
#include "erp/procedures/document_kind.h"
#include "erp/routine_def.h"
#include "erp/routine_values.h"
#include "erp/routines.h"

namespace erp {

namespace {

using Args = std::vector<db::Value>;

std::string Text(std::string_view s) { return std::string(s); }

// The header's key condition: "KEY = :CODIGO", plus the budget sequence.
std::string HeaderCondition(const DocumentKind& kind) {
  std::string condition = Text(kind.key) + " = :CODIGO";
  if (kind.sequenced) condition += " AND CD_SEQUENCIA = :SEQUENCIA";
  return condition;
}

// The lines' condition on their document.
std::string LinesCondition(const DocumentKind& kind) {
  std::string condition = Text(kind.key) + " = :CODIGO";
  if (kind.sequenced) condition += " AND CD_SEQUENCIA_ORC = :SEQUENCIA";
  return condition;
}

db::Binds DocumentBinds(const DocumentKind& kind, const db::Value& code,
                        const db::Value& sequence = db::Value(int64_t{1})) {
  db::Binds binds = {{"CODIGO", code}};
  if (kind.sequenced) {
    binds.push_back({"SEQUENCIA", IsNull(sequence) ? db::Value(int64_t{1}) : sequence});
  }
  return binds;
}

bool DocumentExists(db::Connection& connection, const DocumentKind& kind, const db::Binds& binds) {
  const db::Value count = ScalarOf(
      connection, "SELECT COUNT(*) FROM " + Text(kind.header) + " WHERE " + HeaderCondition(kind),
      binds);
  return IntegerOf(count).value_or(0) > 0;
}
bool DocumentExists(db::Connection& connection, const DocumentKind& kind, const db::Value& code) {
  return DocumentExists(connection, kind, DocumentBinds(kind, code));
}

// The refusal of a procedure without an error output, raised as the ERP's packages raise
// theirs (RAISE_APPLICATION_ERROR): the caller's statement fails with the text.
[[noreturn]] void RaiseNotFound(const DocumentKind& kind, const db::Value& code) {
  throw db::Error(db::ErrorCategory::kNoData,
                  Text(kind.label) + " não encontrada: " + TextOf(code));
}

// P_GERA_PEDIDO: 0 type, 1 customer, 2 observation, 3 company, 4 total, 5-7 discount,
// surcharge and freight, 8 plate, 9 carrier, 10 contact, 11 payment form, 12 seller,
// 13 out number, 14 out error, 15 budget, 16 status kind, 17 operator, 18 address,
// 19-21 dynamic fields, 22 payment type, 23 category, 24 stock, 25-26 delivery forecast,
// 27 collection type, 28 financial document.
void GeraPedido(db::Connection& connection, Args& args) {
  args[13] = db::Value();
  args[14] = db::Value();
  const std::string type = TextOf(args[0]);
  const DocumentKind* kind = FindDocumentKind(type);
  if (!kind) {
    args[14] = db::Value("Tipo de pedido inválido: " + type);
    return;
  }
  const std::optional<int64_t> customer = IntegerOf(args[1]);
  db::ResultSet customer_row;
  if (customer) {
    customer_row = connection.Query("SELECT TP_CLIENTE FROM CLIENTE WHERE CD_CLIENTE = :CLIENTE",
                                    {{"CLIENTE", db::Value(*customer)}});
  }
  if (customer_row.Empty()) {
    args[14] = db::Value("Cliente não cadastrado: " + TextOf(args[1]));
    return;
  }
  const int64_t number = NextKey(connection, kind->header, kind->key);

  // Delivery address: the customer's address of the delivery type, else its first one.
  db::Value address =
      ScalarOf(connection,
               "SELECT NREG FROM ENDERECO WHERE CD_CLIENTE = :CLIENTE "
               "AND TP_ENDERECO = F_VERIFICA_PARAMETRO('COD_TIPO_ENDERECO_ENTREGA') ORDER BY NREG",
               {{"CLIENTE", db::Value(*customer)}});
  const db::Value first_address =
      ScalarOf(connection, "SELECT NREG FROM ENDERECO WHERE CD_CLIENTE = :CLIENTE ORDER BY NREG",
               {{"CLIENTE", db::Value(*customer)}});
  if (!IsNull(args[18])) address = args[18];
  if (IsNull(address)) address = first_address;

  const db::Value operator_code = args[17];
  db::Value category = args[23];
  if (IsNull(category) && !IsNull(operator_code)) {
    category = ScalarOf(connection, "SELECT CD_CATEGORIA FROM OPERADOR WHERE CD_OPERADOR = :OP",
                        {{"OP", operator_code}});
  }

  std::string columns =
      Text(kind->key) + ", " + Text(kind->date_column) +
      ", CD_CLIENTE, OBSERVACAO, ID, VL_TOTAL_LIQUIDO, CD_FORMA_PAGTO, "
      "CD_TIPO_PAGTO, CD_ESTOQUE, TIPO_STATUS, DINAMICO_CLIENTE, DINAMICO1, "
      "DINAMICO2, NR_DOCUMENTO_FINANCEIRO, NREG_ENDERECO_ENTREGA, "
      "NREG_ENDERECO_ICMS, AOENCERRAMENTO, AO_CANCELADO, VL_FRETE, CD_TRANSPORTADORA, " +
      Text(kind->operator_column);
  std::string values =
      ":NUMERO, SYSDATE, :CLIENTE, :OBSERVACAO, :ID, :TOTAL, :FORMA, :TIPO_PAGTO, :ESTOQUE, "
      ":TIPO_STATUS, :DIN_CLIENTE, :DIN1, :DIN2, :DOC_FIN, :ENDERECO, :ENDERECO_ICMS, 'N', 'N', "
      ":FRETE, :TRANSPORTADORA, :OPERADOR";
  db::Binds binds = {
      {"NUMERO", db::Value(number)},
      {"CLIENTE", db::Value(*customer)},
      {"OBSERVACAO", args[2]},
      {"ID", args[3]},
      {"TOTAL", NumberOf(args[4]) ? db::Value(*NumberOf(args[4])) : db::Value(int64_t{0})},
      {"FORMA", args[11]},
      {"TIPO_PAGTO", args[22]},
      {"ESTOQUE", args[24]},
      {"TIPO_STATUS", args[16]},
      {"DIN_CLIENTE", args[19]},
      {"DIN1", args[20]},
      {"DIN2", args[21]},
      {"DOC_FIN", args[28]},
      {"ENDERECO", address},
      {"ENDERECO_ICMS", first_address},
      {"FRETE", NumberOf(args[7]) ? db::Value(*NumberOf(args[7])) : db::Value(int64_t{0})},
      {"TRANSPORTADORA", IntegerOf(args[9]).value_or(0) ? args[9] : db::Value()},
      {"OPERADOR", operator_code},
  };
  if (kind->sequenced) {
    columns += ", CD_SEQUENCIA, DT_CADASTRO";
    values += ", 1, SYSDATE";
  }
  if (kind->type == 'V') {
    columns += ", TP_CLIENTE";
    values += ", :TP_CLIENTE";
    binds.push_back({"TP_CLIENTE", customer_row.rows[0][0]});
  }
  if (kind->type == 'V' || kind->type == 'O') {
    columns += ", CD_CATEGORIA";
    values += ", :CATEGORIA";
    binds.push_back({"CATEGORIA", category});
  }
  if (kind->type != 'V') {
    columns += ", CD_CONTATO";
    values += ", :CONTATO";
    binds.push_back({"CONTATO", IntegerOf(args[10]) ? args[10] : db::Value()});
  }
  if (kind->type == 'C') {
    // The quote's customer address (its fiscal one), which the quote document prints.
    columns += ", TIPO_COLETA_REC, NREG_ENDERECO_CLI";
    values += ", :COLETA, :ENDERECO_CLI";
    binds.push_back({"COLETA", args[27]});
    binds.push_back({"ENDERECO_CLI", first_address});
  }
  connection.Execute(
      "INSERT INTO " + Text(kind->header) + " (" + columns + ") VALUES (" + values + ")", binds);
  args[13] = db::Value(number);
}

// A composite product's line gets its components (ITENS_VENDA_COMPOSTO) from the product's
// latest production, which the totals read the component taxes from.
void AddComponents(db::Connection& connection, const DocumentKind& kind, int64_t line,
                   const std::string& product, double quantity) {
  const db::Value production =
      ScalarOf(connection, "SELECT MAX(CD_PRODUCAO) FROM PRODUCAO WHERE CD_PRODUTO = :PRODUTO",
               {{"PRODUTO", db::Value(product)}});
  if (IsNull(production)) return;
  if (kind.type == 'V' || kind.type == 'O') {
    connection.Execute(
        "UPDATE " + Text(kind.products) + " SET CD_PRODUCAO = :PRODUCAO WHERE NREG = :NREG",
        {{"PRODUCAO", production}, {"NREG", db::Value(line)}});
  }
  db::ResultSet components = connection.Query(
      "SELECT CD_PRODUTO, NVL(QTD_UTILIZADA, 0) FROM ITENS_PRODUCAO WHERE CD_PRODUCAO = :PRODUCAO "
      "ORDER BY CD_ITENS_PRODUCAO",
      {{"PRODUCAO", production}});
  int64_t key = NextKey(connection, "ITENS_VENDA_COMPOSTO", "NREG");
  for (const auto& component : components.rows) {
    const double used = NumberOf(component[1]).value_or(0.0);
    connection.Execute(
        "INSERT INTO ITENS_VENDA_COMPOSTO (NREG, NREG_PECAS, CD_PRODUTO, TIPO_VENDA, QTD, "
        "QTD_TOTAL) VALUES (:NREG, :LINHA, :PRODUTO, :TIPO, :QTD, :TOTAL)",
        {{"NREG", db::Value(key++)},
         {"LINHA", db::Value(line)},
         {"PRODUTO", component[0]},
         {"TIPO", db::Value(std::string(CompositeSaleType(kind)))},
         {"QTD", db::Value(used)},
         {"TOTAL", db::Value(used * quantity)}});
  }
}

// P_GERA_ITENS_PEDIDO: 0 type, 1 number, 2 product, 3 quantity, 4 unit value, 5 discount,
// 6 surcharge, 7 agency value, 8 informed agency unit value, 9 out error, 10 origin,
// 11 contract, 12 tier, 13 tier unit value, 14 observation, 15 contract kind.
void GeraItensPedido(db::Connection& connection, Args& args) {
  args[9] = db::Value();
  const DocumentKind* kind = FindDocumentKind(TextOf(args[0]));
  if (!kind) {
    args[9] = db::Value("Tipo de pedido inválido: " + TextOf(args[0]));
    return;
  }
  if (!DocumentExists(connection, *kind, args[1])) {
    args[9] = db::Value(Text(kind->label) + " não encontrada: " + TextOf(args[1]));
    return;
  }
  const std::string product = TextOf(args[2]);
  db::ResultSet rows = connection.Query(
      "SELECT ATIVO, PESO, VL_VENDA, TIPO_COMPOSICAO FROM PRODUTO WHERE CD_PRODUTO = :PRODUTO",
      {{"PRODUTO", db::Value(product)}});
  if (product.empty() || rows.Empty()) {
    args[9] = db::Value("Produto não cadastrado: " + product);
    return;
  }
  if (TextOf(rows.rows[0][0]) == "N") {
    args[9] = db::Value("Produto inativo: " + product);
    return;
  }
  const std::optional<double> quantity = NumberOf(args[3]);
  if (!quantity || *quantity <= 0) {
    args[9] = db::Value("Quantidade inválida para o produto " + product + ": " + TextOf(args[3]));
    return;
  }
  double unit = NumberOf(args[4]).value_or(NumberOf(rows.rows[0][2]).value_or(0.0));
  if (const std::optional<double> tier = NumberOf(args[13]); tier && *tier > 0) unit = *tier;
  const double discount = NumberOf(args[5]).value_or(0.0);
  const double surcharge = NumberOf(args[6]).value_or(0.0);
  const double weight = NumberOf(rows.rows[0][1]).value_or(0.0) * *quantity;
  const int64_t nreg = NextKey(connection, kind->products, "NREG");

  std::string columns = "NREG, " + Text(kind->key) + ", CD_PRODUTO, " + Text(kind->quantity) +
                        ", VL_UNITARIO, VL_TOTAL, VL_DESCONTO, PESO_TOTAL, CD_CONTRATO, "
                        "TP_CONTRATO, NREG_ESCALONADO, OBSERVACAO";
  std::string values =
      ":NREG, :CODIGO, :PRODUTO, :QTD, :UNITARIO, :TOTAL, :DESCONTO, :PESO, :CONTRATO, "
      ":TP_CONTRATO, :ESCALONADO, :OBSERVACAO";
  db::Binds binds = {
      {"NREG", db::Value(nreg)},
      {"CODIGO", args[1]},
      {"PRODUTO", db::Value(product)},
      {"QTD", db::Value(*quantity)},
      {"UNITARIO", db::Value(unit)},
      {"TOTAL", db::Value(RoundAbnt(unit * *quantity, 2))},
      {"DESCONTO", db::Value(discount)},
      {"PESO", db::Value(weight)},
      {"CONTRATO", IntegerOf(args[11]).value_or(0) ? args[11] : db::Value()},
      {"TP_CONTRATO", args[15]},
      {"ESCALONADO", IntegerOf(args[12]).value_or(0) ? args[12] : db::Value()},
      {"OBSERVACAO", args[14]},
  };
  if (kind->type != 'S') {
    columns += ", VL_UNITARIO_ACRESCIMO, VL_ACRESCIMO, VL_AGENCIAMENTO, VL_INFO_AGENCIAMENTO";
    values += ", :UNITARIO_ACRES, :ACRESCIMO, :AGENCIAMENTO, :INFO_AGENCIAMENTO";
    binds.push_back({"UNITARIO_ACRES", db::Value(unit + surcharge / *quantity)});
    binds.push_back({"ACRESCIMO", db::Value(surcharge)});
    binds.push_back({"AGENCIAMENTO", db::Value(NumberOf(args[7]).value_or(0.0))});
    binds.push_back({"INFO_AGENCIAMENTO", db::Value(NumberOf(args[8]).value_or(0.0))});
  }
  if (kind->type == 'C' || kind->type == 'S') {
    const db::Value sequence =
        ScalarOf(connection,
                 "SELECT NVL(MAX(CD_SEQUENCIA), 0) + 1 FROM " + Text(kind->products) + " WHERE " +
                     Text(kind->key) + " = :CODIGO",
                 {{"CODIGO", args[1]}});
    columns += ", CD_SEQUENCIA";
    values += ", :SEQ";
    binds.push_back({"SEQ", sequence});
  }
  if (kind->sequenced) {
    columns += ", CD_SEQUENCIA_ORC";
    values += ", 1";
  }
  if (kind->type == 'V') {
    columns += ", QUANTIDADE";
    values += ", :QTD";
  }
  connection.Execute(
      "INSERT INTO " + Text(kind->products) + " (" + columns + ") VALUES (" + values + ")", binds);
  if (TextOf(rows.rows[0][3]) == "C" && kind->type != 'S') {
    AddComponents(connection, *kind, nreg, product, *quantity);
  }
}

// P_GERA_ITENS_SERVICO: 0 type, 1 number, 2 service, 3 hours, 4 unit value, 5 contract,
// 6 observation, 7 in: contract kind, out: error text (empty on success).
void GeraItensServico(db::Connection& connection, Args& args) {
  const db::Value contract_kind = args[7];
  args[7] = db::Value();
  const DocumentKind* kind = FindDocumentKind(TextOf(args[0]));
  if (!kind) {
    args[7] = db::Value("Tipo de pedido inválido: " + TextOf(args[0]));
    return;
  }
  if (kind->services.empty()) {
    args[7] = db::Value(Text(kind->label) + " não possui serviços");
    return;
  }
  if (!DocumentExists(connection, *kind, args[1])) {
    args[7] = db::Value(Text(kind->label) + " não encontrada: " + TextOf(args[1]));
    return;
  }
  const std::optional<int64_t> service = IntegerOf(args[2]);
  db::ResultSet rows;
  if (service) {
    rows = connection.Query("SELECT ATIVO FROM SERVICO WHERE CD_SERVICO = :SERVICO",
                            {{"SERVICO", db::Value(*service)}});
  }
  if (rows.Empty()) {
    args[7] = db::Value("Serviço não cadastrado: " + TextOf(args[2]));
    return;
  }
  if (TextOf(rows.rows[0][0]) == "N") {
    args[7] = db::Value("Serviço inativo: " + TextOf(args[2]));
    return;
  }
  const std::optional<double> hours = NumberOf(args[3]);
  if (!hours || *hours <= 0) {
    args[7] =
        db::Value("Quantidade inválida para o serviço " + TextOf(args[2]) + ": " + TextOf(args[3]));
    return;
  }
  const double unit = NumberOf(args[4]).value_or(0.0);
  const db::Value sequence =
      ScalarOf(connection,
               "SELECT NVL(MAX(CD_SEQUENCIA), 0) + 1 FROM " + Text(kind->services) + " WHERE " +
                   Text(kind->key) + " = :CODIGO",
               {{"CODIGO", args[1]}});
  std::string columns = "NREG, " + Text(kind->key) +
                        ", CD_SEQUENCIA, CD_SERVICO, QTD_HORAS, VL_UNITARIO, VL_TOTAL, "
                        "OBSERVACAO, CD_CONTRATO";
  std::string values =
      ":NREG, :CODIGO, :SEQ, :SERVICO, :HORAS, :UNITARIO, :TOTAL, :OBSERVACAO, :CONTRATO";
  if (kind->sequenced) {
    columns += ", CD_SEQUENCIA_ORC";
    values += ", 1";
  }
  (void)contract_kind;  // the demo ERP prices contracts on the device; the kind is not stored
  connection.Execute(
      "INSERT INTO " + Text(kind->services) + " (" + columns + ") VALUES (" + values + ")",
      {{"NREG", db::Value(NextKey(connection, kind->services, "NREG"))},
       {"CODIGO", args[1]},
       {"SEQ", sequence},
       {"SERVICO", db::Value(*service)},
       {"HORAS", db::Value(*hours)},
       {"UNITARIO", db::Value(unit)},
       {"TOTAL", db::Value(RoundAbnt(unit * *hours, 2))},
       {"OBSERVACAO", args[6]},
       {"CONTRATO", IntegerOf(args[5]).value_or(0) ? args[5] : db::Value()}});
}

// P_EXCLUI_ITENS_PEDIDO: 0 type, 1 number, 2 budget sequence (0 = the first). An unknown
// document is refused with an error, so an update of a document the ERP does not hold fails.
void ExcluiItensPedido(db::Connection& connection, Args& args) {
  const DocumentKind* kind = FindDocumentKind(TextOf(args[0]));
  if (!kind) {
    throw db::Error(db::ErrorCategory::kOther, "Tipo de pedido inválido: " + TextOf(args[0]));
  }
  const db::Value sequence = IntegerOf(args[2]).value_or(0) > 0 ? args[2] : db::Value();
  const db::Binds binds = DocumentBinds(*kind, args[1], sequence);
  if (!DocumentExists(connection, *kind, binds)) RaiseNotFound(*kind, args[1]);
  connection.Execute("DELETE FROM ITENS_VENDA_COMPOSTO WHERE TIPO_VENDA = '" +
                         Text(CompositeSaleType(*kind)) + "' AND NREG_PECAS IN (SELECT NREG FROM " +
                         Text(kind->products) + " WHERE " + LinesCondition(*kind) + ")",
                     binds);
  connection.Execute("DELETE FROM " + Text(kind->products) + " WHERE " + LinesCondition(*kind),
                     binds);
  if (!kind->services.empty()) {
    connection.Execute("DELETE FROM " + Text(kind->services) + " WHERE " + LinesCondition(*kind),
                       binds);
  }
}

// P_ENCERRA_PEDIDO: 0 type, 1 number, 2 budget sequence (0 = the first); an unknown document
// is refused with an error.
void EncerraPedido(db::Connection& connection, Args& args) {
  const DocumentKind* kind = FindDocumentKind(TextOf(args[0]));
  if (!kind) {
    throw db::Error(db::ErrorCategory::kOther, "Tipo de pedido inválido: " + TextOf(args[0]));
  }
  const db::Value sequence = IntegerOf(args[2]).value_or(0) > 0 ? args[2] : db::Value();
  const db::Binds binds = DocumentBinds(*kind, args[1], sequence);
  if (!DocumentExists(connection, *kind, binds)) RaiseNotFound(*kind, args[1]);
  connection.Execute("UPDATE " + Text(kind->header) +
                         " SET AOENCERRAMENTO = 'S', DT_ENCERRAMENTO = SYSDATE WHERE " +
                         HeaderCondition(*kind),
                     binds);
}

// P_CANCELA_PEDIDO: 0 type, 1 number, 2 sequence, 3 status, 4 observation, 5 operator,
// 6 out error (NULL when cancelled).
void CancelaPedido(db::Connection& connection, Args& args) {
  args[6] = db::Value();
  const DocumentKind* kind = FindDocumentKind(TextOf(args[0]));
  if (!kind) {
    args[6] = db::Value("Tipo de documento inválido: " + TextOf(args[0]));
    return;
  }
  const db::Value sequence = IntegerOf(args[2]).value_or(0) > 0 ? args[2] : db::Value();
  const db::Binds binds = DocumentBinds(*kind, args[1], sequence);
  const std::string invoice = kind->type == 'S' ? "NULL" : "NR_NOTA";
  db::ResultSet rows = connection.Query("SELECT NVL(AO_CANCELADO, 'N'), " + invoice + " FROM " +
                                            Text(kind->header) + " WHERE " + HeaderCondition(*kind),
                                        binds);
  if (rows.Empty()) {
    args[6] = db::Value(Text(kind->label) + " não encontrada: " + TextOf(args[1]));
    return;
  }
  if (TextOf(rows.rows[0][0]) == "S") {
    args[6] = db::Value(Text(kind->label) + " já está cancelada: " + TextOf(args[1]));
    return;
  }
  if (!IsNull(rows.rows[0][1])) {
    args[6] = db::Value(Text(kind->label) +
                        " com nota fiscal emitida não pode ser cancelada: " + TextOf(args[1]));
    return;
  }
  std::string update =
      "UPDATE " + Text(kind->header) + " SET AO_CANCELADO = 'S', DT_CANCELAMENTO = SYSDATE";
  db::Binds update_binds = binds;
  if (IntegerOf(args[3])) {
    update += ", CD_STATUS = :STATUS";
    update_binds.push_back({"STATUS", args[3]});
  }
  connection.Execute(update + " WHERE " + HeaderCondition(*kind), update_binds);
  if (!kind->history.empty() && !IsNull(args[4])) {
    std::string text = TextOf(args[4]);
    if (!IsNull(args[5])) text = "Cancelado pelo operador " + TextOf(args[5]) + ": " + text;
    connection.Execute("INSERT INTO " + Text(kind->history) + " (" + Text(kind->history_key) +
                           ", " + Text(kind->history_link) + ", OBS) VALUES (:NREG, :CODIGO, :OBS)",
                       {{"NREG", db::Value(NextKey(connection, kind->history, kind->history_key))},
                        {"CODIGO", args[1]},
                        {"OBS", db::Value(text.substr(0, 1000))}});
  }
}

}  // namespace

void RegisterOrderProcedures(db::sqlite::RoutineRegistry& registry) {
  namespace sig = db::procedures;
  registry.AddProcedure(Routine(sig::kGeraPedido), GeraPedido);
  registry.AddProcedure(Routine(sig::kGeraItensPedido), GeraItensPedido);
  registry.AddProcedure(Routine(sig::kGeraItensServico), GeraItensServico);
  registry.AddProcedure(Routine(sig::kExcluiItensPedido), ExcluiItensPedido);
  registry.AddProcedure(Routine(sig::kEncerraPedido), EncerraPedido);
  registry.AddProcedure(Routine(sig::kCancelaPedido), CancelaPedido);
}

}  // namespace erp
