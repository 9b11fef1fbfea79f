// The technician's work list and one inventory scan over HTTP, against the same statements run
// straight on the database, on a scale-1 generated ERP (200 open service orders of technician 3,
// inventories of stock 2).
//
//   BM_OrdemServicoHttpOverRaw  GetJSONListaOrdemServico of technician 3, window 1 to 200,
//                               alternated with the statements it sends (flag, parameters,
//                               folder, the list, and per order the equipment, appropriation
//                               and hours statements) run on a driver connection with every
//                               cell read; `ratio` is HTTP time over raw
//   BM_InventarioScanOverRaw    RetornaQtdProdutoInventario of a product bar code the same way:
//                               the look-ups, the two searches and the counting transaction
//
// The raw side runs the statements through the driver because they call ERP functions that
// only the driver registers.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "alternate.h"
#include "db/sqlite/sqlite_connection.h"
#include "entities/ut_ordem_servico.h"
#include "erp/demo_database.h"
#include "generated_erp.h"
#include "http_run.h"
#include "infra/allocator.h"
#include "infra/data_module.h"
#include "remote/client.h"
#include "remote/server.h"
#include "server/catalogue.h"
#include "server/server_methods.h"

namespace {

namespace fs = std::filesystem;

// The scale-1 generated ERP.
const bench::GeneratedErp& Erp() {
  static const bench::GeneratedErp erp("servico_bench", erp::GeneratorSizes::ForScale(1));
  return erp;
}

// What one module call did on its connection, in order: queries, writes, transaction steps,
// each with its binds, so that the raw side replays exactly the call's work.
struct Step {
  enum class Kind { kQuery, kExecute, kBegin, kCommit } kind;
  std::string sql;
  db::Binds binds;
};

struct RecordingConnection : db::Connection {
  db::sqlite::SqliteConnection inner;
  std::vector<Step> steps;

  void Open(const db::Account& a) override { inner.Open(a); }
  void Close() noexcept override {}
  bool IsConnected() const noexcept override { return true; }
  db::ResultSet Query(std::string_view sql, const db::Binds& b) override {
    steps.push_back({Step::Kind::kQuery, std::string(sql), b});
    return inner.Query(sql, b);
  }
  int64_t Execute(std::string_view sql, const db::Binds& b) override {
    steps.push_back({Step::Kind::kExecute, std::string(sql), b});
    return inner.Execute(sql, b);
  }
  db::ResultSet QueryReadOnly(std::string_view sql, const db::Binds& binds) override {
    return Query(sql, binds);
  }
  std::unique_ptr<db::Procedure> PrepareProcedure(std::string_view name) override {
    return inner.PrepareProcedure(name);
  }
  void Begin() override {
    steps.push_back({Step::Kind::kBegin, {}, {}});
    inner.Begin();
  }
  void Commit() override {
    steps.push_back({Step::Kind::kCommit, {}, {}});
    inner.Commit();
  }
  void Rollback() noexcept override { inner.Rollback(); }
  bool InTransaction() const noexcept override { return inner.InTransaction(); }
};

class RawRun {
 public:
  template <class Call>
  explicit RawRun(Call call) {
    auto dados = Erp().Dados();
    server::TServerMethods1 module(*dados);
    auto recording = std::make_unique<RecordingConnection>();
    recording->Open(db::Account{"", "", dados->vDataBase});
    RecordingConnection* sent = recording.get();
    module.FDConnection = std::move(recording);
    call(module);
    steps_ = std::move(sent->steps);
    driver_.Open(db::Account{"", "", dados->vDataBase});
  }
  void Run() {
    for (const Step& step : steps_) {
      switch (step.kind) {
        case Step::Kind::kQuery: {
          db::ResultSet rows = driver_.Query(step.sql, step.binds);
          for (size_t r = 0; r < rows.RowCount(); ++r) {
            for (size_t c = 0; c < rows.columns.size(); ++c) sink_ = rows.Text(r, c);
          }
          break;
        }
        case Step::Kind::kExecute:
          driver_.Execute(step.sql, step.binds);
          break;
        case Step::Kind::kBegin:
          driver_.Begin();
          break;
        case Step::Kind::kCommit:
          driver_.Commit();
          break;
      }
    }
  }
  size_t statements() const { return steps_.size(); }

 private:
  std::vector<Step> steps_;
  db::sqlite::SqliteConnection driver_;
  std::string sink_;
};

void Alternate(benchmark::State& state, bench::HttpRun& http, RawRun& raw) {
  bench::Alternate(
      state, [&] { http.Call(); }, [&] { raw.Run(); });
  state.counters["statements"] = static_cast<double>(raw.statements());
}

void BM_OrdemServicoHttpOverRaw(benchmark::State& state) {
  bench::HttpRun http(
      Erp().Dados(), remote::RestTarget("GetJSONListaOrdemServico", {"", "3", "I", "", "1", "200"}),
      4);
  RawRun raw([](server::TServerMethods1& m) {
    server::Call<std::unique_ptr<entities::TListaOrdemServico>>(m, "GetListaOrdemServico", "", "3",
                                                                "I", "", 1, 200);
  });
  Alternate(state, http, raw);
}
BENCHMARK(BM_OrdemServicoHttpOverRaw)->Unit(benchmark::kMillisecond)->UseManualTime();

// Product 100010 of the generated catalogue, scanned by its bar code into inventory 1000.
void BM_InventarioScanOverRaw(benchmark::State& state) {
  const std::string barra = "7891000100010";
  bench::HttpRun http(Erp().Dados(),
                      remote::RestTarget("RetornaQtdProdutoInventario", {barra, "1000"}), 4);
  RawRun raw([&](server::TServerMethods1& m) { m.RetornaQtdProdutoInventario(barra, "1000"); });
  Alternate(state, http, raw);
}
BENCHMARK(BM_InventarioScanOverRaw)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  infra::TuneAllocator();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
