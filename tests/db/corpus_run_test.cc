// Every statement shape the server sends (the translator's corpus) runs through the driver on a
// database whose tables hold one row each: translation, registration of the runtime and ERP
// functions, binding and the runtime functions on real values must all hold together.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/sqlite/routine_registry.h"
#include "db/sqlite/sqlite_connection.h"
#include "db_test_support.h"

namespace db {
namespace {

using sql::ParamDef;
using sql::ParamMode;
using sql::Type;
using testing::BindsOf;
using testing::Blocks;
using testing::ReadFile;

// Registers each ERP function the corpus statements call in the global routine registry, so that
// translation and execution can resolve them. The test calls it once, before any connection opens.
void RegisterCorpusRoutines() {
  // Every parameter of these routines is an input, so this helper keeps each declaration to one
  // short call.
  auto in = [](const char* n, Type t) { return ParamDef{n, t, ParamMode::kIn}; };
  const Type N = Type::kNumber, T = Type::kText, D = Type::kDate;
  struct R {
    const char* name;
    std::vector<ParamDef> params;
    Type result;
  };
  // Each entry gives the name, the parameters in order and the declared result type. Package
  // functions are named PACKAGE.FUNCTION.
  const std::vector<R> routines = {
      {"F_VERIFICA_PARAMETRO", {in("V_CHAVE", T)}, T},
      {"F_CONCATENA_PROD_CALC",
       {in("V_CD_PRODUTO", T), in("V_TIPO", T), in("V_CHAVE", N), in("V_NREG", N)},
       T},
      {"F_FULLTIMETOSTR", {in("V_HORAS", N)}, T},
      {"F_FULLTIMETOSTR_TRIM", {in("V_HORAS", N)}, T},
      {"F_REMOVE_CARACTERES_ESPECIAIS2", {in("V_TEXTO", T)}, T},
      {"PCK_VENDA.F_CALCULA_VENDA_PRODUTO",
       {in("V_CD_PRODUTO", T), in("V_PC_MARGEM", N), in("V_VL_VENDA", N), in("V_ID", N),
        in("V_VL_DESC_SOBRE_VL_VENDA", N)},
       N},
      {"PCK_FISCAL.F_RETORNA_DATA_NF",
       {in("V_CHAVE", N), in("V_SEQUENCIA", N), in("V_TIPO", T)},
       D},
      {"PCK_UTILITARIOS.F_META_OPERADOR_TOTAL", {in("V_CD_OPERADOR", N), in("V_DATA", D)}, N},
      {"PCK_UTILITARIOS.F_ROUND_ABNT", {in("V_VALOR", N), in("V_CASAS", N), in("V_TRUNCA", T)}, N},
      {"PCK_UTILITARIOS.F_TRANSFORMA_HORA_SEGUNDO", {in("V_HORA", T)}, N},
      {"PCK_UTILITARIOS.F_TRANSFORMA_NUMBER_HORA", {in("V_NUMERO", N)}, T},
      {"PCK_ESTOQUE.F_RETORNA_QTD_ULTIMA_COMPRA", {in("V_CD_PRODUTO", T)}, N},
  };
  for (const R& r : routines) {
    // Bodies answer a plain value of the declared type.
    Type result = r.result;
    // The body ignores the connection and its arguments. Only the declared result type picks what
    // it returns.
    sqlite::RoutineRegistry::Global().AddFunction(
        {r.name, r.params, r.result, ""},
        [result](Connection&, const std::vector<Value>&) -> Value {
          // A number gives 1, a date gives 2026-12-01 and any other type gives the text "1". These
          // are the values FillOneRowEach writes into every column.
          if (result == Type::kNumber) return int64_t{1};
          if (result == Type::kDate) return Date{2026, 12, 1};
          return std::string("1");
        });
  }
}

// One row in every table: numbers 1, texts '1', dates 2026-12-01.
void FillOneRowEach(const std::string& path) {
  // Opens the database file with sqlite3 directly, outside the driver, so the rows go in as plain
  // SQLite inserts.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  // ORA_CATALOG gives each table a DEFINITION with one column per line. Fields are tab-separated
  // and the type is the second field.
  sqlite3_prepare_v2(db, "SELECT NAME, DEFINITION FROM ORA_CATALOG WHERE KIND = 'TABLE'", -1, &stmt,
                     nullptr);
  // Inserts are collected and run only after the catalog statement is finalized, so no write
  // happens while it is still stepping.
  std::vector<std::string> inserts;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    std::string table = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    std::istringstream def(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
    std::string line, values;
    while (std::getline(def, line)) {
      // Worked: the line "VALOR\tNUMBER\tx" gives "NUMBER\tx" here and then "NUMBER". A line with
      // no tab has find return npos, and npos + 1 wraps to 0, so the whole line is taken as the
      // type.
      std::string type = line.substr(line.find('\t') + 1);
      type = type.substr(0, type.find('\t'));
      values += values.empty() ? "" : ", ";
      // For columns NUMBER, VARCHAR2 and DATE this builds "1, '1', '2026-12-01 00:00:00'". Any
      // type not named here gets the text '1'.
      values += type == "NUMBER" ? "1" : type == "DATE" ? "'2026-12-01 00:00:00'" : "'1'";
    }
    inserts.push_back("INSERT INTO " + table + " VALUES (" + values + ")");
  }
  sqlite3_finalize(stmt);
  for (const std::string& sql : inserts) {
    // A failing insert is reported with its SQL and SQLite's message, but the loop goes on so the
    // other tables are still filled.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(db);
  }
  sqlite3_close(db);
}

TEST(CorpusRunTest, EveryStatementRunsThroughTheDriver) {
  RegisterCorpusRoutines();
  testing::TempErp erp;
  const std::string dir = std::string(SYNC_TEST_DATA) + "/sql/corpus";
  sqlite::SqliteConnection c;
  c.Open(erp.MakeAccount());
  // The schema is created through the driver, so the tables exist before FillOneRowEach reads the
  // catalog.
  for (const auto& [name, ddl] : Blocks(ReadFile(dir + "/schema.ddl"))) c.Execute(ddl, {});
  // The driver's connection is closed before sqlite3 opens the file and reopened afterwards, so
  // the two never hold the file at once.
  c.Close();
  FillOneRowEach((erp.dir() / "erp.db").string());
  c.Open(erp.MakeAccount());

  size_t run = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".sql") continue;
    for (const auto& [name, statement] : Blocks(ReadFile(entry.path().string()))) {
      SCOPED_TRACE(entry.path().filename().string() + " " + name);
      // Each statement runs in its own transaction and is rolled back, so a corpus write never
      // changes the single rows the next statement reads.
      c.Begin();
      try {
        // BindsOf binds every :NAME to the text "1", matching the values in the tables and the
        // values the routines return.
        c.Run(statement, BindsOf(statement));
        ++run;
      } catch (const Error& e) {
        // Translation failures carry a position; the translator's own corpus test owns them
        // (and a routine added there before here would otherwise fail this test).
        bool translation = std::string_view(e.what()).starts_with("line ");
        if (!translation) {
          ADD_FAILURE() << e.what() << "\n  " << statement;
        }
      }
      c.Rollback();
    }
  }
  // This floor counts statements that really ran, so an empty directory or a corpus that mostly
  // fails translation cannot pass.
  EXPECT_GT(run, 50u);
}

}  // namespace
}  // namespace db
