// The embedded engine's overhead on the server's list pattern: translation per statement (cold
// and through the shape cache), and a list of parents with two child queries per parent run
// through the driver against the same statements prepared directly on SQLite.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/sqlite/oracle_format.h"
#include "db/sqlite/sqlite_catalog.h"
#include "db/sqlite/sqlite_connection.h"
#include "sql/translator.h"

namespace {

// Both sides list the same 200 parents: kParents is the value bound to ?1 in kDirectParent, and it
// must stay equal to the literal 200 written into kParentSql. Otherwise the two benchmarks fetch
// different row counts.
constexpr int kParents = 200;
// Each client gets two ENDERECO rows and three PEDIDO rows, so each listed parent yields five
// child rows. That makes 200 + 200 × 5 = 1200 cells per iteration on either side.
constexpr int kClients = 2000;

constexpr const char* kParentSql =
    "SELECT C.CD_CLIENTE, C.NO_CLIENTE, C.SOBRENOME, C.LIMITE, C.DT_CADASTRO FROM CLIENTE C "
    "WHERE C.CD_CLIENTE <= 200 ORDER BY C.CD_CLIENTE";
// The child statements end in "= " and the key is appended as text. Every parent therefore
// produces a new statement text that differs from the others only in its literal.
constexpr const char* kAddressSql = "SELECT E.TIPO, E.CIDADE FROM ENDERECO E WHERE E.CD_CLIENTE = ";
constexpr const char* kOrderSql =
    "SELECT P.NR_PEDIDO, P.VL_TOTAL, P.DT_PEDIDO FROM PEDIDO P WHERE P.CD_CLIENTE = ";

// The same statements written for SQLite by hand, as a server on SQLite alone would run them.
constexpr const char* kDirectParent =
    "SELECT CD_CLIENTE, NO_CLIENTE, SOBRENOME, LIMITE, DT_CADASTRO FROM CLIENTE "
    "WHERE CD_CLIENTE <= ?1 ORDER BY CD_CLIENTE";
// The hand-written statements bind the key as parameter 1, which Fetch fills with
// sqlite3_bind_int64.
constexpr const char* kDirectAddress = "SELECT TIPO, CIDADE FROM ENDERECO WHERE CD_CLIENTE = ?1";
constexpr const char* kDirectOrder =
    "SELECT NR_PEDIDO, VL_TOTAL, DT_PEDIDO FROM PEDIDO WHERE CD_CLIENTE = ?1";

// A generated ERP file shared by every benchmark of the run.
class Fixture {
 public:
  // A function-local static, built on the first Get from any benchmark and destroyed at program
  // exit. The file is therefore generated once per run, and its destructor removes it.
  static Fixture& Get() {
    static Fixture fixture;
    return fixture;
  }
  // The "sqlite:" form is what db::CreateDatabase and db::Account take. The raw path serves
  // sqlite3_open directly.
  std::string database() const { return "sqlite:" + path_; }
  const std::string& path() const { return path_; }

