// Item lines of an upload inserted on the Oracle driver, against the stand-in client library of
// the tests: one Execute() per line, as the uploads send them, and ExecuteMany(), which sends
// them in arrays. The counter "round_trips/line" is the statement executions the client saw per
// line: what a real database would answer with that many network round trips.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/oracle/driver_options.h"
#include "db/oracle/session_pool.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLines = 1000;
constexpr const char* kInsert =
    "INSERT INTO ITENS_PEDIDO (CD_PEDIDO, CD_SEQUENCIA, CD_PRODUTO, QTD_PRODUTO, VL_UNITARIO) "
    "VALUES (:PEDIDO, :SEQ, :PRODUTO, :QTD, :VALOR)";

#ifdef SYNC_OCI_STAND_IN
int Executes() {
  void* library = dlopen(SYNC_OCI_STAND_IN, RTLD_NOW | RTLD_NOLOAD);
  if (!library) return 0;
  auto* counter = reinterpret_cast<int (*)()>(dlsym(library, "oci_stand_in_executes"));
  int value = counter ? counter() : 0;
  dlclose(library);
  return value;
}

// A fresh ERP file with the item table, and a connection to it through the stand-in.
struct StandInErp {
  fs::path file = fs::temp_directory_path() / "oracle_array_bind_bench.db";
  std::unique_ptr<db::Connection> connection;

  StandInErp() {
    fs::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE ITENS_PEDIDO (CD_PEDIDO NUMBER(10), CD_SEQUENCIA NUMBER(5), "
                 "CD_PRODUTO VARCHAR2(20), QTD_PRODUTO NUMBER(12,3), VL_UNITARIO NUMBER(12,2))",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    db::oracle::DriverOptions options;
    options.client_library = SYNC_OCI_STAND_IN;
    db::oracle::Configure(options);
    connection = db::OpenConnection(db::Account{"erp", "x", "oracle:" + file.string()});
  }
  ~StandInErp() {
    connection.reset();
    db::oracle::SessionPool::CloseAll();
    fs::remove(file);
  }
};

std::vector<db::Binds> Lines(int64_t order) {
  std::vector<db::Binds> lines;
  for (int64_t i = 1; i <= kLines; ++i) {
    lines.push_back({{"PEDIDO", order},
                     {"SEQ", i},
                     {"PRODUTO", std::to_string(1000 + i % 50)},
                     {"QTD", 1 + i % 3},
                     {"VALOR", 10.5 + static_cast<double>(i % 7)}});
  }
  return lines;
}

// `many`: ExecuteMany; else one Execute() per line.
void Upload(benchmark::State& state, bool many) {
  StandInErp erp;
  int64_t order = 0;
  int executes = 0;
  for (auto _ : state) {
    std::vector<db::Binds> lines = Lines(++order);
    int before = Executes();
    erp.connection->Begin();
    if (many) {
      erp.connection->ExecuteMany(kInsert, lines);
    } else {
      for (const db::Binds& line : lines) erp.connection->Execute(kInsert, line);
    }
    erp.connection->Commit();
    executes += Executes() - before;
  }
  state.counters["round_trips/line"] =
      static_cast<double>(executes) / (static_cast<double>(state.iterations()) * kLines);
  state.counters["lines/s"] =
      benchmark::Counter(kLines, benchmark::Counter::kIsIterationInvariantRate);
}
#else
void Upload(benchmark::State& state, bool) {
  for (auto _ : state) {
  }
  state.SkipWithError("built without the stand-in client library (tests disabled)");
}
#endif

void BM_ItemLinesOneByOne(benchmark::State& state) { Upload(state, false); }
void BM_ItemLinesInArrays(benchmark::State& state) { Upload(state, true); }

BENCHMARK(BM_ItemLinesOneByOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemLinesInArrays)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
