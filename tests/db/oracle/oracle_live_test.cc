// The Oracle driver against a real Oracle database (tests/support/oracle_test_account.h names
// it). Point it at a test copy of the ERP, never at production: the suite creates and drops its
// own tables (SYNC_TESTE_*), and the corpus run executes every statement the server sends,
// writes included, each rolled back. The conformance corpus runs on an empty schema
// (ORACLE_TEST_CORPUS_DSN) and drops the tables it created. Without ORACLE_TEST_DSN every test
// is skipped with the reason.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>

#include "db/conformance_corpus.h"
#include "db/connection.h"
#include "db/db_test_support.h"
#include "db/oracle/driver_options.h"
#include "db/oracle/session_pool.h"
#include "support/oracle_test_account.h"

namespace db::oracle {
namespace {

using db::testing::BindsOf;
using db::testing::Blocks;
using db::testing::Lines;
using db::testing::ReadFile;
using ::testing::StartsWith;
using testing_util::kOracleSkipReason;
using testing_util::OracleTestAccount;
using testing_util::OracleTestDriverOptions;

class OracleLiveTest : public ::testing::Test {
 protected:
  void SetUp() override { OpenLive("ORACLE_TEST_DSN"); }
  void TearDown() override {
    if (conn_ && conn_->IsConnected()) {
      for (const char* drop : {"DROP TABLE SYNC_TESTE_TIPOS", "DROP PROCEDURE SYNC_TESTE_P"}) {
        try {
          conn_->Execute(drop);
        } catch (const Error&) {
        }
      }
    }
    conn_.reset();
    SessionPool::CloseAll();
    Configure(DriverOptions{});
  }

  // Opens conn_ on the account `variable` names, or skips the test when ORACLE_TEST_DSN is unset.
  void OpenLive(const char* variable, DriverOptions options = OracleTestDriverOptions()) {
    if (!OracleTestAccount()) GTEST_SKIP() << kOracleSkipReason;
    std::optional<Account> account = OracleTestAccount(variable);
    if (!account) account = OracleTestAccount();
    account_ = *account;
    conn_.reset();
    SessionPool::CloseAll();
    Configure(options);
    conn_ = NewConnection();
    conn_->Open(account_);
  }
  // Driver options whose log lines land in log_.
  DriverOptions LoggedOptions() {
    DriverOptions options = OracleTestDriverOptions();
    options.log = [this](const std::string& line) { log_.push_back(line); };
    return options;
  }
  // The session's count of round trips, when the account may read V$MYSTAT.
  std::optional<int64_t> RoundTrips() {
    try {
      return std::get<int64_t>(conn_
                                   ->Query("SELECT S.VALUE FROM V$MYSTAT S JOIN V$STATNAME N "
                                           "ON N.STATISTIC# = S.STATISTIC# "
                                           "WHERE N.NAME = 'SQL*Net roundtrips to/from client'")
                                   .rows.at(0)
                                   .at(0));
    } catch (const Error&) {
      return std::nullopt;
    }
  }

