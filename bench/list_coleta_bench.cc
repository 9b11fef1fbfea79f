// The collection list over HTTP against raw SQLite of the same statement. A generated ERP with
// 500 open collections of operator 5 (both kinds, two items each); GetJSONListaColeta of
// operator 5, both kinds, all rows: one statement over the collection view.
//
//   BM_ColetaOverHttp     the remote call: HTTP, session, the list machine through the
//                         Oracle-dialect driver, the status hook, the envelope, the reply
//   BM_ColetaRawSqlite    the statement as SQLite runs it, written by hand, prepared once on
//                         sqlite3, every cell read as text
//   BM_ColetaHttpOverRaw  the two alternated call by call, their ratio as a counter (the figure
//                         to judge)
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "alternate.h"
#include "erp/demo_database.h"
#include "generated_erp.h"
#include "http_run.h"
#include "infra/allocator.h"
#include "infra/data_module.h"
#include "remote/client.h"
#include "remote/server.h"
#include "server/catalogue.h"

namespace {

namespace fs = std::filesystem;

const bench::GeneratedErp& Erp() {
  static const bench::GeneratedErp erp("list_coleta_bench", [] {
    erp::GeneratorSizes sizes;
    sizes.customers = 200;
    sizes.products = 10;
    sizes.documents = 10;
    sizes.collections = 500;
    return sizes;
  }());
  return erp;
}

std::unique_ptr<infra::TDmDados> Dados() { return Erp().Dados(); }

// The list's statement as the driver hands it to SQLite: ROWNUM numbered over the view's order.
constexpr const char* kColetaSqlite =
    "SELECT * FROM (SELECT ROW_NUMBER() OVER () LINHA, X.* FROM (SELECT * FROM V_COLETA_MOBILE "
    "ORDER BY 1) X WHERE X.CD_COLETA IS NOT NULL) Z";

class RawRun {
 public:
  RawRun() {
    sqlite3_open_v2((Erp().folder() / "erp.db").c_str(), &db_,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (sqlite3_prepare_v2(db_, kColetaSqlite, -1, &stmt_, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db_));
    }
  }
  ~RawRun() {
    sqlite3_finalize(stmt_);
    sqlite3_close(db_);
  }
  size_t Run() {
    sqlite3_reset(stmt_);
    size_t rows = 0;
    const int columns = sqlite3_column_count(stmt_);
    while (sqlite3_step(stmt_) == SQLITE_ROW) {
      for (int c = 0; c < columns; ++c) {
        const unsigned char* text = sqlite3_column_text(stmt_, c);
        if (text != nullptr) sink_.assign(reinterpret_cast<const char*>(text));
      }
      ++rows;
    }
    return rows;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  std::string sink_;
};

void BM_ColetaOverHttp(benchmark::State& state) {
  bench::HttpRun http(Dados(),
                      remote::RestTarget("GetJSONListaColeta", {"", "5", "", "", "0", "0"}));
  size_t bytes = 0;
  for (auto _ : state) bytes = http.Call();
  state.counters["reply_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ColetaOverHttp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColetaRawSqlite(benchmark::State& state) {
  RawRun raw;
  size_t rows = 0;
  for (auto _ : state) rows = raw.Run();
  state.counters["collections"] = static_cast<double>(rows);
}
BENCHMARK(BM_ColetaRawSqlite)->Unit(benchmark::kMillisecond);

void BM_ColetaHttpOverRaw(benchmark::State& state) {
  bench::HttpRun http(Dados(),
                      remote::RestTarget("GetJSONListaColeta", {"", "5", "", "", "0", "0"}));
  RawRun raw;
  bench::Alternate(
      state, [&] { http.Call(); }, [&] { raw.Run(); });
}
BENCHMARK(BM_ColetaHttpOverRaw)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  infra::TuneAllocator();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
