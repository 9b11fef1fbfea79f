// The customer list over HTTP against the raw SQLite time of the same statements. A generated
// ERP with 10,000 customers (two addresses and one contact each; operator 1 holds half of them);
// GetJSONListaCliente of operator 1, all rows: one main statement and two child statements per
// customer.
//
//   BM_ClienteOverHttp   the remote call: HTTP, session, the list machine through the
//                        Oracle-dialect driver, the envelope, the reply
//   BM_ClienteInProcess  GetListaCliente and its envelope on a module directly (prepares counted)
//   BM_ClienteRecordsOnly GetListaCliente alone: statements and records, no envelope
//   BM_ClienteRawSqlite  the same statements: the main one through the driver (it calls ERP
//                        functions only the driver registers), the child statements written
//                        for SQLite by hand, prepared once on sqlite3 and bound per customer,
//                        every cell read as text
//   BM_ClienteHttpOverRaw the HTTP call and the raw run alternated, their ratio as a counter
//                        (the figure to judge: both measured in the same seconds)
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "alternate.h"
#include "db/sqlite/sqlite_connection.h"
#include "entities/envelope_writer.h"
#include "entities/ut_cliente.h"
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

const std::string kOperador = "1";

const bench::GeneratedErp& Erp() {
  static const bench::GeneratedErp erp("list_cliente_bench", [] {
    erp::GeneratorSizes sizes;
    sizes.customers = 10000;
    sizes.products = 10;
    sizes.documents = 10;
    return sizes;
  }());
  return erp;
}

std::unique_ptr<infra::TDmDados> Dados() { return Erp().Dados(); }

void BM_ClienteOverHttp(benchmark::State& state) {
  bench::HttpRun http(Dados(),
                      remote::RestTarget("GetJSONListaCliente", {"", kOperador, "", "0", "0"}));
  size_t bytes = 0;
  for (auto _ : state) bytes = http.Call();
  state.counters["reply_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ClienteOverHttp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClienteInProcess(benchmark::State& state) {
  auto dados = Dados();
  server::TServerMethods1 module(*dados);
  auto connection = std::make_unique<db::sqlite::SqliteConnection>();
  connection->Open(db::Account{"", "", dados->vDataBase});
  auto* sqlite = connection.get();
  module.FDConnection = std::move(connection);
  size_t customers = server::Call<std::unique_ptr<entities::TListaCliente>>(
                         module, "GetListaCliente", "", kOperador, "", 0, 0)
                         ->FListaCliente.size();
  int64_t before = sqlite->PrepareCount();
  int64_t calls = 0;
  for (auto _ : state) {
    auto list = server::Call<std::unique_ptr<entities::TListaCliente>>(module, "GetListaCliente",
                                                                       "", kOperador, "", 0, 0);
    std::string reply = entities::EnvelopeText(list.get());
    benchmark::DoNotOptimize(reply.data());
    ++calls;
  }
  state.counters["customers"] = static_cast<double>(customers);
  state.counters["prepares_per_call"] =
      static_cast<double>(sqlite->PrepareCount() - before) / static_cast<double>(calls);
}
BENCHMARK(BM_ClienteInProcess)->Unit(benchmark::kMillisecond);

// GetListaCliente alone: the statements and the records, without the envelope.
void BM_ClienteRecordsOnly(benchmark::State& state) {
  auto dados = Dados();
  server::TServerMethods1 module(*dados);
  auto connection = std::make_unique<db::sqlite::SqliteConnection>();
  connection->Open(db::Account{"", "", dados->vDataBase});
  module.FDConnection = std::move(connection);
  for (auto _ : state) {
    auto list = server::Call<std::unique_ptr<entities::TListaCliente>>(module, "GetListaCliente",
                                                                       "", kOperador, "", 0, 0);
    benchmark::DoNotOptimize(list.get());
  }
}
BENCHMARK(BM_ClienteRecordsOnly)->Unit(benchmark::kMillisecond);

sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    throw std::runtime_error(sqlite3_errmsg(db) + std::string(": ") + sql);
  }
  return stmt;
}

// Steps through every row, reading every cell as text; answers the rows.
size_t Drain(sqlite3_stmt* stmt, std::string& sink) {
  size_t rows = 0;
  int columns = sqlite3_column_count(stmt);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) {
      const unsigned char* text = sqlite3_column_text(stmt, c);
      if (text != nullptr) sink.assign(reinterpret_cast<const char*>(text));
    }
    ++rows;
  }
  return rows;
}

