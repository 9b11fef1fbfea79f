// The order history of the operator's customers and the items still to deliver
// of the orders it listed. The history records every listed document in the
// session's register (CDSPedidos); the order-items list reads that register and
// nothing else.
#include <algorithm>
#include <cstdlib>
#include <variant>

#include "entities/ut_historico_itens.h"
#include "entities/ut_historico_pedido.h"
#include "server/lists/historico_statements.h"
#include "server/lists/list_catalogue.h"
#include "server/server_methods.h"
#include "text/decimal_text.h"
#include "text/number_text.h"

namespace server {
namespace {

using entities::THistorico_Itens;
using entities::THistorico_Itens_Produto;
using entities::THistorico_Pedido;
using entities::THistorico_Pedido_Itens;
using entities::TListaHistorico_Itens;
using entities::TListaHistorico_Pedido;
using Register = std::vector<TServerMethods1::TPedidoRegistrado>;

// What a history call carries besides the list arguments.
struct HistoricoCall {
  std::string vCd_Cliente;  // empty: every customer of the operator
  bool dudir = false;       // AO_UTILIZA_INTEGRACAO_DUDIR is "S"
  // Both pointers are set by RunHistoricoPedido before lists::Run, and FillHistorico dereferences
  // them without a check.
  db::Connection* connection = nullptr;
  Register* register_ = nullptr;
};

// A money column as the history sends it (text::MoneyText); null reads 0, a text is read with
// a decimal comma or point (0 when it is no number).
std::string Money(const db::Value& value) {
  // Checks the integer, double and text alternatives in turn; any other alternative, a null
  // included, leaves 0. For example "12,5" and "12.5" both give 12.5, and "abc" gives 0.
  double number = 0;
  if (const auto* i = std::get_if<int64_t>(&value)) number = static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&value)) number = *d;
  if (const auto* t = std::get_if<std::string>(&value)) {
    number = text::ParseDecimal(*t, text::DecimalMark::kEither).value_or(0.0);
  }
  return text::MoneyText(number);
}

// The history frames its own rows: LINHA_SYNC numbers them, the window counts
// LINHA_SYNC.
std::string HistoricoStatement(const lists::ListCall& call, const HistoricoCall& extra) {
  // The count form returns only QTD, and the window form keeps LINHA_SYNC from vInicio to vFim
  // inclusive; for example 51 and 100 give the second fifty rows. Any other mode returns every
  // row. The filters on LINHA, VL_PRODUTO and VALOR sit inside the ROWNUM query, so LINHA_SYNC
  // numbers only the kept rows, without gaps.
  const lists::Mode mode = lists::ModeOf(call.vTipo);
  std::string sql = mode == lists::Mode::kCount ? " SELECT COUNT(*) QTD " : " SELECT * ";
  sql += " FROM (SELECT ROWNUM LINHA_SYNC, X.* FROM (";
  sql += lists::RankedDocuments(call.vCd_Operador, extra.vCd_Cliente);
  sql += " ) X  WHERE X.LINHA IS NOT NULL AND X.VL_PRODUTO > 0 AND X.VALOR > 0) Z";
  if (mode == lists::Mode::kWindow) {
    sql += " WHERE LINHA_SYNC BETWEEN " + std::to_string(call.vInicio) + " AND " +
           std::to_string(call.vFim);
  }
  return sql;
}

