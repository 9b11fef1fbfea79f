/*
 * Tests RetornaSelect against a FakeConnection that records each statement it is sent and answers
 * with `otherwise`, and against an infra::Log writing into a folder of its own. The fixture names
 * that folder after the random seed and the test name, empties it before use and removes it in
 * TearDown, so LogText reads only this test's log files.
 */
#include "server/named_queries.h"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "server/dataset/dataset_list.h"
#include "support/fake_connection.h"

namespace server {
namespace {

namespace fs = std::filesystem;

using testing_util::FakeConnection;

class RetornaSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        fs::temp_directory_path() /
        ("retorna_select_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left by an aborted run with the same seed and test name.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    log_ = std::make_unique<infra::Log>(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Joins every file under LOG in directory order; empty when nothing has been logged.
  std::string LogText() const {
    std::string all;
    if (!fs::exists(folder_ / "LOG")) return all;
    for (const auto& entry : fs::directory_iterator(folder_ / "LOG")) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      all += s.str();
    }
    return all;
  }

  fs::path folder_;
  std::unique_ptr<infra::Log> log_;
  FakeConnection connection_;
};

TEST_F(RetornaSelectTest, StatementsByKeyAndArguments) {
  struct Case {
    const char* name;
    std::string tipo, where, outras;
    std::string statement;
  };
  // With PESQUISA_CAMPO_DINAMICO_VENDA the statement is the outras argument followed by where as
  // its tail; any other key runs where alone. Only upper-case "NULL" counts as no value, and the
  // tail is joined with no blank, so the statement's own trailing blank supplies the space.
  const Case cases[] = {
      {"dynamic search runs the device's statement and its tail", "PESQUISA_CAMPO_DINAMICO_VENDA",
       " ORDER BY 1", "SELECT CD_PRODUTO FROM PRODUTO",
       "SELECT CD_PRODUTO FROM PRODUTO ORDER BY 1"},
      {"unknown key runs vWhere alone", "NAO_EXISTE", "SELECT 1 FROM DUAL", "SELECT 2 FROM DUAL",
       "SELECT 1 FROM DUAL"},
      {"keys compare case-sensitively", "pesquisa_campo_dinamico_venda", "SELECT 3 FROM DUAL",
       "SELECT 4 FROM DUAL", "SELECT 3 FROM DUAL"},
      {"NULL means no value", "PESQUISA_CAMPO_DINAMICO_VENDA", "NULL", "NULL", ""},
      {"NULL tail only", "PESQUISA_CAMPO_DINAMICO_VENDA", "NULL", "SELECT 5 FROM DUAL",
       "SELECT 5 FROM DUAL"},
      {"lower-case null is a real value", "NAO_EXISTE", "null", "", "null"},
      {"tail is appended without a blank", "PESQUISA_CAMPO_DINAMICO_VENDA", "WHERE 1=1",
       "SELECT 6 FROM DUAL ", "SELECT 6 FROM DUAL WHERE 1=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case so the count covers only this call.
    connection_.sent.clear();
    RetornaSelect(connection_, *log_, c.tipo, c.where, "NULL", c.outras, "NULL", "NULL");
    ASSERT_EQ(connection_.sent.size(), 1u);
    EXPECT_EQ(connection_.sent[0].kind, FakeConnection::Kind::kReadOnly);  // never writable
    EXPECT_EQ(connection_.sent[0].text, c.statement);
  }
}

TEST_F(RetornaSelectTest, AnswersTheRowsUnderQsql) {
  db::ResultSet rows;
  rows.columns = {{"CD_PRODUTO", db::ColumnType::kText, 25}};
  rows.rows = {{std::string("P1")}, {std::string("P2")}};
  // `otherwise` answers whatever statement is sent.
  connection_.otherwise = rows;
  std::string reply = RetornaSelect(connection_, *log_, "PESQUISA_CAMPO_DINAMICO_VENDA", "", "",
                                    "SELECT CD_PRODUTO FROM PRODUTO", "", "");
  dataset::ReadListResult read = dataset::ReadDatasetList(boost::json::parse(reply));
  ASSERT_TRUE(read.error.empty()) << read.error;
  ASSERT_EQ(read.sets.size(), 1u);
  EXPECT_EQ(read.sets[0].first, "QSQL");
  // Only the rows are compared; the reply must carry them under the single set name QSQL.
  EXPECT_EQ(read.sets[0].second.rows, rows.rows);
}

TEST_F(RetornaSelectTest, LogsEveryCallAlsoWhenTheStatementFails) {
  // The first call succeeds and the second throws; both must leave a line with their tipo ending
  // in CRLF.
  RetornaSelect(connection_, *log_, "NULL", "SELECT 1 FROM DUAL", "", "", "", "");
  connection_.otherwise =
      db::Error(db::ErrorCategory::kInvalidStatement, "ORA-00942: table or view does not exist");
  EXPECT_THROW(RetornaSelect(connection_, *log_, "AGENDA_X", "SELECT * FROM X", "", "", "", ""),
               db::Error);
  std::string text = LogText();
  EXPECT_NE(text.find(" - Erro: RetornaSelect - NULL\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" - Erro: RetornaSelect - AGENDA_X\r\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace server