  Account account_;
  std::vector<std::string> log_;
  std::unique_ptr<Connection> conn_;
};

TEST_F(OracleLiveTest, NumbersDatesTextsAndLobsRoundTripExactly) {
  conn_->Execute(
      "CREATE TABLE SYNC_TESTE_TIPOS (ID NUMBER(10), VALOR NUMBER, GRANDE NUMBER(38, 4), "
      "NOME VARCHAR2(40), DT DATE, TEXTO CLOB, FOTO BLOB)");
  const std::string long_text(100000, 'z');
  conn_->Execute(
      "INSERT INTO SYNC_TESTE_TIPOS VALUES (:ID, :VALOR, :GRANDE, :NOME, :DT, :TEXTO, "
      "HEXTORAW('00FF10'))",
      {{"ID", int64_t{1}},
       {"VALOR", 0.1},
       {"GRANDE", std::string("12345678901234567890,1234")},
       {"NOME", std::string("ação é ótima")},
       {"DT", Date{2026, 12, 13, 10, 20, 30}},
       {"TEXTO", long_text}});
  ResultSet rs = conn_->Query(
      "SELECT ID, VALOR, VALOR + 0.2 SOMA, GRANDE, NOME, DT, TRUNC(DT) DIA, FOTO, "
      "LENGTH(TEXTO) N FROM SYNC_TESTE_TIPOS");
  EXPECT_EQ(Lines(rs),
            (std::vector<std::string>{"1|0,1|0,3|12345678901234567890,1234|ação é ótima|13/12/2026 "
                                      "10:20:30|13/12/2026|" +
                                      std::string("\0\xFF\x10", 3) + "|100000"}));
  EXPECT_EQ(Render(conn_->Query("SELECT TEXTO FROM SYNC_TESTE_TIPOS").rows.at(0).at(0)), long_text);
  // The session speaks the Brazilian conventions when a statement gives no mask.
  EXPECT_EQ(Lines(conn_->Query("SELECT TO_CHAR(1234.5) N, TO_CHAR(DATE '2026-12-13') D "
                               "FROM DUAL")),
            std::vector<std::string>{"1234,5|13/12/26"});
}

TEST_F(OracleLiveTest, ProceduresTakeAndReturnValuesByPosition) {
  conn_->Execute(
      "CREATE OR REPLACE PROCEDURE SYNC_TESTE_P(V_A IN NUMBER, V_TEXTO OUT VARCHAR2, "
      "V_DATA IN OUT DATE) AS BEGIN V_TEXTO := 'recebi ' || V_A; V_DATA := V_DATA + 1; END;");
  auto p = conn_->PrepareProcedure("SYNC_TESTE_P");
  ASSERT_EQ(p->ParamCount(), 3u);
  p->Set(0, std::string("2,5"));
  p->Set(2, Date{2026, 12, 31});
  p->Execute();
  EXPECT_EQ(Render(p->Get(1)), "recebi 2,5");
  EXPECT_EQ(p->Get(2), Value(Date{2027, 1, 1}));
}

TEST_F(OracleLiveTest, ErrorsTransactionsAndReadOnlyStatements) {
  try {
    conn_->Query("SELECT * FROM SYNC_TESTE_NAO_EXISTE");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), StartsWith("ORA-00942"));
    EXPECT_EQ(e.category(), ErrorCategory::kInvalidStatement);
  }
  conn_->Execute("CREATE TABLE SYNC_TESTE_TIPOS (ID NUMBER(10))");
  conn_->Begin();
  conn_->Execute("INSERT INTO SYNC_TESTE_TIPOS VALUES (1)");
  conn_->Rollback();
  EXPECT_EQ(Lines(conn_->QueryReadOnly("SELECT COUNT(*) N FROM SYNC_TESTE_TIPOS")),
            std::vector<std::string>{"0"});
  EXPECT_THROW(conn_->QueryReadOnly("DELETE FROM SYNC_TESTE_TIPOS"), Error);
}

// ORACLE_TEST_GRACE_DSN: an account whose password has expired into its grace period
// (a profile with PASSWORD_LIFE_TIME passed and PASSWORD_GRACE_TIME left).
TEST_F(OracleLiveTest, ALogOnInThePasswordsGracePeriodWorksAndIsLogged) {
  if (!OracleTestAccount("ORACLE_TEST_GRACE_DSN")) {
    GTEST_SKIP() << "ORACLE_TEST_GRACE_DSN is not set (an account in its password grace period)";
  }
  OpenLive("ORACLE_TEST_GRACE_DSN", LoggedOptions());
  EXPECT_EQ(Lines(conn_->Query("SELECT 1 X FROM DUAL")), std::vector<std::string>{"1"});
  ASSERT_FALSE(log_.empty());
  EXPECT_THAT(log_[0], StartsWith("Aviso do Oracle ao conectar: ORA-28002"));
}

// Needs ALTER SYSTEM and SELECT on V$SESSION; skipped without them.
TEST_F(OracleLiveTest, AKilledIdleSessionIsReplacedBeforeTheNextCall) {
  DriverOptions options = LoggedOptions();
  options.idle_check = std::chrono::milliseconds(0);
  OpenLive("ORACLE_TEST_DSN", options);
  ResultSet me;
  try {
    me = conn_->Query(
        "SELECT SID, SERIAL# S FROM V$SESSION WHERE SID = SYS_CONTEXT('USERENV', 'SID')");
  } catch (const Error& e) {
    GTEST_SKIP() << "the account cannot read V$SESSION: " << e.what();
  }
  conn_->Close();
  // The killer keeps its session lent, so the killed one is the only session idle.
  auto killer = OpenConnection(account_);
  try {
    killer->Execute("ALTER SYSTEM KILL SESSION '" + Render(me.rows.at(0).at(0)) + "," +
                    Render(me.rows.at(0).at(1)) + "' IMMEDIATE");
  } catch (const Error& e) {
    GTEST_SKIP() << "the account cannot kill sessions: " << e.what();
  }
  conn_->Open(account_);
  EXPECT_EQ(Lines(conn_->Query("SELECT 1 X FROM DUAL")), std::vector<std::string>{"1"});
  ASSERT_FALSE(log_.empty());
  EXPECT_THAT(log_.back(), StartsWith("Sessão Oracle ociosa perdida, descartada: ORA-"));
}

