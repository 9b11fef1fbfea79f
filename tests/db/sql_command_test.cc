// `syncserver sql`: the output format scripts rely on.
#include "db/sql_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "db/sqlite/routine_registry.h"
#include "db/sqlite/sqlite_connection.h"
#include "db_test_support.h"

namespace db {
namespace {

// Statements end at a line holding only "/"; the trailing comment has no terminator and yields no
// output. The lower-case SELECT still gets upper-case headers in kExpected.
constexpr const char* kScript =
    "CREATE TABLE T (ID NUMBER(5), NOME VARCHAR2(20), VL NUMBER(10,2))\n"
    "/\n"
    "INSERT INTO T VALUES (1, 'um', 1.5)\n"
    "/\n"
    "INSERT INTO T VALUES (2, '', NULL)\n"
    "/\n"
    "UPDATE T SET VL = 0.25\n"
    "/\n"
    "select id, nome, vl from t order by id\n"
    "/\n"
    "SELECT ID FROM T WHERE ID > 5\n"
    "/\n"
    "-- a closing comment is no statement\n";

// A blank line separates each statement's output from the next: DDL prints "Table created", DML a
// singular or plural row count (the UPDATE has no WHERE, so "2 rows"), a query a tab-separated
// header and rows. Row 2's empty name is an empty cell, and the empty query prints its header
// alone.
constexpr const char* kExpected =
    "Table created\n"
    "\n"
    "1 row\n"
    "\n"
    "1 row\n"
    "\n"
    "2 rows\n"
    "\n"
    "ID\tNOME\tVL\n"
    "1\tum\t0,25\n"
    "2\t\t0,25\n"
    "\n"
    "ID\n";

// RunSqlScript returns 0 when every statement succeeds and writes nothing to err.
TEST(SqlCommandTest, PrintsRowsAndEffectsSeparatedByBlankLines) {
  testing::TempErp erp;
  sqlite::SqliteConnection c;
  c.Open(erp.MakeAccount());
  std::istringstream in(kScript);
  std::ostringstream out, err;
  EXPECT_EQ(RunSqlScript(in, out, err, c, SqlOptions{}), 0);
  EXPECT_EQ(out.str(), kExpected);
  EXPECT_EQ(err.str(), "");
}

// The failing SELECT makes the run return 1 and stops it, so the third statement's "2" never
// appears, and err names the missing table.
TEST(SqlCommandTest, ExplainPrintsTheTranslationFirstAndErrorsEndTheRun) {
  testing::TempErp erp;
  sqlite::SqliteConnection c;
  c.Open(erp.MakeAccount());
  std::istringstream in(
      "SELECT 1 UM FROM DUAL\n/\nSELECT * FROM NAO_EXISTE\n/\nSELECT 2 FROM DUAL\n");
  std::ostringstream out, err;
  EXPECT_EQ(RunSqlScript(in, out, err, c, SqlOptions{.explain = true, .binds = {}}), 1);
  std::string text = out.str();
  // translation line, header, row; then nothing of the statements after the error
  EXPECT_NE(text.find("DUAL"), std::string::npos);
  EXPECT_NE(text.find("\nUM\n1\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("2\n"), std::string::npos) << text;
  EXPECT_NE(err.str().find("NAO_EXISTE"), std::string::npos) << err.str();
}

TEST(SqlCommandTest, BindsCallsAndTheTerminalTable) {
  testing::TempErp erp;
  sqlite::RoutineRegistry routines;
  routines.AddProcedure({"PCK_TESTE.P_DOBRO",
                         {{"V_VALOR", sql::Type::kNumber, sql::ParamMode::kIn},
                          {"V_NOME", sql::Type::kText, sql::ParamMode::kIn},
                          {"V_RESULTADO", sql::Type::kText, sql::ParamMode::kOut}},
                         sql::Type::kUnknown,
                         ""},
                        [](Connection&, std::vector<Value>& args) {
                          // std::get throws unless the number arrives as a double and the name as
                          // a string; args[2] is the OUT parameter printed as V_RESULTADO.
                          args[2] = std::get<std::string>(args[1]) + ": " +
                                    Render(std::get<double>(args[0]) * 2);
                        });
  sqlite::SqliteConnection c({}, routines);
  c.Open(erp.MakeAccount());
  std::istringstream in(
      "CREATE TABLE T (ID NUMBER(5), NOME VARCHAR2(20), VL NUMBER(10,2))\n/\n"
      "INSERT INTO T VALUES (:ID, :NOME, :VL)\n/\n"
      "SELECT ID, NOME, VL, :DIA DIA FROM T WHERE ID = :ID\n/\n"
      "CALL PCK_TESTE.P_DOBRO(1.25, 'dobro')\n/\n"
      "BEGIN PCK_TESTE.P_DOBRO(:VL, 'o''dobro'); END;\n");
  std::ostringstream out, err;
  SqlOptions options{.format = SqlOptions::Format::kTable, .explain = false, .binds = {}};
  options.binds = {{"ID", int64_t{42}},
                   {"NOME", std::string("Água")},
                   {"VL", 1234.5},
                   {"DIA", std::string("x")}};
  EXPECT_EQ(RunSqlScript(in, out, err, c, options), 0) << err.str();
  EXPECT_EQ(out.str(),
            "Table created\n\n1 row\n\n"
            "ID | NOME | VL     | DIA\n"
            "---+------+--------+----\n"
            "42 | Água | 1234,5 | x\n"
            "(1 row)\n\n"
            "V_RESULTADO = dobro: 2,5\n\n"
            "V_RESULTADO = o'dobro: 2469\n");
}

// The same through the server binary, which creates the file when missing.
TEST(SqlCommandTest, ServerBinaryRunsTheCommand) {
  testing::TempErp erp;
  std::string script = (erp.dir() / "script.sql").string();
  // The temporary stream is flushed and closed at the end of this statement, before the binary
  // reads the file.
  std::ofstream(script) << kScript;
  // 2>&1 merges stderr into the captured output, so any error text makes it differ from kExpected.
  std::string command =
      std::string(SYNC_SERVER_BINARY) + " sql --db " + erp.Database() + " < " + script + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) output.append(buf, n);
  int status = pclose(pipe);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(output, kExpected);
}

}  // namespace
}  // namespace db
