// PCK_GESTAO_WEB: the sales-document procedures the order upload and the cancellation call.
// Business refusals (unknown customer, product or document) are answered in the procedure's
// error output, as the callers expect; a procedure without one raises them as db::Error, as do
// database failures.
#include <string>
#include <vector>

#include "db/sqlite/routine_registry.h"
#include "erp/functions/pure_functions.h"
#include "erp/procedures/document_kind.h"
#include "erp/procedures/procedure_arguments.h"
#include "erp/routine_def.h"
#include "erp/routine_values.h"
#include "erp/routines.h"

namespace erp {

namespace {

namespace sig = db::procedures;

// Copies a schema constant out of its string_view so it can be joined with + into statement text.
std::string Text(std::string_view s) { return std::string(s); }

// The header's key condition: "KEY = :CODIGO", plus the budget sequence.
std::string HeaderCondition(const DocumentKind& kind) {
  // Matches one header by its key column; for a sequenced kind it also needs :SEQUENCIA, so its
  // binds must come from DocumentBinds.
  std::string condition = Text(kind.key) + " = :CODIGO";
  if (kind.sequenced) condition += " AND CD_SEQUENCIA = :SEQUENCIA";
  return condition;
}

// The lines' condition on their document.
std::string LinesCondition(const DocumentKind& kind) {
  // Lines link to their document through the same key column, but budget lines name their sequence
  // CD_SEQUENCIA_ORC. The placeholders are the same as HeaderCondition's, so one set of
  // DocumentBinds serves both.
  std::string condition = Text(kind.key) + " = :CODIGO";
  if (kind.sequenced) condition += " AND CD_SEQUENCIA_ORC = :SEQUENCIA";
  return condition;
}

// Binds exactly the placeholders the two conditions use: CODIGO always, SEQUENCIA only for a
// sequenced kind. The sequence defaults to 1.
db::Binds DocumentBinds(const DocumentKind& kind, const db::Value& code,
                        const db::Value& sequence = db::Value(int64_t{1})) {
  db::Binds binds = {{"CODIGO", code}};
  if (kind.sequenced) {
    // A NULL sequence also falls back to 1. For example, ExistingDocument passes NULL for
    // V_SEQUENCIA 0, so the budget's first sequence is used.
    binds.push_back({"SEQUENCIA", IsNull(sequence) ? db::Value(int64_t{1}) : sequence});
  }
  return binds;
}

// Counts the headers matching HeaderCondition with the given binds; a NULL or non-integer count
// counts as absent.
bool DocumentExists(db::Connection& connection, const DocumentKind& kind, const db::Binds& binds) {
  const db::Value count = ScalarOf(
      connection, "SELECT COUNT(*) FROM " + Text(kind.header) + " WHERE " + HeaderCondition(kind),
      binds);
  return IntegerOf(count).value_or(0) > 0;
}
// Checks with the default binds, so a budget is looked up at its first sequence, which is the one
// GeraItensPedido and GeraItensServico attach their lines to.
bool DocumentExists(db::Connection& connection, const DocumentKind& kind, const db::Value& code) {
  return DocumentExists(connection, kind, DocumentBinds(kind, code));
}

// The refusal of a procedure without an error output, raised as the ERP's packages raise
// theirs (RAISE_APPLICATION_ERROR): the caller's statement fails with the text.
[[noreturn]] void RaiseNotFound(const DocumentKind& kind, const db::Value& code) {
  // The kNoData category tells a missing document apart from the kOther failures that invalid
  // input raises. The text is, for example, the label followed by " não encontrada: " and the
  // code.
  throw db::Error(db::ErrorCategory::kNoData,
                  Text(kind.label) + " não encontrada: " + TextOf(code));
}

// P_GERA_PEDIDO: a document header; V_CODIGO answers its number, V_ERRO why it was refused.
void GeraPedido(db::Connection& connection, ProcedureArguments<sig::kGeraPedido> args) {
  // Both outputs are cleared first, so every early return leaves V_CODIGO NULL, and a successful
  // call leaves V_ERRO NULL.
  args.Set<"V_CODIGO">(db::Value());
  args.Set<"V_ERRO">(db::Value());
  // An unknown type is answered in V_ERRO rather than raised, as the callers expect.
  const std::string type = TextOf(args.Get<"V_TIPO_PEDIDO">());
  const DocumentKind* kind = FindDocumentKind(type);
  if (!kind) {
    args.Set<"V_ERRO">(db::Value("Tipo de pedido inválido: " + type));
    return;
  }
  // A customer code that is not an integer skips the query and leaves customer_row empty, so it is
  // refused exactly like an unregistered customer.
  const std::optional<int64_t> customer = IntegerOf(args.Get<"V_CD_CLIENTE">());
  db::ResultSet customer_row;
  if (customer) {
    customer_row = connection.Query("SELECT TP_CLIENTE FROM CLIENTE WHERE CD_CLIENTE = :CLIENTE",
                                    {{"CLIENTE", db::Value(*customer)}});
  }
  // Past this check *customer holds a value and customer_row has a row; the counter sale reads
  // TP_CLIENTE from that row further down.
  if (customer_row.Empty()) {
    args.Set<"V_ERRO">(db::Value("Cliente não cadastrado: " + TextOf(args.Get<"V_CD_CLIENTE">())));
    return;
  }
  // The number taken here is the one inserted as the header key and answered in V_CODIGO.
  const int64_t number = NextKey(connection, kind->header, kind->key);

  // Delivery address: the customer's address of the delivery type, else its first one.
  db::Value address =
      ScalarOf(connection,
               "SELECT NREG FROM ENDERECO WHERE CD_CLIENTE = :CLIENTE "
               "AND TP_ENDERECO = F_VERIFICA_PARAMETRO('COD_TIPO_ENDERECO_ENTREGA') ORDER BY NREG",
               {{"CLIENTE", db::Value(*customer)}});
  // The customer's first address of any type also becomes the ICMS address, and the quote's
  // NREG_ENDERECO_CLI. It is NULL when the customer has no address.
  const db::Value first_address =
      ScalarOf(connection, "SELECT NREG FROM ENDERECO WHERE CD_CLIENTE = :CLIENTE ORDER BY NREG",
               {{"CLIENTE", db::Value(*customer)}});
  // The delivery address is chosen in this order: V_NREG_ENDERECO if given, then the first address
  // of the delivery type, then the first address of any type.
  if (!IsNull(args.Get<"V_NREG_ENDERECO">())) address = args.Get<"V_NREG_ENDERECO">();
  if (IsNull(address)) address = first_address;

  const db::Value operator_code = args.Get<"V_CD_OPERADOR">();
  // When no category is given, the operator's category is used, but only if an operator was given;
  // only the 'V' and 'O' kinds store it.
  db::Value category = args.Get<"V_CD_CATEGORIA">();
  if (IsNull(category) && !IsNull(operator_code)) {
    category = ScalarOf(connection, "SELECT CD_CATEGORIA FROM OPERADOR WHERE CD_OPERADOR = :OP",
                        {{"OP", operator_code}});
  }

  // The column list and the values list must stay aligned position by position. Every optional
  // column below is appended to both lists together, with its bind.
  std::string columns =
      Text(kind->key) + ", " + Text(kind->date_column) +
      ", CD_CLIENTE, OBSERVACAO, ID, VL_TOTAL_LIQUIDO, CD_FORMA_PAGTO, "
      "CD_TIPO_PAGTO, CD_ESTOQUE, TIPO_STATUS, DINAMICO_CLIENTE, DINAMICO1, "
      "DINAMICO2, NR_DOCUMENTO_FINANCEIRO, NREG_ENDERECO_ENTREGA, "
      "NREG_ENDERECO_ICMS, AOENCERRAMENTO, AO_CANCELADO, VL_FRETE, CD_TRANSPORTADORA, " +
      Text(kind->operator_column);
  // SYSDATE fills the date column. The two 'N' literals open the document as neither closed
  // (AOENCERRAMENTO) nor cancelled (AO_CANCELADO).
  std::string values =
      ":NUMERO, SYSDATE, :CLIENTE, :OBSERVACAO, :ID, :TOTAL, :FORMA, :TIPO_PAGTO, :ESTOQUE, "
      ":TIPO_STATUS, :DIN_CLIENTE, :DIN1, :DIN2, :DOC_FIN, :ENDERECO, :ENDERECO_ICMS, 'N', 'N', "
      ":FRETE, :TRANSPORTADORA, :OPERADOR";
  // A total or freight that is missing or not numeric is stored as 0. A carrier code that is 0 or
  // not an integer is stored as NULL.
  db::Binds binds = {
      {"NUMERO", db::Value(number)},
      {"CLIENTE", db::Value(*customer)},
      {"OBSERVACAO", args.Get<"V_OBSERVACAO">()},
      {"ID", args.Get<"V_ID">()},
      {"TOTAL", NumberOf(args.Get<"V_VL_TOTAL">()) ? db::Value(*NumberOf(args.Get<"V_VL_TOTAL">()))
                                                   : db::Value(int64_t{0})},
      {"FORMA", args.Get<"V_CD_FORMA_PAGTO">()},
      {"TIPO_PAGTO", args.Get<"V_CD_TIPO_PAGTO">()},
      {"ESTOQUE", args.Get<"V_CD_ESTOQUE">()},
      {"TIPO_STATUS", args.Get<"V_TIPO_STATUS">()},
      {"DIN_CLIENTE", args.Get<"V_DINAMICO_CLIENTE">()},
      {"DIN1", args.Get<"V_DINAMICO1">()},
      {"DIN2", args.Get<"V_DINAMICO2">()},
      {"DOC_FIN", args.Get<"V_NR_DOCUMENTO_FINANCEIRO">()},
      {"ENDERECO", address},
      {"ENDERECO_ICMS", first_address},
      {"FRETE", NumberOf(args.Get<"V_VL_FRETE">()) ? db::Value(*NumberOf(args.Get<"V_VL_FRETE">()))
                                                   : db::Value(int64_t{0})},
      {"TRANSPORTADORA", IntegerOf(args.Get<"V_CD_TRANSPORTADORA">()).value_or(0)
                             ? args.Get<"V_CD_TRANSPORTADORA">()
                             : db::Value()},
      {"OPERADOR", operator_code},
  };
  // A new budget always starts at sequence 1, which DocumentBinds and LinesOf also default to.
  if (kind->sequenced) {
    columns += ", CD_SEQUENCIA, DT_CADASTRO";
    values += ", 1, SYSDATE";
  }
  if (kind->type == 'V') {
    columns += ", TP_CLIENTE";
    values += ", :TP_CLIENTE";
    // Safe to index, because the empty result was refused above.
    binds.push_back({"TP_CLIENTE", customer_row.rows[0][0]});
  }
  if (kind->type == 'V' || kind->type == 'O') {
    columns += ", CD_CATEGORIA";
    values += ", :CATEGORIA";
    binds.push_back({"CATEGORIA", category});
  }
  // Every kind except the counter sale has a contact column; a contact that is not an integer is
  // stored as NULL.
  if (kind->type != 'V') {
    columns += ", CD_CONTATO";
    values += ", :CONTATO";
    binds.push_back({"CONTATO", IntegerOf(args.Get<"V_CD_CONTATO">()) ? args.Get<"V_CD_CONTATO">()
                                                                      : db::Value()});
  }
  if (kind->type == 'C') {
    // The quote's customer address (its fiscal one), which the quote document prints.
    columns += ", TIPO_COLETA_REC, NREG_ENDERECO_CLI";
    values += ", :COLETA, :ENDERECO_CLI";
    binds.push_back({"COLETA", args.Get<"V_TIPO_COLETA_REC">()});
    binds.push_back({"ENDERECO_CLI", first_address});
  }
  // A failure here propagates as db::Error and leaves V_CODIGO NULL.
  connection.Execute(
      "INSERT INTO " + Text(kind->header) + " (" + columns + ") VALUES (" + values + ")", binds);
  // The number is answered only after the insert has succeeded.
  args.Set<"V_CODIGO">(db::Value(number));
}

// A composite product's line gets its components (ITENS_VENDA_COMPOSTO) from the product's
// latest production, which the totals read the component taxes from.
void AddComponents(db::Connection& connection, const DocumentKind& kind, int64_t line,
                   const std::string& product, double quantity) {
  // The highest CD_PRODUCAO is taken as the latest production. A product never produced gets no
  // components, and its line keeps no production.
  const db::Value production =
      ScalarOf(connection, "SELECT MAX(CD_PRODUCAO) FROM PRODUCAO WHERE CD_PRODUTO = :PRODUTO",
               {{"PRODUTO", db::Value(product)}});
  if (IsNull(production)) return;
  // Only the 'V' and 'O' product lines record the production they were built from.
  if (kind.type == 'V' || kind.type == 'O') {
    connection.Execute(
        "UPDATE " + Text(kind.products) + " SET CD_PRODUCAO = :PRODUCAO WHERE NREG = :NREG",
        {{"PRODUCAO", production}, {"NREG", db::Value(line)}});
  }
  // Components are read in the production's item order, so they receive consecutive NREG values in
  // that order.
  db::ResultSet components = connection.Query(
      "SELECT CD_PRODUTO, NVL(QTD_UTILIZADA, 0) FROM ITENS_PRODUCAO WHERE CD_PRODUCAO = :PRODUCAO "
      "ORDER BY CD_ITENS_PRODUCAO",
      {{"PRODUCAO", production}});
  // One key is fetched, then incremented locally for each inserted row.
  int64_t key = NextKey(connection, "ITENS_VENDA_COMPOSTO", "NREG");
  for (const auto& component : components.rows) {
    // QTD is the amount used per unit of the product, and QTD_TOTAL scales it by the line
    // quantity. For example, 2 used with a quantity of 3 gives QTD 2 and QTD_TOTAL 6.
    const double used = NumberOf(component[1]).value_or(0.0);
    // The TIPO_VENDA from CompositeSaleType is what ExcluiItensPedido and the tax calculation
    // filter on to find these rows again.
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

// P_GERA_ITENS_PEDIDO: one product line; a tier's unit value, when given, replaces the unit
// value.
void GeraItensPedido(db::Connection& connection, ProcedureArguments<sig::kGeraItensPedido> args) {
  // NULL on success; each refusal below sets the text and returns before any write.
  args.Set<"V_ERRO">(db::Value());
  const DocumentKind* kind = FindDocumentKind(TextOf(args.Get<"V_TIPO_PEDIDO">()));
  if (!kind) {
    args.Set<"V_ERRO">(
        db::Value("Tipo de pedido inválido: " + TextOf(args.Get<"V_TIPO_PEDIDO">())));
    return;
  }
  // The default binds check a budget's first sequence, which is the one the line is attached to
  // (CD_SEQUENCIA_ORC 1 below).
  if (!DocumentExists(connection, *kind, args.Get<"V_CODIGO">())) {
    args.Set<"V_ERRO">(
        db::Value(Text(kind->label) + " não encontrada: " + TextOf(args.Get<"V_CODIGO">())));
    return;
  }
  const std::string product = TextOf(args.Get<"V_CD_PRODUTO">());
  db::ResultSet rows = connection.Query(
      "SELECT ATIVO, PESO, VL_VENDA, TIPO_COMPOSICAO FROM PRODUTO WHERE CD_PRODUTO = :PRODUTO",
      {{"PRODUTO", db::Value(product)}});
  // An empty product code is refused even if a product with an empty code exists.
  if (product.empty() || rows.Empty()) {
    args.Set<"V_ERRO">(db::Value("Produto não cadastrado: " + product));
    return;
  }
  // Only an explicit 'N' counts as inactive; a NULL ATIVO passes.
  if (TextOf(rows.rows[0][0]) == "N") {
    args.Set<"V_ERRO">(db::Value("Produto inativo: " + product));
    return;
  }
  const std::optional<double> quantity = NumberOf(args.Get<"V_QUANTIDADE">());
  // The quantity must be a positive number; this also keeps the surcharge division below away from
  // zero.
  if (!quantity || *quantity <= 0) {
    args.Set<"V_ERRO">(db::Value("Quantidade inválida para o produto " + product + ": " +
                                 TextOf(args.Get<"V_QUANTIDADE">())));
    return;
  }
  // The unit value comes from V_VL_UNITARIO, else from the product's VL_VENDA, else 0. A positive
  // tier value then overrides it: for example, a unit value of 10 with a tier of 8 gives 8.
  double unit =
      NumberOf(args.Get<"V_VL_UNITARIO">()).value_or(NumberOf(rows.rows[0][2]).value_or(0.0));
  const std::optional<double> tier = NumberOf(args.Get<"V_VL_UNITARIO_ESCALONADO">());
  if (tier && *tier > 0) unit = *tier;
  const double discount = NumberOf(args.Get<"V_VL_DESCONTO">()).value_or(0.0);
  const double surcharge = NumberOf(args.Get<"V_VL_ACRESCIMO">()).value_or(0.0);
  // The line weight is the product's unit weight times the quantity.
  const double weight = NumberOf(rows.rows[0][1]).value_or(0.0) * *quantity;
  const int64_t nreg = NextKey(connection, kind->products, "NREG");

  std::string columns = "NREG, " + Text(kind->key) + ", CD_PRODUTO, " + Text(kind->quantity) +
                        ", VL_UNITARIO, VL_TOTAL, VL_DESCONTO, PESO_TOTAL, CD_CONTRATO, "
                        "TP_CONTRATO, NREG_ESCALONADO, OBSERVACAO";
  std::string values =
      ":NREG, :CODIGO, :PRODUTO, :QTD, :UNITARIO, :TOTAL, :DESCONTO, :PESO, :CONTRATO, "
      ":TP_CONTRATO, :ESCALONADO, :OBSERVACAO";
  // VL_TOTAL is the unit value times the quantity, rounded to cents, with the discount stored
  // apart; the tax base later subtracts it. For example, 8 × 3 gives 24.00. A contract or tier
  // code that is 0 or not an integer is stored as NULL.
  db::Binds binds = {
      {"NREG", db::Value(nreg)},
      {"CODIGO", args.Get<"V_CODIGO">()},
      {"PRODUTO", db::Value(product)},
      {"QTD", db::Value(*quantity)},
      {"UNITARIO", db::Value(unit)},
      {"TOTAL", db::Value(RoundAbnt(unit * *quantity, 2))},
      {"DESCONTO", db::Value(discount)},
      {"PESO", db::Value(weight)},
      {"CONTRATO", IntegerOf(args.Get<"V_CD_CONTRATO">()).value_or(0) ? args.Get<"V_CD_CONTRATO">()
                                                                      : db::Value()},
      {"TP_CONTRATO", args.Get<"V_TP_CONTRATO">()},
      {"ESCALONADO", IntegerOf(args.Get<"V_NREG_ESCALONADO">()).value_or(0)
                         ? args.Get<"V_NREG_ESCALONADO">()
                         : db::Value()},
      {"OBSERVACAO", args.Get<"V_OBSERVACAO">()},
  };
  // Kinds other than service control spread the surcharge over the unit value. For example, a unit
  // value of 8 with a surcharge of 6 over 3 units gives 10, the same formula
  // P_ATUALIZA_GRADE_ACRESCIMO applies.
  if (kind->type != 'S') {
    columns += ", VL_UNITARIO_ACRESCIMO, VL_ACRESCIMO, VL_AGENCIAMENTO, VL_INFO_AGENCIAMENTO";
    values += ", :UNITARIO_ACRES, :ACRESCIMO, :AGENCIAMENTO, :INFO_AGENCIAMENTO";
    binds.push_back({"UNITARIO_ACRES", db::Value(unit + surcharge / *quantity)});
    binds.push_back({"ACRESCIMO", db::Value(surcharge)});
    binds.push_back(
        {"AGENCIAMENTO", db::Value(NumberOf(args.Get<"V_VL_AGENCIAMENTO">()).value_or(0.0))});
    binds.push_back({"INFO_AGENCIAMENTO",
                     db::Value(NumberOf(args.Get<"V_VL_INFO_AGENCIAMENTO">()).value_or(0.0))});
  }
  // Quote lines number themselves per document as the highest CD_SEQUENCIA plus 1, so the first
  // line of a document gets 1.
  if (kind->type == 'C' || kind->type == 'S') {
    const db::Value sequence =
        ScalarOf(connection,
                 "SELECT NVL(MAX(CD_SEQUENCIA), 0) + 1 FROM " + Text(kind->products) + " WHERE " +
                     Text(kind->key) + " = :CODIGO",
                 {{"CODIGO", args.Get<"V_CODIGO">()}});
    columns += ", CD_SEQUENCIA";
    values += ", :SEQ";
    binds.push_back({"SEQ", sequence});
  }
  if (kind->sequenced) {
    columns += ", CD_SEQUENCIA_ORC";
    values += ", 1";
  }
  // The counter sale's lines also fill QUANTIDADE, reusing the :QTD bind.
  if (kind->type == 'V') {
    columns += ", QUANTIDADE";
    values += ", :QTD";
  }
  connection.Execute(
      "INSERT INTO " + Text(kind->products) + " (" + columns + ") VALUES (" + values + ")", binds);
  // Components are added after the insert, because AddComponents updates the line by its NREG.
  // Service-control lines never get components.
  if (TextOf(rows.rows[0][3]) == "C" && kind->type != 'S') {
    AddComponents(connection, *kind, nreg, product, *quantity);
  }
}

// P_GERA_ITENS_SERVICO: one service line; V_TP_CONTRATO_ERRO carries the contract kind in and
// the error text out (empty on success).
void GeraItensServico(db::Connection& connection, ProcedureArguments<sig::kGeraItensServico> args) {
  // This argument carries the contract kind in, so it is read before being cleared for use as the
  // error output.
  const db::Value contract_kind = args.Get<"V_TP_CONTRATO_ERRO">();
  args.Set<"V_TP_CONTRATO_ERRO">(db::Value());
  const DocumentKind* kind = FindDocumentKind(TextOf(args.Get<"V_TIPO_PEDIDO">()));
  if (!kind) {
    args.Set<"V_TP_CONTRATO_ERRO">(
        db::Value("Tipo de pedido inválido: " + TextOf(args.Get<"V_TIPO_PEDIDO">())));
    return;
  }
  // A kind whose services table name is empty cannot take service lines.
  if (kind->services.empty()) {
    args.Set<"V_TP_CONTRATO_ERRO">(db::Value(Text(kind->label) + " não possui serviços"));
    return;
  }
  if (!DocumentExists(connection, *kind, args.Get<"V_CODIGO">())) {
    args.Set<"V_TP_CONTRATO_ERRO">(
        db::Value(Text(kind->label) + " não encontrada: " + TextOf(args.Get<"V_CODIGO">())));
    return;
  }
  // A service code that is not an integer skips the query and is refused as unregistered.
  const std::optional<int64_t> service = IntegerOf(args.Get<"V_CD_SERVICO">());
  db::ResultSet rows;
  if (service) {
    rows = connection.Query("SELECT ATIVO FROM SERVICO WHERE CD_SERVICO = :SERVICO",
                            {{"SERVICO", db::Value(*service)}});
  }
  if (rows.Empty()) {
    args.Set<"V_TP_CONTRATO_ERRO">(
        db::Value("Serviço não cadastrado: " + TextOf(args.Get<"V_CD_SERVICO">())));
    return;
  }
  // As with products, only an explicit 'N' marks the service inactive.
  if (TextOf(rows.rows[0][0]) == "N") {
    args.Set<"V_TP_CONTRATO_ERRO">(
        db::Value("Serviço inativo: " + TextOf(args.Get<"V_CD_SERVICO">())));
    return;
  }
  const std::optional<double> hours = NumberOf(args.Get<"V_QTD_HORAS">());
  // The hours must be a positive number.
  if (!hours || *hours <= 0) {
    args.Set<"V_TP_CONTRATO_ERRO">(db::Value("Quantidade inválida para o serviço " +
                                             TextOf(args.Get<"V_CD_SERVICO">()) + ": " +
                                             TextOf(args.Get<"V_QTD_HORAS">())));
    return;
  }
  // Unlike products, there is no catalogue price fallback: a missing unit value is stored as 0.
  const double unit = NumberOf(args.Get<"V_VL_UNITARIO">()).value_or(0.0);
  // The next CD_SEQUENCIA is the highest plus 1 over all service lines carrying the document's
  // key.
  const db::Value sequence =
      ScalarOf(connection,
               "SELECT NVL(MAX(CD_SEQUENCIA), 0) + 1 FROM " + Text(kind->services) + " WHERE " +
                   Text(kind->key) + " = :CODIGO",
               {{"CODIGO", args.Get<"V_CODIGO">()}});
  // This column list is fixed, apart from the budget sequence appended below, so its values can be
  // bound inline in the insert.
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
  // VL_TOTAL is the unit value times the hours, rounded to cents; for example, 50 × 1.5 gives
  // 75.00. A contract code that is 0 or not an integer is stored as NULL.
  connection.Execute(
      "INSERT INTO " + Text(kind->services) + " (" + columns + ") VALUES (" + values + ")",
      {{"NREG", db::Value(NextKey(connection, kind->services, "NREG"))},
       {"CODIGO", args.Get<"V_CODIGO">()},
       {"SEQ", sequence},
       {"SERVICO", db::Value(*service)},
       {"HORAS", db::Value(*hours)},
       {"UNITARIO", db::Value(unit)},
       {"TOTAL", db::Value(RoundAbnt(unit * *hours, 2))},
       {"OBSERVACAO", args.Get<"V_OBSERVACAO">()},
       {"CONTRATO", IntegerOf(args.Get<"V_CD_CONTRATO">()).value_or(0) ? args.Get<"V_CD_CONTRATO">()
                                                                       : db::Value()}});
}

// The document a call of P_EXCLUI_ITENS_PEDIDO or P_ENCERRA_PEDIDO names (V_SEQUENCIA 0: the
// budget's first sequence) and its key binds; an unknown kind or document is refused with an
// error.
struct NamedDocument {
  // Points at the FindDocumentKind entry for V_TIPO_PEDIDO.
  const DocumentKind* kind;
  // Binds ready for both HeaderCondition and LinesCondition.
  db::Binds binds;
};
// Templated on the signature so that both procedures with V_TIPO_PEDIDO, V_CODIGO and V_SEQUENCIA
// share it; the "template" keyword is needed because Get is a dependent member template.
template <const db::ProcedureSignature& kSignature>
NamedDocument ExistingDocument(db::Connection& connection,
                               const ProcedureArguments<kSignature>& args) {
  const DocumentKind* kind = FindDocumentKind(TextOf(args.template Get<"V_TIPO_PEDIDO">()));
  // These procedures have no error output, so an invalid type is raised as kOther and the caller's
  // statement fails.
  if (!kind) {
    throw db::Error(db::ErrorCategory::kOther,
                    "Tipo de pedido inválido: " + TextOf(args.template Get<"V_TIPO_PEDIDO">()));
  }
  const db::Value& code = args.template Get<"V_CODIGO">();
  const db::Value& sequence = args.template Get<"V_SEQUENCIA">();
  // A positive sequence passes through, while 0, NULL or a non-integer becomes NULL, which
  // DocumentBinds turns into 1. For example, V_SEQUENCIA 3 addresses sequence 3, and 0 addresses
  // sequence 1.
  db::Binds binds =
      DocumentBinds(*kind, code, IntegerOf(sequence).value_or(0) > 0 ? sequence : db::Value());
  if (!DocumentExists(connection, *kind, binds)) RaiseNotFound(*kind, code);
  return {kind, std::move(binds)};
}

// P_EXCLUI_ITENS_PEDIDO: V_SEQUENCIA is the budget's sequence (0 = the first). An unknown
// document is refused with an error, so an update of a document the ERP does not hold fails.
void ExcluiItensPedido(db::Connection& connection,
                       ProcedureArguments<sig::kExcluiItensPedido> args) {
  // Raises before any delete when the type or document is unknown.
  const auto [kind, binds] = ExistingDocument(connection, args);
  // Components must go first: the subquery finds them through the product lines' NREG, and once
  // those lines are deleted they could no longer be matched. The sale type is a schema constant,
  // so it is written into the statement text.
  connection.Execute("DELETE FROM ITENS_VENDA_COMPOSTO WHERE TIPO_VENDA = '" +
                         Text(CompositeSaleType(*kind)) + "' AND NREG_PECAS IN (SELECT NREG FROM " +
                         Text(kind->products) + " WHERE " + LinesCondition(*kind) + ")",
                     binds);
  // The header stays, so the document can be filled again with new lines.
  connection.Execute("DELETE FROM " + Text(kind->products) + " WHERE " + LinesCondition(*kind),
                     binds);
  // Kinds without a services table skip this delete.
  if (!kind->services.empty()) {
    connection.Execute("DELETE FROM " + Text(kind->services) + " WHERE " + LinesCondition(*kind),
                       binds);
  }
}

// P_ENCERRA_PEDIDO: V_SEQUENCIA is the budget's sequence (0 = the first); an unknown document
// is refused with an error.
void EncerraPedido(db::Connection& connection, ProcedureArguments<sig::kEncerraPedido> args) {
  const auto [kind, binds] = ExistingDocument(connection, args);
  // Marks the addressed header as closed and stamps the closing date; its lines are not touched.
  connection.Execute("UPDATE " + Text(kind->header) +
                         " SET AOENCERRAMENTO = 'S', DT_ENCERRAMENTO = SYSDATE WHERE " +
                         HeaderCondition(*kind),
                     binds);
}

// P_CANCELA_PEDIDO: V_ERRO answers why the cancellation was refused (NULL when cancelled).
void CancelaPedido(db::Connection& connection, ProcedureArguments<sig::kCancelaPedido> args) {
  // NULL means cancelled; every refusal sets the text and returns before any update.
  args.Set<"V_ERRO">(db::Value());
  const DocumentKind* kind = FindDocumentKind(TextOf(args.Get<"V_TIPO">()));
  if (!kind) {
    args.Set<"V_ERRO">(db::Value("Tipo de documento inválido: " + TextOf(args.Get<"V_TIPO">())));
    return;
  }
  // The same sequence rule as ExistingDocument applies: a value that is not positive addresses the
  // budget's first sequence.
  const db::Value sequence = IntegerOf(args.Get<"V_SEQUENCIA">()).value_or(0) > 0
                                 ? args.Get<"V_SEQUENCIA">()
                                 : db::Value();
  const db::Binds binds = DocumentBinds(*kind, args.Get<"V_CODIGO">(), sequence);
  // The service-control header is read with a literal NULL in place of the invoice number, so the
  // invoice refusal never applies to it.
  const std::string invoice = kind->type == 'S' ? "NULL" : "NR_NOTA";
  // A NULL AO_CANCELADO counts as 'N', that is, not cancelled.
  db::ResultSet rows = connection.Query("SELECT NVL(AO_CANCELADO, 'N'), " + invoice + " FROM " +
                                            Text(kind->header) + " WHERE " + HeaderCondition(*kind),
                                        binds);
  // The refusals are checked in this order: not found, already cancelled, invoice already issued.
  if (rows.Empty()) {
    args.Set<"V_ERRO">(
        db::Value(Text(kind->label) + " não encontrada: " + TextOf(args.Get<"V_CODIGO">())));
    return;
  }
  if (TextOf(rows.rows[0][0]) == "S") {
    args.Set<"V_ERRO">(
        db::Value(Text(kind->label) + " já está cancelada: " + TextOf(args.Get<"V_CODIGO">())));
    return;
  }
  if (!IsNull(rows.rows[0][1])) {
    args.Set<"V_ERRO">(db::Value(
        Text(kind->label) +
        " com nota fiscal emitida não pode ser cancelada: " + TextOf(args.Get<"V_CODIGO">())));
    return;
  }
  std::string update =
      "UPDATE " + Text(kind->header) + " SET AO_CANCELADO = 'S', DT_CANCELAMENTO = SYSDATE";
  db::Binds update_binds = binds;
  // A status is written only when V_STATUS is an integer; otherwise CD_STATUS keeps its value.
  if (IntegerOf(args.Get<"V_STATUS">())) {
    update += ", CD_STATUS = :STATUS";
    update_binds.push_back({"STATUS", args.Get<"V_STATUS">()});
  }
  connection.Execute(update + " WHERE " + HeaderCondition(*kind), update_binds);
  // History is written only for kinds with a history table and only when an observation is given.
  if (!kind->history.empty() && !IsNull(args.Get<"V_OBSERVACAO">())) {
    std::string text = TextOf(args.Get<"V_OBSERVACAO">());
    // When an operator is given, the text is prefixed with "Cancelado pelo operador", the code and
    // a colon.
    if (!IsNull(args.Get<"V_CD_OPERADOR">()))
      text = "Cancelado pelo operador " + TextOf(args.Get<"V_CD_OPERADOR">()) + ": " + text;
    // The observation is cut to its first 1000 bytes before the insert.
    connection.Execute("INSERT INTO " + Text(kind->history) + " (" + Text(kind->history_key) +
                           ", " + Text(kind->history_link) + ", OBS) VALUES (:NREG, :CODIGO, :OBS)",
                       {{"NREG", db::Value(NextKey(connection, kind->history, kind->history_key))},
                        {"CODIGO", args.Get<"V_CODIGO">()},
                        {"OBS", db::Value(text.substr(0, 1000))}});
  }
}

}  // namespace

// Each AddProcedure pairs a signature from db::procedures with the handler that implements it.
void RegisterOrderProcedures(db::sqlite::RoutineRegistry& registry) {
  AddProcedure<sig::kGeraPedido, GeraPedido>(registry);
  AddProcedure<sig::kGeraItensPedido, GeraItensPedido>(registry);
  AddProcedure<sig::kGeraItensServico, GeraItensServico>(registry);
  AddProcedure<sig::kExcluiItensPedido, ExcluiItensPedido>(registry);
  AddProcedure<sig::kEncerraPedido, EncerraPedido>(registry);
  AddProcedure<sig::kCancelaPedido, CancelaPedido>(registry);
}

}  // namespace erp
