// The order history of one customer and one dashboard key over HTTP, against
// the same statements run straight on the database, on a scale-1 generated ERP.
//
//   BM_HistoricoHttpOverRaw  GetJSONListaHistorico_Pedido of one customer of
//   operator 1 over
//                            HTTP, alternated with the statements it sends
//                            (parameter, history statement, one item statement
//                            per document) run on a driver connection with
//                            every cell read; `ratio` is HTTP time over raw
//   BM_DashboardHttpOverRaw  RetornaSelect DASHBOARD_META_OPERADOR_TOTAL the
//   same way
//
// The raw side runs the statements through the driver because they call ERP
// functions (F_VERIFICA_PARAMETRO, PCK_FISCAL.F_RETORNA_DATA_NF) that only the
// driver registers.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "alternate.h"
#include "db/sqlite/sqlite_connection.h"
#include "entities/envelope_writer.h"
#include "entities/ut_historico_pedido.h"
#include "erp/demo_database.h"
#include "generated_erp.h"
#include "http_run.h"
#include "infra/allocator.h"
#include "infra/data_module.h"
#include "remote/client.h"
#include "remote/server.h"
#include "server/catalogue.h"
#include "server/server_methods.h"
#include "server/statement_text.h"
#include "statement_capture.h"

namespace {

namespace fs = std::filesystem;

const std::string kOperador = "1";

class Fixture {
 public:
  static Fixture& Get() {
    static Fixture fixture;
    return fixture;
  }
  std::unique_ptr<infra::TDmDados> Dados() const { return erp_.Dados(); }
  const std::string& customer() const { return customer_; }

 private:
  Fixture() {
    // The operator's customer with the most closed counter sales.
    db::sqlite::SqliteConnection c;
    c.Open(db::Account{"", "", Dados()->vDataBase});
    db::ResultSet rows = c.Query(
        "SELECT CD_CLIENTE FROM (SELECT V.CD_CLIENTE, COUNT(*) N FROM "
        "VENDAS_BALCAO V, "
        "CLIENTE_CATEGORIA_OPERADOR CO WHERE CO.CD_CLIENTE = "
        "V.CD_CLIENTE AND CO.CD_OPERADOR = " +
            kOperador +
            " AND V.DT_ENCERRAMENTO IS NOT NULL GROUP BY V.CD_CLIENTE "
            "ORDER BY 2 DESC) "
            "WHERE ROWNUM = 1",
        {});
    if (rows.Empty()) throw std::runtime_error("no customer with history");
    customer_ = rows.Text(0, "CD_CLIENTE");
  }
  bench::GeneratedErp erp_{"historico_bench", erp::GeneratorSizes::ForScale(1)};
  std::string customer_;
};

using Capture = bench::StatementCapture;

// The statements of one module call, replayed on a driver connection.
class RawRun {
 public:
  template <class Call>
  explicit RawRun(Call call) {
    auto dados = Fixture::Get().Dados();
    server::TServerMethods1 module(*dados);
    auto capture = std::make_unique<Capture>();
    capture->Open(db::Account{"", "", dados->vDataBase});
    Capture* sent = capture.get();
    module.FDConnection = std::move(capture);
    call(module);
    statements_ = std::move(sent->sent);
    driver_.Open(db::Account{"", "", dados->vDataBase});
  }
  size_t Run() {
    size_t cells = 0;
    for (const std::string& sql : statements_) {
      db::ResultSet rows = driver_.Query(sql, {});
      for (size_t r = 0; r < rows.RowCount(); ++r) {
        for (size_t c = 0; c < rows.columns.size(); ++c) sink_ = rows.Text(r, c);
      }
      cells += rows.RowCount() * rows.columns.size();
    }
    return cells;
  }
  size_t statements() const { return statements_.size(); }

 private:
  std::vector<std::string> statements_;
  db::sqlite::SqliteConnection driver_;
  std::string sink_;
};

void Alternate(benchmark::State& state, bench::HttpRun& http, RawRun& raw) {
  bench::Alternate(
      state, [&] { http.Call(); }, [&] { raw.Run(); });
  state.counters["statements"] = static_cast<double>(raw.statements());
}

void BM_HistoricoHttpOverRaw(benchmark::State& state) {
  const std::string customer = Fixture::Get().customer();
  bench::HttpRun http(
      Fixture::Get().Dados(),
      remote::RestTarget("GetJSONListaHistorico_Pedido", {"", kOperador, customer, "", "0", "0"}),
      4);
  RawRun raw([&](server::TServerMethods1& m) {
    server::Call<std::unique_ptr<entities::TListaHistorico_Pedido>>(
        m, "GetListaHistorico_Pedido", "", kOperador, customer, "", 0, 0);
  });
  Alternate(state, http, raw);
}
BENCHMARK(BM_HistoricoHttpOverRaw)->Unit(benchmark::kMillisecond)->UseManualTime();

// Where the HTTP side's time goes: the same call on the module itself (the list machine, the
// fill hooks, the log, the envelope written), without transport or session, against the same
// raw statements.
void BM_HistoricoModuleOverRaw(benchmark::State& state) {
  const std::string customer = Fixture::Get().customer();
  auto dados = Fixture::Get().Dados();
  server::TServerMethods1 module(*dados);
  module.DSServerModuleCreate();
  std::string envelope;
  auto call = [&] {
    auto lista = server::Call<std::unique_ptr<entities::TListaHistorico_Pedido>>(
        module, "GetListaHistorico_Pedido", "", kOperador, customer, "", 0, 0);
    envelope.clear();
    if (lista) entities::AppendEnvelope(envelope, *lista);
    module.EndCall();
  };
  for (int i = 0; i < 4; ++i) call();
  RawRun raw([&](server::TServerMethods1& m) {
    server::Call<std::unique_ptr<entities::TListaHistorico_Pedido>>(
        m, "GetListaHistorico_Pedido", "", kOperador, customer, "", 0, 0);
  });
  bench::Alternate(state, call, [&] { raw.Run(); });
}
BENCHMARK(BM_HistoricoModuleOverRaw)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_DashboardHttpOverRaw(benchmark::State& state) {
  const std::string today = server::Today();
  bench::HttpRun http(Fixture::Get().Dados(),
                      remote::RestTarget("RetornaSelect", {"DASHBOARD_META_OPERADOR_TOTAL", "NULL",
                                                           kOperador, today, "NULL", "NULL"}),
                      4);
  RawRun raw([&](server::TServerMethods1& m) {
    m.RetornaSelect("DASHBOARD_META_OPERADOR_TOTAL", "NULL", kOperador, today, "NULL", "NULL");
  });
  Alternate(state, http, raw);
}
BENCHMARK(BM_DashboardHttpOverRaw)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  infra::TuneAllocator();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