// The child statements written for SQLite by hand, the key bound as an integer, as a server on
// SQLite alone would run them.
constexpr const char* kAddressSqlite =
    "SELECT E.NREG, E.CD_CLIENTE, CASE WHEN E.NR_ENDERECO IS NULL THEN E.DS_ENDERECO "
    "ELSE E.DS_ENDERECO || ', ' || E.NR_ENDERECO END AS DS_ENDERECO, E.BAIRRO, E.CEP, E.CIDADE, "
    "E.ESTADO, E.PONTO_REF, T.TP_ENDERECO, T.DS_ENDERECO AS DS_TIPO_ENDERECO "
    "FROM ENDERECO E, TIPO_DE_ENDERECO T "
    "WHERE E.TP_ENDERECO = T.TP_ENDERECO AND E.CD_CLIENTE = ?1";
constexpr const char* kContactSqlite =
    "SELECT NREG AS CD_CONTATO, CD_CLIENTE, NO_CONTATO, TELEFONE, RAMAL, EMAIL FROM CONTATO "
    "WHERE CD_CLIENTE = ?1";

// The same statements as the list sends, run raw. The main statement calls the ERP's
// F_VERIFICA_PARAMETRO, which only the driver registers, so it runs through a driver connection
// (translation cached after the first run); it is one statement against 2 x customers child
// statements, which run on plain sqlite3.
class RawRun {
 public:
  RawRun() {
    auto dados = Dados();
    // The statements the list sends, captured from one call and translated by the driver.
    using Capture = bench::StatementCapture;
    server::TServerMethods1 module(*dados);
    auto capture = std::make_unique<Capture>();
    capture->Open(db::Account{"", "", dados->vDataBase});
    Capture* cap = capture.get();
    module.FDConnection = std::move(capture);
    server::Call<std::unique_ptr<entities::TListaCliente>>(module, "GetListaCliente", "", kOperador,
                                                           "I", 1, 1);
    if (cap->sent.size() != 3) throw std::runtime_error("expected three statements");
    main_ = cap->sent[0].substr(0, cap->sent[0].rfind(" WHERE LINHA BETWEEN"));
    cap->inner.Close();

    driver_.Open(db::Account{"", "", dados->vDataBase});
    sqlite3_open_v2((Erp().folder() / "erp.db").c_str(), &db_,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    address_ = Prepare(db_, kAddressSqlite);
    contact_ = Prepare(db_, kContactSqlite);
  }
  ~RawRun() {
    sqlite3_finalize(address_);
    sqlite3_finalize(contact_);
    sqlite3_close(db_);
  }
  // Every statement once; answers the number of customers.
  size_t Run() {
    db::ResultSet rows = driver_.Query(main_, {});
    for (size_t r = 0; r < rows.RowCount(); ++r) {
      const int64_t key = std::stoll(rows.Text(r, "CD_CLIENTE"));
      for (sqlite3_stmt* child : {address_, contact_}) {
        sqlite3_reset(child);
        sqlite3_bind_int64(child, 1, key);
        Drain(child, sink_);
      }
    }
    return rows.RowCount();
  }

 private:
  std::string main_;
  db::sqlite::SqliteConnection driver_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* address_ = nullptr;
  sqlite3_stmt* contact_ = nullptr;
  std::string sink_;
};

void BM_ClienteRawSqlite(benchmark::State& state) {
  RawRun raw;
  size_t customers = 0;
  for (auto _ : state) customers = raw.Run();
  state.counters["customers"] = static_cast<double>(customers);
}
BENCHMARK(BM_ClienteRawSqlite)->Unit(benchmark::kMillisecond);

// The two alternated call by call, so that both see the same machine: on shared cores the
// speed drifts between runs of a few seconds, and a ratio of two separate runs drifts with it.
// The reported time is the HTTP call's; the counters are alternate.h's.
void BM_ClienteHttpOverRaw(benchmark::State& state) {
  bench::HttpRun http(Dados(),
                      remote::RestTarget("GetJSONListaCliente", {"", kOperador, "", "0", "0"}));
  RawRun raw;
  bench::Alternate(
      state, [&] { http.Call(); }, [&] { raw.Run(); });
}
BENCHMARK(BM_ClienteHttpOverRaw)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

// The server process tunes its allocator at start; so does this one, for both sides alike.
int main(int argc, char** argv) {
  infra::TuneAllocator();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
