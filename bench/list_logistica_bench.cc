// The delivery list of a carrier against the raw run of the same statements. A generated ERP
// whose carrier 101 has 500 pending deliveries (two to four items and one or two volumes each);
// GetJSONListaLogistica of that carrier, all rows: the main statement, then per delivery its
// items, its volumes, each volume's items and the download marking (which, after the first call,
// changes no row).
//
//   BM_LogisticaOverHttp    the remote call: HTTP, session, the list machine, the envelope
//   BM_LogisticaRawStatements the statements one call sends, captured once and run again in
//                           the same order on a driver connection (the statements call ERP
//                           functions only the driver registers; translations are cached after
//                           the first run), every cell rendered
//   BM_LogisticaHttpOverRaw the two alternated call by call, their ratio as a counter (the
//                           figure to judge)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "alternate.h"
#include "db/sqlite/sqlite_connection.h"
#include "entities/ut_logistica.h"
#include "erp/demo_database.h"
#include "generated_erp.h"
#include "http_run.h"
#include "infra/allocator.h"
#include "infra/data_module.h"
#include "remote/client.h"
#include "remote/server.h"
#include "server/catalogue.h"
#include "server/server_methods.h"
#include "statement_capture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDeliveries = 500;
const std::string kTransportadora = "101";

const bench::GeneratedErp& Erp() {
  static const bench::GeneratedErp erp(
      "list_logistica_bench",
      [] {
        erp::GeneratorSizes sizes;
        sizes.customers = 1000;
        sizes.products = 500;
        sizes.documents = kDeliveries;
        sizes.carriers = 1;
        sizes.deliveries = kDeliveries;
        return sizes;
      }(),
      [](const bench::GeneratedErp& generated) {
        db::sqlite::SqliteConnection connection;
        connection.Open(db::Account{"", "", generated.database()});
        connection.Execute("UPDATE LOGISTICA SET STATUS = 'D'", {});  // every delivery pending
      });
  return erp;
}

std::unique_ptr<infra::TDmDados> Dados() { return Erp().Dados(); }

// The capture records the marking updates too, so the replay does all the call's work.
struct CaptureAll : bench::StatementCapture {
  std::vector<bool> is_write;
  db::ResultSet Query(std::string_view sql, const db::Binds& b) override {
    is_write.push_back(false);
    return StatementCapture::Query(sql, b);
  }
  int64_t Execute(std::string_view sql, const db::Binds& b) override {
    sent.emplace_back(sql);
    is_write.push_back(true);
    return inner.Execute(sql, b);
  }
};

class RawRun {
 public:
  RawRun() {
    auto dados = Dados();
    server::TServerMethods1 module(*dados);
    auto capture = std::make_unique<CaptureAll>();
    capture->Open(db::Account{"", "", dados->vDataBase});
    CaptureAll* cap = capture.get();
    module.FDConnection = std::move(capture);
    auto list = server::Call<std::unique_ptr<entities::TListaLogistica>>(
        module, "GetListaLogistica", "", kTransportadora, "", 0, 0);
    if (!list || list->FListaLogistica.size() != kDeliveries) {
      throw std::runtime_error("expected every delivery listed");
    }
    statements_ = cap->sent;
    writes_ = cap->is_write;
    cap->inner.Close();
    driver_.Open(db::Account{"", "", dados->vDataBase});
  }
  size_t Run() {
    size_t cells = 0;
    for (size_t i = 0; i < statements_.size(); ++i) {
      if (writes_[i]) {
        driver_.Execute(statements_[i], {});
        continue;
      }
      db::ResultSet rows = driver_.Query(statements_[i], {});
      for (auto& row : rows.rows) {
        for (auto& cell : row) {
          sink_ = db::Render(std::move(cell));
          ++cells;
        }
      }
    }
    return cells;
  }

 private:
  std::vector<std::string> statements_;
  std::vector<bool> writes_;
  db::sqlite::SqliteConnection driver_;
  std::string sink_;
};

void BM_LogisticaOverHttp(benchmark::State& state) {
  bench::HttpRun http(
      Dados(), remote::RestTarget("GetJSONListaLogistica", {"", kTransportadora, "", "0", "0"}));
  size_t bytes = 0;
  for (auto _ : state) bytes = http.Call();
  state.counters["reply_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LogisticaOverHttp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LogisticaRawStatements(benchmark::State& state) {
  RawRun raw;
  for (auto _ : state) benchmark::DoNotOptimize(raw.Run());
}
BENCHMARK(BM_LogisticaRawStatements)->Unit(benchmark::kMillisecond);

void BM_LogisticaHttpOverRaw(benchmark::State& state) {
  bench::HttpRun http(
      Dados(), remote::RestTarget("GetJSONListaLogistica", {"", kTransportadora, "", "0", "0"}));
  RawRun raw;
  bench::Alternate(
      state, [&] { http.Call(); }, [&] { raw.Run(); });
}
BENCHMARK(BM_LogisticaHttpOverRaw)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  infra::TuneAllocator();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