// Registers the document, formats its money and fills its item lines.
void FillHistorico(THistorico_Pedido& record, const lists::Row& row, HistoricoCall& extra) {
  Register& documents = *extra.register_;
  // Linear search of the register by CODIGO and TIPO, so a document met again is registered once,
  // with the SEQUENCIA of its first row.
  const bool listed = std::any_of(documents.begin(), documents.end(), [&](const auto& d) {
    return d.CODIGO == record.FCodigo && d.TIPO == record.FTipo;
  });
  if (!listed) {
    documents.push_back({record.FTipo, record.FCodigo, row.Text("SEQUENCIA"), record.FCd_Cliente});
  }
  record.FValor = Money(row.Cell("VALOR"));
  record.FVl_Devolucao = Money(row.Cell("VL_DEVOLUCAO"));
  record.FVl_Conferido = Money(row.Cell("VL_CONFERIDO"));
  record.FVl_Produto = Money(row.Cell("VL_PRODUTO"));

  // A non-numeric or empty invoice text gives 0, which DocumentItems reads as no invoice. The
  // first letter of TIPO selects the kind: V, O or C for the three kinds the history lists. An
  // empty type becomes ' ', for which DocumentItems throws base::InputError when there is no
  // invoice.
  const int64_t nota = std::strtoll(record.FNota_Fiscal.c_str(), nullptr, 10);
  const char letter = record.FTipo.empty() ? ' ' : record.FTipo[0];
  db::ResultSet items =
      extra.connection->Query(lists::DocumentItems(letter, record.FCodigo, nota, extra.dudir));
  // The columns are looked up once per statement, then each row is read by position.
  const size_t produto = lists::ColumnAt(items, "CD_PRODUTO");
  const size_t nome = lists::ColumnAt(items, "NO_PRODUTO");
  const size_t quantidade = lists::ColumnAt(items, "QUANTIDADE");
  const size_t unitario = lists::ColumnAt(items, "VL_UNITARIO");
  const size_t total = lists::ColumnAt(items, "VL_TOTAL");
  const size_t devolucao = lists::ColumnAt(items, "QTD_DEVOLUCAO");
  // Sized to the result first and filled by index; the text columns are moved out because each
  // cell is read only once.
  record.FHistorico_Pedido_Itens.resize(items.RowCount());
  for (size_t i = 0; i < items.RowCount(); ++i) {
    auto& cells = items.rows[i];
    THistorico_Pedido_Itens& item = record.FHistorico_Pedido_Itens[i];
    item.FCd_Produto = db::Render(std::move(cells[produto]));
    item.FNo_Produto = db::Render(std::move(cells[nome]));
    item.FQuantidade = db::Render(cells[quantidade]);
    item.FValor_Unitario = Money(cells[unitario]);
    item.FValor_Total = Money(cells[total]);
    item.FQtd_Devolucao = db::Render(cells[devolucao]);
  }
}

// Framed: HistoricoStatement numbers and windows its own rows. FillHistorico relies on TIPO,
// CODIGO, CD_CLIENTE and NR_NOTA already being in the record.
const lists::List<TListaHistorico_Pedido, THistorico_Pedido, HistoricoCall> kHistorico{
    .items = &TListaHistorico_Pedido::FListaHistorico_Pedido,
    .select = HistoricoStatement,
    .shape = lists::Shape::kFramed,
    .fields =
        {
            {"TIPO", &THistorico_Pedido::FTipo},
            {"CODIGO", &THistorico_Pedido::FCodigo},
            {"DATA", &THistorico_Pedido::FData},
            {"CD_CLIENTE", &THistorico_Pedido::FCd_Cliente},
            {"STATUS", &THistorico_Pedido::FStatus},
            {"HISTORICO", &THistorico_Pedido::FHistorico},
            {"NR_NOTA", &THistorico_Pedido::FNota_Fiscal},
            {"DATA_NF", &THistorico_Pedido::FData_NF},
            {"NO_TRANSPORTADORA", &THistorico_Pedido::FNo_Transportadora},
        },
    .count_field = &THistorico_Pedido::FQtd_Registro,
    .count_prefix = "Preparando para receber histórico. Total: ",
    .row_line = {{"Obtendo histórico de pedido: ", "TIPO"}, {" - ", "CODIGO"}},
    .closing = "Historico de pedidos - Processo Finalizado.",
    .fill = FillHistorico,
};

