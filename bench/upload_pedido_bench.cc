// The order upload against the writes it causes: 100 orders of 20 product lines each sent
// through SincronizarPedido (envelope rebuild, upload frame, log lines, one transaction), and
// the same procedure calls and statements replayed directly on the connection in one
// transaction. The ratio of the two is the server's own cost on top of the ERP's work.
#include <benchmark/benchmark.h>

#include <boost/json/parse.hpp>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"
#include "demo_workspace.h"
#include "entities/envelope_writer.h"
#include "entities/ut_pedido.h"
#include "server/catalogue.h"
#include "server/server_methods.h"

namespace {

namespace fs = std::filesystem;

// With kItems, each iteration writes 100 orders of 20 lines, so Replay runs the item procedure
// 2000 times per iteration.
constexpr int kOrders = 100;
constexpr int kItems = 20;

using Workspace = bench::DemoWorkspace;

// Reads the active product codes through a workspace of its own, which is destroyed before any
// timing starts.
std::vector<std::string> Products() {
  Workspace w;
  const db::ResultSet rows = w.module->FDConnection->Query(
      "SELECT CD_PRODUTO FROM PRODUTO WHERE ATIVO = 'S' ORDER BY CD_PRODUTO");
  std::vector<std::string> codes;
  for (size_t i = 0; i < rows.RowCount(); ++i) codes.push_back(rows.Text(i, 0));
  return codes;
}

entities::TListaPedido Orders() {
  // Static, so the product query runs once per process and both benchmarks build orders from the
  // same codes.
  static const std::vector<std::string> products = Products();
  entities::TListaPedido lista;
  for (int o = 0; o < kOrders; ++o) {
    entities::TPedido p;
    // Odd orders are sales ("V") and even ones quotes ("C"), so each iteration has 50 of each.
    p.FTipo_Pedido = o % 2 ? "V" : "C";
    // Clients cycle through 101 to 110; for example, order 23 gets client 104.
    p.FCd_Cliente = std::to_string(101 + o % 10);
    p.FCd_Operador = "2";
    p.FCd_Forma_Pagto = "2";
    p.FCd_Tipo_Pagto = "2";
    p.FCd_Estoque = "1";
    for (int i = 0; i < kItems; ++i) {
      entities::TItensPedido item;
      item.FCd_Produto = products[static_cast<size_t>(o + i) % products.size()];
      // Quantities cycle 1, 2, 3, 1, and so on.
      item.FQtd_Produto = std::to_string(1 + i % 3);
      item.FVl_Unitario = std::to_string(10 + i) + ",5";  // decimal comma, as the ERP reads it
      item.FCd_Contrato = "0";
      p.FItensPedido.push_back(item);
    }
    lista.FListaPedido.push_back(p);
  }
  return lista;
}

// The envelope is written and parsed once, outside the loop, so the timed part is the call itself:
// rebuilding the lists from JSON plus all the writes.
void BM_SincronizarPedido(benchmark::State& state) {
  std::string text;
  entities::WriteEnvelope(text, Orders());
  const boost::json::value json = boost::json::parse(text);
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh workspace is built while timing is paused, so each iteration starts from the same
    // database and setup cost stays out of the figure.
    auto w = std::make_unique<Workspace>();
    int64_t codigo = 0;
    state.ResumeTiming();
    if (!server::Call<bool>(*w->module, "SincronizarPedido", json, codigo)) {
      // A false answer means the upload rolled back; the benchmark stops with an error rather than
      // timing work that was not done.
      state.SkipWithError("upload failed");
      break;
    }
    state.PauseTiming();
    // Teardown is also paused, so only the upload is measured.
    w.reset();
    state.ResumeTiming();
  }
  // An iteration-invariant rate multiplies 100 by the iteration count and divides by the measured
  // time, giving orders per second.
  state.counters["orders/s"] =
      benchmark::Counter(kOrders, benchmark::Counter::kIsIterationInvariantRate);
}

db::Value T(const std::string& s) { return db::Value(s); }
db::Value Zero() { return db::Value(int64_t{0}); }