TEST_F(OracleLiveTest, AStatementWaitingOnARowLockEndsAtTheCallTimeLimit) {
  DriverOptions options = OracleTestDriverOptions();
  options.call_timeout = std::chrono::milliseconds(2000);
  OpenLive("ORACLE_TEST_DSN", options);
  conn_->Execute("CREATE TABLE SYNC_TESTE_TIPOS (ID NUMBER(10))");
  conn_->Execute("INSERT INTO SYNC_TESTE_TIPOS VALUES (1)");
  auto holder = OpenConnection(account_);
  holder->Begin();
  holder->Execute("UPDATE SYNC_TESTE_TIPOS SET ID = 2");
  auto started = std::chrono::steady_clock::now();
  try {
    conn_->Execute("UPDATE SYNC_TESTE_TIPOS SET ID = 3");
    ADD_FAILURE() << "no time-out";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), StartsWith("ORA-03156"));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  holder->Rollback();
  if (!conn_->IsConnected()) conn_->Open(account_);  // for the table's drop
}

TEST_F(OracleLiveTest, AThousandLineUploadGoesInOneRoundTrip) {
  conn_->Execute(
      "CREATE TABLE SYNC_TESTE_TIPOS (ID NUMBER(10), VALOR NUMBER, NOME VARCHAR2(40), DT DATE)");
  std::vector<Binds> rows;
  for (int64_t id = 1; id <= 1000; ++id) {
    rows.push_back({{"ID", id},
                    {"VALOR", id % 4 ? Value(id * 0.25) : Value()},
                    {"NOME", "linha " + std::to_string(id)},
                    {"DT", Date{2026, 12, 13, 10, 0, 0}}});
  }
  std::optional<int64_t> before = RoundTrips();
  conn_->Begin();
  EXPECT_EQ(
      conn_->ExecuteMany("INSERT INTO SYNC_TESTE_TIPOS VALUES (:ID, :VALOR, :NOME, :DT)", rows),
      1000);
  conn_->Commit();
  std::optional<int64_t> after = RoundTrips();
  if (before && after) {
    EXPECT_LE(*after - *before, 10);  // the insert, the commit, the query
  }
  EXPECT_EQ(Lines(conn_->Query("SELECT COUNT(*) N, COUNT(VALOR) V, MAX(NOME) M "
                               "FROM SYNC_TESTE_TIPOS")),
            std::vector<std::string>{"1000|750|linha 999"});
}

// Every statement shape of the server, on the real ERP schema, each in a rolled-back
// transaction with its binds set to "1".
TEST_F(OracleLiveTest, EveryCorpusStatementRunsOnTheErp) {
  const std::string dir = std::string(SYNC_TEST_DATA) + "/sql/corpus";
  size_t run = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".sql") continue;
    for (const auto& [name, statement] : Blocks(ReadFile(entry.path().string()))) {
      SCOPED_TRACE(entry.path().filename().string() + " " + name);
      conn_->Begin();
      try {
        conn_->Query(statement, BindsOf(statement));
        ++run;
      } catch (const Error& e) {
        ADD_FAILURE() << e.what() << "\n  " << statement;
      }
      conn_->Rollback();
    }
  }
  EXPECT_GT(run, 50u);
}

// The conformance corpus on Oracle: the rows the embedded engine is held to are Oracle's own.
// Each file creates its tables; they are dropped afterwards, and a file whose tables the schema
// already has is skipped rather than run over (or dropping) someone's data.
class OracleConformanceTest : public OracleLiveTest,
                              public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override { OpenLive("ORACLE_TEST_CORPUS_DSN"); }
  void TearDown() override {
    for (auto it = created_.rbegin(); conn_ && it != created_.rend(); ++it) {
      try {
        conn_->Execute("DROP TABLE " + *it);
      } catch (const Error&) {
      }
    }
    OracleLiveTest::TearDown();
  }

  std::vector<std::string> created_;
};

TEST_P(OracleConformanceTest, AnswersAsTheCorpusSays) {
  const std::string path = std::string(SYNC_TEST_DATA) + "/conformance/" + GetParam() + ".test";
  std::vector<std::string> tables;
  for (const db::testing::ConformanceCase& c : db::testing::ReadConformanceFile(path)) {
    std::istringstream words(c.statement);
    std::string create, table, name;
    if (words >> create >> table >> name && create == "CREATE" && table == "TABLE") {
      tables.push_back(name.substr(0, name.find('(')));
    }
  }
  for (const std::string& table : tables) {
    if (!conn_->Query("SELECT 1 FROM USER_TABLES WHERE TABLE_NAME = :T", {{"T", table}}).Empty()) {
      GTEST_SKIP() << "the schema already has a table " << table
                   << ": set ORACLE_TEST_CORPUS_DSN to an empty schema";
    }
  }
  created_ = tables;
  db::testing::RunConformanceFile(*conn_, path);
}

INSTANTIATE_TEST_SUITE_P(Files, OracleConformanceTest,
                         ::testing::ValuesIn(db::testing::ConformanceFiles()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace db::oracle