std::unique_ptr<TListaHistorico_Pedido> RunHistoricoPedido(TServerMethods1& module,
                                                           const lists::ListCall& call) {
  HistoricoCall extra;
  // Read once per call, then passed to every row's item statement.
  extra.dudir = module.Checa_Parametro("AO_UTILIZA_INTEGRACAO_DUDIR") == "S";
  // The literal text "null" stands for no customer, which lists every customer of the operator.
  extra.vCd_Cliente = call.vCd_Cliente == "null" ? "" : call.vCd_Cliente;
  extra.register_ = &module.CDSPedidos;
  // As a result the register holds only documents filled during the latest history call, which is
  // what RunHistoricoItens then reads.
  module.CDSPedidos.clear();  // in every mode, the count call included
  lists::ListContext context = lists::ContextOf(module);
  // Points into the local context, which stays alive until Run returns.
  extra.connection = &context.connection;
  return lists::Run(context, kHistorico, call, extra);
}

// The items of the documents the last history call of the session registered; the arguments
// are accepted and not used.
std::unique_ptr<TListaHistorico_Itens> RunHistoricoItens(TServerMethods1& module,
                                                         const lists::ListCall&) {
  // The result stays null when the register holds nothing but quotations. Every other registered
  // document gets one record, even when it has no items to deliver.
  lists::ListContext context = lists::ContextOf(module);
  std::unique_ptr<TListaHistorico_Itens> result;
  for (const TServerMethods1::TPedidoRegistrado& document : module.CDSPedidos) {
    if (document.TIPO == "Cotação") continue;
    if (!result) result = std::make_unique<TListaHistorico_Itens>();
    context.log("Tipo: " + document.TIPO + " - Código: " + document.CODIGO);
    THistorico_Itens& record = result->FListaHistorico_Itens.emplace_back();
    record.FCodigo = document.CODIGO;
    record.FTipo = document.TIPO;
    record.FCd_Cliente = document.CD_CLIENTE;
    // Only budgets and counter sales are registered besides quotations.
    db::ResultSet items = context.connection.Query(
        lists::ItemsToDeliver(document.TIPO == "Orçamento", document.CODIGO, document.SEQUENCIA));
    // Looked up once per document, in the order the assignments below read them.
    const size_t columns[] = {
        lists::ColumnAt(items, "CD_PRODUTO"),   lists::ColumnAt(items, "CD_PRODUTO_ORIGINAL"),
        lists::ColumnAt(items, "NO_PRODUTO"),   lists::ColumnAt(items, "QUANTIDADE"),
        lists::ColumnAt(items, "QTD_ENTREGAR"), lists::ColumnAt(items, "QTD_DEVOLUCAO"),
        lists::ColumnAt(items, "VL_UNITARIO")};
    record.FHistorico_Itens_Produto.resize(items.RowCount());
    for (size_t i = 0; i < items.RowCount(); ++i) {
      auto& cells = items.rows[i];
      THistorico_Itens_Produto& item = record.FHistorico_Itens_Produto[i];
      item.FCd_Produto = db::Render(std::move(cells[columns[0]]));
      item.FCd_Produto_Original = db::Render(std::move(cells[columns[1]]));
      item.FNo_Produto = db::Render(std::move(cells[columns[2]]));
      item.FQuantidade = db::Render(cells[columns[3]]);
      item.FQtd_Entregar = db::Render(cells[columns[4]]);
      item.FQtd_Devolucao = db::Render(cells[columns[5]]);
      item.FVl_Unitario = Money(cells[columns[6]]);
    }
  }
  // Logged whether or not any record was built.
  context.log("Atualização de histórico de itens de pedido - Processo Finalizado.");
  context.log(std::string(infra::kLogSeparator));
  return result;
}

}  // namespace

namespace lists {

// Historico_Itens declares three arguments that RunHistoricoItens ignores. Historico_Pedido also
// takes the type, which HistoricoStatement reads as the mode, and the window bounds.
Entries HistoricoLists() {
  using C = ListCall;
  Entries entries;
  AddList<TListaHistorico_Pedido>(
      entries, "Historico_Pedido",
      Arguments<&C::vData, &C::vCd_Operador, &C::vCd_Cliente, &C::vTipo, &C::vInicio, &C::vFim>{},
      RunHistoricoPedido);
  AddList<TListaHistorico_Itens>(entries, "Historico_Itens",
                                 Arguments<&C::vData, &C::vCd_Operador, &C::vCd_Cliente>{},
                                 RunHistoricoItens);
  return entries;
}

}  // namespace lists

}  // namespace server
