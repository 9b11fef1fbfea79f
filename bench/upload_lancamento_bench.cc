// The restaurant posting upload against the statements it sends, both sides alternated call by
// call (alternate.h): 50 postings of 5 dishes each (one complement per dish) on the demo's
// open tabs, through SincronizarLancamento (envelope rebuild, upload frame, log lines, the
// blocking check, one transaction), and the same statements replayed directly on a connection
// in one transaction. Each side works on its own copy of the demo ERP.
//
//   BM_SincronizarLancamento   manual time of the upload; counter `ratio` = upload / replay
//
// Target: ratio <= 1.3.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <boost/json/parse.hpp>
#include <filesystem>
#include <memory>
#include <string>

#include "alternate.h"
#include "db/connection.h"
#include "entities/envelope_writer.h"
#include "entities/ut_lancamento.h"
#include "erp/demo_database.h"
#include "erp/routines.h"
#include "infra/data_module.h"
#include "server/catalogue.h"
#include "server/server_methods.h"
#include "server/statement_text.h"

namespace {

namespace fs = std::filesystem;

// Each call writes 50 posting rows, 250 item rows and 250 complement rows on each side.
constexpr int kPostings = 50;
constexpr int kItems = 5;
const char* const kTabs[] = {"1", "2", "3"};
const char* const kDishes[] = {"3001", "3002", "3003", "3005", "3006", "3007", "3008"};

// A module on its own copy of the demo ERP.
struct Workspace {
  // Each instance makes its own temporary folder and demo database, so two instances share no rows
  // or sequence values.
  Workspace() {
    erp::EnsureRoutinesRegistered();
    std::string pattern = (fs::temp_directory_path() / "lancamento_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    folder = pattern;
    erp::EnsureDemoDatabase(folder / "erp.db");
    dados = std::make_unique<infra::TDmDados>(folder);
    dados->vDataBase = "sqlite:" + (folder / "erp.db").string();
    module = std::make_unique<server::TServerMethods1>(*dados);
    module->DSServerModuleCreate();
  }
  // The module is built from *dados, so it goes first. The folder removal reports errors through
  // the error_code instead of throwing.
  ~Workspace() {
    module.reset();
    dados.reset();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  fs::path folder;
  std::unique_ptr<infra::TDmDados> dados;
  std::unique_ptr<server::TServerMethods1> module;
};

// Posting p goes to tab kTabs[p % 3], and item i to dish kDishes[(p + i) % 7]. For example, p = 1
// and i = 4 gives tab 2 and dish 3007. Quantities alternate between 0,5 (even i) and 1, written
// with a decimal comma.
entities::TListaLancamento Postings() {
  entities::TListaLancamento lista;
  for (int p = 0; p < kPostings; ++p) {
    entities::TLancamento lancamento;
    lancamento.FCd_Cliente = "1";
    lancamento.FCd_Comanda = kTabs[p % std::size(kTabs)];
    for (int i = 0; i < kItems; ++i) {
      entities::TItensLancamento item;
      item.FCd_Produto = kDishes[static_cast<size_t>(p + i) % std::size(kDishes)];
      item.FQtd_Produto = i % 2 ? "1" : "0,5";
      item.FCd_Operador = "4";
      item.FObservacao = "Sem cebola";
      item.FAo_Cortesia = "N";
      item.FItensLancamentoComplemento = {{"1"}};
      lancamento.FItensLancamento.push_back(item);
    }
    lista.FListaLancamento.push_back(lancamento);
  }
  return lista;
}

// Returns the sequence's next value as text, from the first column of the first row.
std::string Next(db::Connection& c, const char* sequence) {
  return c.Query(std::string("SELECT ") + sequence + ".NEXTVAL QTD FROM DUAL").Text(0, 0);
}

// The statements SincronizarLancamento sends, straight on the connection.
void Replay(db::Connection& c, const entities::TListaLancamento& lista) {
  using server::q;
  db::Transaction transaction(c);
  for (const entities::TLancamento& l : lista.FListaLancamento) {
    // The result is discarded; the tab is read again below for its control row.
    c.Query("SELECT * FROM COMANDA WHERE CD_COMANDA = " + q(l.FCd_Comanda));
    const std::string pedido = Next(c, "SEQ_LANCAMENTO_REST");
    // A tab without a matching row gives an empty result, and then an empty string is quoted into
    // CD_CONTROLE_CLIENTE_REST.
    const db::ResultSet tie = c.Query(
        "SELECT CD_CONTROLE_CLIENTE_REST FROM COMANDA WHERE CD_COMANDA = " + q(l.FCd_Comanda));
    c.Execute(
        "INSERT INTO LANCAMENTO_REST (CD_LANCAMENTO_REST, CD_CLIENTE, CD_COMANDA, CD_LOCAL_REST, "
        "CD_CONTROLE_CLIENTE_REST) VALUES (" +
        q(pedido) + ", " + q(l.FCd_Cliente) + ", " + q(l.FCd_Comanda) + ", " + q(l.FCd_Local_Rest) +
        ", " + q(tie.Empty() ? "" : tie.Text(0, 0)) + ")");
    for (const entities::TItensLancamento& item : l.FItensLancamento) {
      const std::string numero = Next(c, "SEQ_ITENS_LANCAMENTO_REST");
      c.Execute(
          "INSERT INTO ITENS_LANCAMENTO_REST (CD_ITENS_LANCAMENTO_REST, CD_LANCAMENTO_REST, "
          "CD_PRODUTO, QUANTIDADE, CD_LOCAL_REST, CD_OPERADOR, OBSERVACAO, AO_CORTESIA) VALUES (" +
          q(numero) + ", " + q(pedido) + ", " + q(item.FCd_Produto) + ", " + q(item.FQtd_Produto) +
          ", " + q(item.FCd_Local_Rest) + ", " + q(item.FCd_Operador) + ", " + q(item.FObservacao) +
          ", " + q(item.FAo_Cortesia) + ")");
      for (const auto& complemento : item.FItensLancamentoComplemento) {
        c.Execute(
            "INSERT INTO ITENS_LANCAMENTO_REST_COMP (CD_ITENS_LANCAMENTO_REST, "
            "CD_PRODUTO_COMPLEMENTO) VALUES (" +
            q(numero) + ", " + q(complemento.FCd_Produto_Complemento) + ")");
      }
    }
  }
  transaction.Commit();
}

void BM_SincronizarLancamento(benchmark::State& state) {
  // The envelope is written and parsed once, outside the timed calls, and reused by every call.
  const entities::TListaLancamento lista = Postings();
  std::string text;
  entities::WriteEnvelope(text, lista);
  const boost::json::value json = boost::json::parse(text);
  // The upload and the replay each insert into their own copy, so neither side's rows or sequence
  // values shift the other's.
  Workspace upload, replay;
  bool failed = false;
  bench::Alternate(
      state,
      [&] {
        // Once failed is true it stays true, so a failure is still reported after later successful
        // calls.
        failed = !server::Call<bool>(*upload.module, "SincronizarLancamento", json) || failed;
        // EndCall follows each call on both sides.
        upload.module->EndCall();
      },
      [&] {
        Replay(*replay.module->FDConnection, lista);
        replay.module->EndCall();
      });
  if (failed) state.SkipWithError("upload failed");
  // kIsIterationInvariantRate multiplies 50 by the iterations and divides by the time, giving
  // postings per second.
  state.counters["postings/s"] =
      benchmark::Counter(kPostings, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SincronizarLancamento)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