// The calls SincronizarPedido makes for new documents, straight on the connection.
void Replay(server::TServerMethods1& module, const entities::TListaPedido& lista) {
  db::Connection& c = *module.FDConnection;
  // Each procedure is prepared once per replay and reused for every order; each Set overwrites
  // that position before the next Execute.
  auto pedido_sp = c.PrepareProcedure("PCK_GESTAO_WEB.P_GERA_PEDIDO");
  auto itens = c.PrepareProcedure("PCK_GESTAO_WEB.P_GERA_ITENS_PEDIDO");
  auto grade = c.PrepareProcedure("P_ATUALIZA_GRADE_ACRESCIMO");
  auto imposto = c.PrepareProcedure("PCK_FISCAL.P_CALCULA_IMPOSTO");
  auto vencimento = c.PrepareProcedure("PCK_FINANCEIRO.P_GERA_VENCIMENTO");
  // All 100 orders go through one transaction, committed once at the end, as a single upload is.
  db::Transaction transaction(c);
  for (const entities::TPedido& p : lista.FListaPedido) {
    const bool venda = p.FTipo_Pedido == "V";
    // The stock ID is looked up again for every order, with operator '2' matching FCd_Operador.
    const std::string id = c.Query(
                                "SELECT E.ID FROM ESTOQUE E, OPERADOR O WHERE E.CD_ESTOQUE = "
                                "O.CD_ESTOQUE AND O.CD_OPERADOR = '2'")
                               .Text(0, 0);
    pedido_sp->Set(0, T(p.FTipo_Pedido));
    pedido_sp->Set(1, T(p.FCd_Cliente));
    pedido_sp->Set(2, T("Pedido"));
    pedido_sp->Set(3, T(id));
    pedido_sp->Set(4, Zero());
    pedido_sp->Set(11, T(p.FCd_Forma_Pagto));
    pedido_sp->Set(15, T("0"));
    pedido_sp->Set(16, T("R"));
    pedido_sp->Set(17, T(p.FCd_Operador));
    pedido_sp->Set(22, T(p.FCd_Tipo_Pagto));
    pedido_sp->Set(24, T(p.FCd_Estoque));
    pedido_sp->Execute();
    // The new order's number comes back in output position 13. It is the key that the items, grid,
    // taxes, totals and payment calls below all use.
    const std::string numero = db::Render(pedido_sp->Get(13));
    for (const entities::TItensPedido& item : p.FItensPedido) {
      itens->Set(0, T(p.FTipo_Pedido));
      itens->Set(1, T(numero));
      itens->Set(2, T(item.FCd_Produto));
      itens->Set(3, T(item.FQtd_Produto));
      itens->Set(4, T("10,5"));
      for (size_t pos : {5, 6, 7, 8}) itens->Set(pos, Zero());
      itens->Set(10, T("M"));
      itens->Execute();
    }
    grade->Set(0, T(numero));
    grade->Set(1, Zero());
    grade->Set(2, T(venda ? "VENDA_BALCAO" : "COTACAO"));
    grade->Set(3, T(id));
    grade->Execute();
    // A sale runs the tax procedure once, under "VENDAS BALCAO"; a quote runs it twice, under
    // "COTACAO-P" and "COTACAO-S".
    for (const char* key : venda ? std::vector<const char*>{"VENDAS BALCAO"}
                                 : std::vector<const char*>{"COTACAO-P", "COTACAO-S"}) {
      imposto->Set(0, T(key));
      imposto->Set(1, T(numero));
      imposto->Set(2, Zero());
      imposto->Set(3, T(id));
      imposto->Execute();
    }
    // Totals are recomputed through the module's own method, on the same connection and inside the
    // same transaction.
    module.AtualizaValoresTabelas(p.FTipo_Pedido, numero);
    const std::string table = venda ? "VENDAS_BALCAO" : "COTACAO";
    const std::string key = venda ? "NR_VENDA" : "CD_COTACAO";
    // The result is discarded; the query runs only so that its cost is part of the replay.
    c.Query(
        "SELECT C.CD_FORMA_PAGTO, C.CD_TIPO_PAGTO, F.ENTRADA, C.CD_TRANSPORTADORA, "
        "C.VL_FRETE, TO_CHAR(SYSDATE + F.ENTRADA, 'DD/MM/RRRR') DT_ENTRADA FROM " +
        table +
        " C INNER JOIN FORMAS_DE_PAGAMENTO F ON C.CD_FORMA_PAGTO = F.CD_FORMA_PAGTO WHERE C." +
        key + " = '" + numero + "'");
    // Payment values here are fixed literals rather than the values this query returns.
    vencimento->Set(0, db::Value(int64_t{2}));
    vencimento->Set(1, db::Value(int64_t{2}));
    vencimento->Set(2, T("01/01/2027"));
    vencimento->Set(3, T(""));
    vencimento->Set(4, db::Value(0.0));
    vencimento->Set(5, T(numero));
    vencimento->Set(6, Zero());
    vencimento->Set(7, T(p.FTipo_Pedido));
    vencimento->Execute();
  }
  transaction.Commit();
}

// The same 100 orders run without envelope, JSON or upload framing; the gap to
// BM_SincronizarPedido is the server's own cost.
void BM_ReplaySameWrites(benchmark::State& state) {
  const entities::TListaPedido lista = Orders();
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<Workspace>();
    state.ResumeTiming();
    Replay(*w->module, lista);
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  state.counters["orders/s"] =
      benchmark::Counter(kOrders, benchmark::Counter::kIsIterationInvariantRate);
}

// A fixed count of 5 iterations, because each one rebuilds a workspace and writes 2000 item lines.
BENCHMARK(BM_SincronizarPedido)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReplaySameWrites)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