 private:
  Fixture() {
    // The process id in the file name keeps concurrent runs from sharing a file.
    path_ = (std::filesystem::temp_directory_path() /
             ("sync_db_bench_" + std::to_string(::getpid()) + ".db"))
                .string();
    // Removes any file left at this path, so the tables are always created on an empty database.
    std::filesystem::remove(path_);
    db::CreateDatabase(database());
    db::sqlite::SqliteConnection c;
    c.Open(db::Account{"", "", database()});
    c.Execute(
        "CREATE TABLE CLIENTE (CD_CLIENTE NUMBER(10) PRIMARY KEY, NO_CLIENTE VARCHAR2(60), "
        "SOBRENOME VARCHAR2(60), LIMITE NUMBER(15,2), DT_CADASTRO DATE)",
        {});
    c.Execute(
        "CREATE TABLE ENDERECO (CD_CLIENTE NUMBER(10), TIPO VARCHAR2(1), CIDADE VARCHAR2(40))", {});
    c.Execute(
        "CREATE TABLE PEDIDO (NR_PEDIDO NUMBER(10) PRIMARY KEY, CD_CLIENTE NUMBER(10), "
        "VL_TOTAL NUMBER(15,2), DT_PEDIDO DATE)",
        {});
    c.Execute("CREATE INDEX ENDERECO_CLIENTE ON ENDERECO (CD_CLIENTE)", {});
    c.Execute("CREATE INDEX PEDIDO_CLIENTE ON PEDIDO (CD_CLIENTE)", {});
    // All 2000 × 6 inserts run in one transaction.
    c.Begin();
    for (int i = 1; i <= kClients; ++i) {
      db::Binds b = {{"ID", int64_t{i}},
                     {"NOME", "Cliente " + std::to_string(i)},
                     {"LIMITE", i * 10.25},
                     {"DT", db::Date{2024, 1 + i % 12, 1 + i % 28, 10}}};
      c.Execute("INSERT INTO CLIENTE VALUES (:ID, :NOME, 'Silva', :LIMITE, :DT)", b);
      c.Execute("INSERT INTO ENDERECO VALUES (:ID, 'E', 'Recife')", b);
      c.Execute("INSERT INTO ENDERECO VALUES (:ID, 'C', 'Olinda')", b);
      for (int k = 0; k < 3; ++k) {
        // Order numbers are i × 10 + k, with k below 3, so they stay unique: client 17 gets 170,
        // 171 and 172. b[0], b[2] and b[3] are positions in b (ID, LIMITE, DT), so reordering b
        // changes what is inserted here.
        c.Execute("INSERT INTO PEDIDO VALUES (:NR, :ID, :LIMITE, :DT)",
                  {{"NR", int64_t{i * 10 + k}}, b[0], b[2], b[3]});
      }
    }
    c.Commit();
  }
  // Removes the database together with its side files named after the same path.
  ~Fixture() {
    std::filesystem::remove(path_);
    std::filesystem::remove(path_ + ".seq");
    std::filesystem::remove(path_ + "-wal");
    std::filesystem::remove(path_ + "-shm");
  }
  std::string path_;
};

// The catalog is loaded once from a raw handle outside the loop. Each iteration then calls
// sql::Translate on the full statement with the same catalog and session and a fresh error.
void BM_TranslateCold(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open(Fixture::Get().path().c_str(), &db);
  db::sqlite::SqliteCatalog catalog(db::sqlite::RoutineRegistry::Global());
  catalog.Load(db);
  sql::Session session;
  // The statement becomes "… WHERE P.CD_CLIENTE = 17".
  const std::string statement = std::string(kOrderSql) + "17";
  for (auto _ : state) {
    sql::Error error;
    auto t = sql::Translate(statement, catalog, session, &error);
    benchmark::DoNotOptimize(t);
  }
  sqlite3_close(db);
}
BENCHMARK(BM_TranslateCold);

// What a cached statement costs before it runs: splitting out its literals to find the shape.
void BM_TranslateCached(benchmark::State& state) {
  const std::string statement = std::string(kOrderSql) + "17";
  for (auto _ : state) {
    sql::Error error;
    auto shape = sql::MakeShape(statement, &error);
    benchmark::DoNotOptimize(shape);
  }
}
BENCHMARK(BM_TranslateCached);

// Each iteration issues 1 parent query plus 2 per parent, 401 queries in all, through one driver
// connection that stays open for the whole run.
void BM_ListThroughDriver(benchmark::State& state) {
  db::sqlite::SqliteConnection c;
  c.Open(db::Account{"", "", Fixture::Get().database()});
  size_t cells = 0;
  for (auto _ : state) {
    db::ResultSet parents = c.Query(kParentSql, {});
    for (size_t r = 0; r < parents.RowCount(); ++r) {
      // The parent key is rendered to text and appended to the child statements, as the server
      // builds them.
      std::string id = db::Render(parents.rows[r][0]);
      db::ResultSet a = c.Query(kAddressSql + id, {});
      db::ResultSet o = c.Query(kOrderSql + id, {});
      cells += a.RowCount() + o.RowCount();
    }
    cells += parents.RowCount();
  }
  benchmark::DoNotOptimize(cells);
  // prepares is read against shapes, which is set to the constant 3 for the three statement forms
  // this loop issues (parent, address, order).
  state.counters["prepares"] = static_cast<double>(c.PrepareCount());
  state.counters["shapes"] = 3;
}
BENCHMARK(BM_ListThroughDriver)->Unit(benchmark::kMillisecond);

// Fetches every row into values, as the driver does, so that the comparison is like for like.
std::vector<std::vector<db::Value>> Fetch(sqlite3_stmt* stmt, int64_t key) {
  // Resetting before binding is what lets each prepared statement be reused across calls.
  sqlite3_reset(stmt);
  sqlite3_bind_int64(stmt, 1, key);
  std::vector<std::vector<db::Value>> rows;
  int columns = sqlite3_column_count(stmt);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    std::vector<db::Value> row;
    for (int i = 0; i < columns; ++i) {
      switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
          row.emplace_back(static_cast<int64_t>(sqlite3_column_int64(stmt, i)));
          break;
        case SQLITE_FLOAT:
          row.emplace_back(sqlite3_column_double(stmt, i));
          break;
        case SQLITE_NULL:
          row.emplace_back();
          break;
        // This branch takes every column type not handled above. A text value that parses as a
        // stored date becomes a date, as on the driver side; any other text stays a string.
        default: {
          std::string text(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
          if (auto date = db::sqlite::ParseStoredDate(text)) {
            row.emplace_back(*date);
          } else {
            row.emplace_back(std::move(text));
          }
        }
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void BM_ListDirectSqlite(benchmark::State& state) {
  sqlite3* db = nullptr;
  // Opened as the driver opens its connections: one user at a time, no connection mutex.
  sqlite3_open_v2(Fixture::Get().path().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                  nullptr);
  sqlite3_stmt *parent = nullptr, *address = nullptr, *order = nullptr;
  // The three statements are prepared once, outside the timed loop, and finalized after it.
  sqlite3_prepare_v2(db, kDirectParent, -1, &parent, nullptr);
  sqlite3_prepare_v2(db, kDirectAddress, -1, &address, nullptr);
  sqlite3_prepare_v2(db, kDirectOrder, -1, &order, nullptr);
  size_t cells = 0;
  for (auto _ : state) {
    // Binds kParents (200) into ?1 of the parent statement.
    auto parents = Fetch(parent, kParents);
    for (const auto& row : parents) {
      // The server builds child statements from the rendered key.
      std::string id = db::Render(row[0]);
      // Renders the key and parses it back with std::stoll, so this side pays the same text round
      // trip as the driver side.
      cells += Fetch(address, std::stoll(id)).size() + Fetch(order, std::stoll(id)).size();
    }
    cells += parents.size();
  }
  benchmark::DoNotOptimize(cells);
  sqlite3_finalize(parent);
  sqlite3_finalize(address);
  sqlite3_finalize(order);
  sqlite3_close(db);
}
BENCHMARK(BM_ListDirectSqlite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
