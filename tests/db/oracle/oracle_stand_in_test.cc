// The Oracle driver against the stand-in client library (tests/db/oracle/stand_in), which
// implements the OCI calls over SQLite: connect, binds, defines, NUMBER/DATE/LOB conversion,
// procedures with outputs, errors, transactions, read-only limits, pool limits, lost sessions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <thread>

#include "db/connection.h"
#include "db/db_test_support.h"
#include "db/oracle/driver_options.h"
#include "db/oracle/session_pool.h"
#include "db/sql_command.h"
#include "stand_in_control.h"

namespace db::oracle {
namespace {

using db::testing::Lines;
using db::testing::TempErp;
using ::testing::HasSubstr;
using testing::LoseStandInSessions;
using testing::SetStandInLogonWarning;
using testing::StandInCounter;
using ::testing::StartsWith;
using namespace std::chrono_literals;

// The fixture file: tables as an Oracle ERP would declare them, the accounts, a procedure and
// its dictionary rows.
constexpr const char* kFixture = R"sql(
CREATE TABLE STANDIN_USERS (USERNAME TEXT, PASSWORD TEXT);
INSERT INTO STANDIN_USERS VALUES ('ERP', 'segredo');
CREATE TABLE ITEM (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(40) NOT NULL, VALOR NUMBER(12,2),
                   DT DATE, TEXTO CLOB, FOTO BLOB);
INSERT INTO ITEM VALUES (1, 'ação', 12.5, '2026-12-13 10:20:30', 'longo', X'00FF10');
INSERT INTO ITEM VALUES (2, 'b', 1234567.89, '2026-01-02 00:00:00', NULL, NULL);
CREATE TABLE ALL_ARGUMENTS (OWNER TEXT, PACKAGE_NAME TEXT, OBJECT_NAME TEXT, OVERLOAD TEXT,
                            ARGUMENT_NAME TEXT, POSITION INTEGER, DATA_LEVEL INTEGER,
                            IN_OUT TEXT, DATA_TYPE TEXT);
INSERT INTO ALL_ARGUMENTS VALUES
  ('ERP', 'PCK_TESTE', 'P_SOMA', NULL, 'V_A', 1, 0, 'IN', 'NUMBER'),
  ('ERP', 'PCK_TESTE', 'P_SOMA', NULL, 'V_B', 2, 0, 'IN', 'NUMBER'),
  ('ERP', 'PCK_TESTE', 'P_SOMA', NULL, 'V_TOTAL', 3, 0, 'OUT', 'NUMBER'),
  ('ERP', 'PCK_TESTE', 'P_SOMA', NULL, 'V_ERRO', 4, 0, 'OUT', 'VARCHAR2'),
  ('ERP', 'PCK_TESTE', 'P_SOMA', NULL, 'V_DATA', 5, 0, 'IN/OUT', 'DATE'),
  ('OUTRO', 'PCK_TESTE', 'P_SOMA', NULL, 'V_X', 1, 0, 'IN', 'NUMBER'),
  ('ERP', 'PCK_TESTE', 'P_SOMA', '2', 'V_Y', 1, 0, 'IN', 'NUMBER'),
  ('ERP', NULL, 'P_FALHA', NULL, 'V_ID', 1, 0, 'IN', 'NUMBER');
CREATE TABLE STANDIN_PROCEDURES (NAME TEXT, BODY TEXT);
INSERT INTO STANDIN_PROCEDURES VALUES
  ('PCK_TESTE.P_SOMA', 'SELECT ?1, ?2, ?1 + ?2, CASE WHEN ?2 IS NULL THEN ''B obrigatório'' END,
                        date(?5, ''+1 day'') || '' 08:00:00'''),
  ('P_FALHA', 'SELECT standin_raise(''ORA-20001: Pedido '' || ?1 || '' não encontrado'')');
)sql";

// Each test gets a fresh ERP file loaded with kFixture and a connection through the client library
// SYNC_OCI_STAND_IN names. TearDown closes every pooled session and resets the options, so later
// tests and suites start from defaults.
class OracleStandInTest : public ::testing::Test {
 protected:
  // Small limits make pool, time and size errors quick to reach: at most two sessions, 200 ms of
  // waiting for one, and 300 ms and 4096 bytes per read-only statement.
  static DriverOptions BaseOptions() {
    DriverOptions options;
    options.client_library = SYNC_OCI_STAND_IN;
    options.pool_max = 2;
    options.pool_wait = 200ms;
    options.read_only_timeout = 300ms;
    options.read_only_max_bytes = 4096;
    return options;
  }
  // Starts over with a new pool under `options`.
  void Reopen(const DriverOptions& options) {
    // The old connection is released before the pool closes. Configure runs before Open, so the
    // new connection is built under the new options.
    conn_.reset();
    SessionPool::CloseAll();
    Configure(options);
    conn_ = Open();
  }
  void SetUp() override {
    // Options are set before the first Open, which takes them from Configure.
    Configure(BaseOptions());
    path_ = (erp_.dir() / "erp.db").string();
    sqlite3* db = nullptr;
    // The fixture goes into the very file the account's address points at, through sqlite3
    // directly, so the client library reads it as the database.
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    // sqlite3_exec runs the whole multi-statement fixture. message carries SQLite's error text on
    // failure and is freed in every case; sqlite3_free accepts null.
    EXPECT_EQ(sqlite3_exec(db, kFixture, nullptr, nullptr, &message), SQLITE_OK) << message;
    sqlite3_free(message);
    sqlite3_close(db);
    conn_ = Open();
  }
  void TearDown() override {
    conn_.reset();
    SessionPool::CloseAll();
    Configure(DriverOptions{});
  }
  Account MakeAccount(std::string password = "segredo") const {
    // The address is "oracle:" followed by the file path. Tests vary only the password, to reach
    // the logon failure.
    return Account{"erp", std::move(password), "oracle:" + path_};
  }
  std::unique_ptr<Connection> Open() {
    auto c = NewConnection();
    c->Open(MakeAccount());
    return c;
  }
  TempErp erp_;
  std::string path_;
  std::unique_ptr<Connection> conn_;
};

TEST_F(OracleStandInTest, ColumnsArriveTypedAndRenderedAsTheServerExpects) {
  ResultSet rs = conn_->Query("SELECT ID, NOME, VALOR, DT, TEXTO, FOTO FROM ITEM ORDER BY ID");
  ASSERT_EQ(rs.columns.size(), 6u);
  EXPECT_EQ(rs.columns[0].name, "ID");
  EXPECT_EQ(rs.columns[0].type, ColumnType::kNumber);
  EXPECT_EQ(rs.columns[1].type, ColumnType::kText);
  // A VARCHAR2(40) column reports its declared size of 40.
  EXPECT_EQ(rs.columns[1].size, 40);
  EXPECT_EQ(rs.columns[3].type, ColumnType::kDate);
  // Numbers render with a decimal comma and dates as dd/mm/yyyy. The time is shown only when it
  // isn't midnight, and NULLs become empty cells. For example, 1234567.89 shows as 1234567,89 and
  // 2026-01-02 00:00:00 shows as 02/01/2026.
  EXPECT_EQ(Lines(rs), (std::vector<std::string>{
                           "1|ação|12,5|13/12/2026 10:20:30|longo|" + std::string("\0\xFF\x10", 3),
                           "2|b|1234567,89|02/01/2026||"}));
  // Besides their rendering, cells keep typed values: an integer for ID and a Date for DT.
  EXPECT_EQ(rs.rows[0][0], Value(int64_t{1}));
  EXPECT_EQ(rs.rows[0][3], Value(Date{2026, 12, 13, 10, 20, 30}));
}

TEST_F(OracleStandInTest, BindsOfEveryKindGoInByNameOrPosition) {
  const std::string long_text(10000, 'x');  // beyond a VARCHAR2: bound as LONG into the CLOB
  // Bind names match the statement without regard to case and with or without a leading colon, so
  // ":NOME" meets ":nome".
  conn_->Execute("INSERT INTO ITEM (ID, NOME, VALOR, DT, TEXTO) VALUES (:ID, :nome, :V, :DT, :T)",
                 {{"ID", int64_t{3}},
                  {":NOME", std::string("c'd")},
                  {"V", 1234.56},
                  {"DT", Date{2026, 2, 28, 23, 59, 59}},
                  {"T", long_text}});
  // Binds with empty names go in by position. The empty text bound to :C arrives as NULL, which
  // shows as the empty cells of the "e|||" row below.
  conn_->Execute("INSERT INTO ITEM (ID, NOME, VALOR) VALUES (:A, :B, :C)",
                 {{"", int64_t{4}}, {"", std::string("e")}, {"", std::string()}});
  // A bind the statement never names, such as UNUSED, is accepted and ignored.
  ResultSet rs = conn_->Query(
      "SELECT NOME, VALOR, DT, LENGTH(TEXTO) N FROM ITEM WHERE ID >= :X "
      "ORDER BY ID",
      {{"X", int64_t{3}}, {"UNUSED", int64_t{0}}});
  EXPECT_EQ(Lines(rs), (std::vector<std::string>{"c'd|1234,56|28/02/2026 23:59:59|10000", "e|||"}));
  EXPECT_EQ(Render(conn_->Query("SELECT TEXTO FROM ITEM WHERE ID = 3").rows.at(0).at(0)),
            long_text);
}

TEST_F(OracleStandInTest, ProceduresRunAsAnonymousBlocksWithModesFromTheDictionary) {
  // The lower-case name still finds the dictionary rows, so the lookup ignores case. Rows of the
  // other owner and of overload 2 are left out.
  auto p = conn_->PrepareProcedure("pck_teste.p_soma");
  ASSERT_EQ(p->ParamCount(), 5u);  // the caller's own schema, first overload
  p->Set(0, int64_t{2});
  // The text "3,5" is read with a decimal comma as 3.5 for the NUMBER input, so V_TOTAL is 2 + 3.5
  // = 5,5.
  p->Set(1, std::string("3,5"));
  p->Set(4, Date{2026, 12, 31});
  p->Execute();
  EXPECT_EQ(Render(p->Get(2)), "5,5");
  // V_ERRO stays NULL because the body fills it only when B is NULL.
  EXPECT_EQ(p->Get(3), Value());
  // V_DATA is IN/OUT: the body adds one day and sets 08:00, so 2026-12-31 comes back as 2027-01-01
  // 08:00:00.
  EXPECT_EQ(p->Get(4), Value(Date{2027, 1, 1, 8, 0, 0}));
  // Position 5 is past the five parameters (0 to 4), so Set throws.
  EXPECT_THROW(p->Set(5, int64_t{1}), Error);

  // The dictionary is read once per procedure: later prepares do not need it.
  conn_->Execute("DELETE FROM ALL_ARGUMENTS");
  auto again = conn_->PrepareProcedure("PCK_TESTE.P_SOMA");
  again->Set(0, int64_t{1});
  // Only A is set, so B reaches the body as NULL and V_ERRO carries its message.
  again->Execute();
  EXPECT_EQ(Render(again->Get(3)), "B obrigatório");

  // A name that is not a plain procedure name is refused with an error, and ITEM stays in place.
  EXPECT_THROW(conn_->PrepareProcedure("P_X; DROP TABLE ITEM"), Error);
}

TEST_F(OracleStandInTest, ErrorsKeepOraclesTextAndCategory) {
  struct Case {
    std::string sql;
    std::string message;
    ErrorCategory category;
  };
  // Each case gives the ORA code the message must start with and the category the driver must
  // assign. The cases are an unknown table, the duplicate ID 1, the NOT NULL NOME left out, and
  // :FALTA with no bind.
  const Case cases[] = {
      {"SELECT * FROM NAO_EXISTE", "ORA-00942", ErrorCategory::kInvalidStatement},
      {"INSERT INTO ITEM (ID, NOME) VALUES (1, 'x')", "ORA-00001", ErrorCategory::kConstraint},
      {"INSERT INTO ITEM (ID) VALUES (9)", "ORA-01400", ErrorCategory::kConstraint},
      {"SELECT :FALTA FROM DUAL", "ORA-01008", ErrorCategory::kInvalidStatement},
      // A value longer than its column's buffer is an error, never silently cut.
      {"SELECT hex(zeroblob(10000)) X FROM DUAL", "ORA-01406", ErrorCategory::kOther},
  };
  // hex of 10000 zero bytes is 20000 characters, more than the column's buffer.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    try {
      conn_->Query(c.sql);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_THAT(e.what(), StartsWith(c.message));
      EXPECT_EQ(e.category(), c.category);
    }
  }
  // A procedure's error keeps the exact text its body raised, with the bound value 7 inside it.
  auto p = conn_->PrepareProcedure("P_FALHA");
  p->Set(0, int64_t{7});
  try {
    p->Execute();
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "ORA-20001: Pedido 7 não encontrado");
  }
  // Statement and procedure errors leave the session connected, unlike the connection-category
  // errors below.
  EXPECT_TRUE(conn_->IsConnected());
}

TEST_F(OracleStandInTest, LoginAndAddressFailuresAreConnectionErrorsWithOraclesText) {
  auto c = NewConnection();
  try {
    c->Open(MakeAccount("errada"));
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), StartsWith("ORA-01017"));
    EXPECT_EQ(e.category(), ErrorCategory::kConnection);
  }
  // A failed logon leaves the connection closed, ready for another Open.
  EXPECT_FALSE(c->IsConnected());
  try {
    // An address the client library cannot resolve fails with ORA-12154.
    c->Open(Account{"erp", "segredo", (erp_.dir() / "nao_existe.db").string()});
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), StartsWith("ORA-12154"));
  }
}

TEST_F(OracleStandInTest, TransactionsCommitAndRollBackAndAutocommitOutside) {
  // other is a second session, so it sees only what conn_ has committed.
  auto other = Open();
  conn_->Begin();
  conn_->Execute("UPDATE ITEM SET NOME = 'z' WHERE ID = 2");
  EXPECT_TRUE(conn_->InTransaction());
  conn_->Rollback();
  EXPECT_EQ(Lines(other->Query("SELECT NOME FROM ITEM WHERE ID = 2")),
            std::vector<std::string>{"b"});

  {
    // The updates become visible to other once the scoped Transaction commits. ID >= 1 matches
    // both fixture rows, hence 2.
    Transaction t(*conn_);
    EXPECT_EQ(conn_->Execute("UPDATE ITEM SET NOME = 'y' WHERE ID >= 1"), 2);
    t.Commit();
  }
  EXPECT_EQ(Lines(other->Query("SELECT COUNT(*) N FROM ITEM WHERE NOME = 'y'")),
            std::vector<std::string>{"2"});
  // Outside Begin, each statement commits on its own.
  conn_->Execute("DELETE FROM ITEM WHERE ID = 2");  // autocommit
  // other is released before third opens because the pool lends at most two sessions. third then
  // sees one row left.
  other.reset();
  auto third = Open();
  EXPECT_EQ(Lines(third->Query("SELECT COUNT(*) N FROM ITEM")), std::vector<std::string>{"1"});
}

TEST_F(OracleStandInTest, DeviceStatementsRunReadOnlyWithinTimeAndSizeLimits) {
  EXPECT_EQ(Lines(conn_->QueryReadOnly("SELECT NOME FROM ITEM WHERE ID = 2")),
            std::vector<std::string>{"b"});
  // A write is refused on the read-only path.
  EXPECT_THROW(conn_->QueryReadOnly("DELETE FROM ITEM"), Error);
  // Inside a transaction: the read sees its writes, binds apply, and the transaction goes on.
  conn_->Begin();
  conn_->Execute("UPDATE ITEM SET NOME = 'v' WHERE ID = 2");
  // A bind with an empty name fills :1 by position. The read sees the update the open transaction
  // made.
  EXPECT_EQ(
      Lines(conn_->QueryReadOnly("SELECT NOME FROM ITEM WHERE ID = :1", {{"", Value(int64_t{2})}})),
      std::vector<std::string>{"v"});
  // The read-only query leaves the transaction open, so the next write and the rollback still
  // belong to it.
  EXPECT_TRUE(conn_->InTransaction());
  EXPECT_EQ(conn_->Execute("UPDATE ITEM SET NOME = 'u' WHERE ID = 2"), 1);
  conn_->Rollback();
  EXPECT_EQ(Lines(conn_->QueryReadOnly("SELECT NOME FROM ITEM WHERE ID = 2")),
            std::vector<std::string>{"b"});
  // Two statements in one text are refused, so the DELETE never runs.
  EXPECT_THROW(conn_->QueryReadOnly("SELECT NOME FROM ITEM; DELETE FROM ITEM"), Error);
  try {
    // 1000 rows of roughly 30 bytes each go well past the 4096-byte cap from BaseOptions, and the
    // error names that cap.
    conn_->QueryReadOnly(
        "WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM C WHERE X < 1000) "
        "SELECT 'linha ' || X || ' de uma resposta grande' L FROM C");
    ADD_FAILURE() << "no size error";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), HasSubstr("4096 bytes"));
  }
  auto started = std::chrono::steady_clock::now();
  try {
    // The recursion has no end, so only the 300 ms read-only limit stops it, with ORA-03156. The 5
    // s bound shows it was cut off.
    conn_->QueryReadOnly(
        "WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM C) SELECT COUNT(*) FROM C");
    ADD_FAILURE() << "no time-out";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), StartsWith("ORA-03156"));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  // The session stays usable and writable afterwards.
  EXPECT_TRUE(conn_->IsConnected());
  // After the size and time errors the session still accepts a write.
  EXPECT_EQ(conn_->Execute("UPDATE ITEM SET NOME = 'w' WHERE ID = 2"), 1);
}

TEST_F(OracleStandInTest, ThePoolBoundsSessionsAndSetsEachUpOnce) {
  // conn_ and second now hold both sessions the pool may lend.
  auto second = Open();  // pool_max is 2
  // The setup count is taken once both sessions exist, so any session set up from here on would
  // raise it.
  int setups = StandInCounter("oci_stand_in_session_setups");
  auto started = std::chrono::steady_clock::now();
  try {
    // A third Open waits pool_wait (200 ms) and then fails with ORA-24457. The 150 ms floor below
    // shows that it waited.
    Open();
    ADD_FAILURE() << "a third session was lent";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), StartsWith("ORA-24457"));
    EXPECT_EQ(e.category(), ErrorCategory::kConnection);
  }
  EXPECT_GE(std::chrono::steady_clock::now() - started, 150ms);
  second->Close();
  // Each temporary connection gives its session back when it is destroyed. The three opens reuse
  // the two existing sessions, so neither the open count nor the setup count grows.
  for (int i = 0; i < 3; ++i) Open()->Query("SELECT 1 X FROM DUAL");
  EXPECT_EQ(StandInCounter("oci_stand_in_open_sessions"), 2);
  EXPECT_EQ(StandInCounter("oci_stand_in_session_setups"),
            setups);  // both were set up when first lent

  // A waiting connection gets the session a closing one gives back.
  auto holder = Open();
  // holder is released after 50 ms, inside the 200 ms pool wait, so the Open on this thread
  // receives that session instead of failing.
  std::thread closer([&] {
    std::this_thread::sleep_for(50ms);
    holder.reset();
  });
  auto waited = Open();
  // Joining before the check ensures holder's release has happened.
  closer.join();
  EXPECT_TRUE(waited->IsConnected());
}

TEST_F(OracleStandInTest, ALostSessionClosesTheConnectionAndIsNeverLentAgain) {
  conn_->Begin();
  conn_->Execute("UPDATE ITEM SET NOME = 'perdido' WHERE ID = 1");
  // Every session of the client library is made lost, as a server gone mid-transaction would leave
  // it.
  LoseStandInSessions();
  try {
    conn_->Query("SELECT 1 X FROM DUAL");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), StartsWith("ORA-03113"));
    EXPECT_EQ(e.category(), ErrorCategory::kConnection);
  }
  // A connection-category error closes the connection by itself.
  EXPECT_FALSE(conn_->IsConnected());
  // Rollback and Close still work on the closed connection. The lost session is not put back in
  // the pool, so none stays open.
  conn_->Rollback();
  conn_->Close();
  EXPECT_EQ(StandInCounter("oci_stand_in_open_sessions"), 0);
  // A new Open gets a fresh session, and the uncommitted update was not kept.
  conn_->Open(MakeAccount());
  EXPECT_EQ(Lines(conn_->Query("SELECT NOME FROM ITEM WHERE ID = 1")),
            std::vector<std::string>{"ação"});
}

TEST_F(OracleStandInTest, TheClientIsPreparedForUtf8AndTheBrazilianSession) {
  EXPECT_EQ(StandInCounter("oci_stand_in_env_charset"), 873);  // AL32UTF8
  // These are checked after SetUp's Open, so the driver has set them in the process environment by
  // then.
  EXPECT_STREQ(std::getenv("NLS_LANG"), "BRAZILIAN PORTUGUESE_BRAZIL.WE8MSWIN1252");
  ASSERT_NE(std::getenv("TNS_ADMIN"), nullptr);
}

TEST_F(OracleStandInTest, TheSqlCommandRunsScriptsOnOracle) {
  // The command takes the password from SYNC_DB_PASSWORD. It is unset afterwards so that later
  // tests don't see it.
  setenv("SYNC_DB_PASSWORD", "segredo", 1);
  std::istringstream script(
      "CREATE TABLE T2 (ID NUMBER(5), NOME VARCHAR2(10))\n/\n"
      "INSERT INTO T2 VALUES (1, 'um')\n/\n"
      "select id, nome from t2\n/\n");
  // stdin is replaced by the script, whose statements are separated by lines holding only "/", and
  // restored once the command returns.
  std::streambuf* stdin_buffer = std::cin.rdbuf(script.rdbuf());
  // The account is written as oracle:USER@PATH, without a password.
  std::string database = "oracle:erp@" + path_;
  std::string library = SYNC_OCI_STAND_IN;
  char* argv[] = {const_cast<char*>("--db"), database.data(), const_cast<char*>("--oracle-client"),
                  library.data()};
  ::testing::internal::CaptureStdout();
  int status = SqlCommand(4, argv);
  std::string output = ::testing::internal::GetCapturedStdout();
  std::cin.rdbuf(stdin_buffer);
  unsetenv("SYNC_DB_PASSWORD");
  EXPECT_EQ(status, 0);
  // Each statement prints its outcome followed by a blank line. The query prints a tab-separated
  // header and its rows.
  EXPECT_EQ(output, "Table created\n\n1 row\n\nID\tNOME\n1\tum\n");

  char* with_password[] = {const_cast<char*>("--db"), const_cast<char*>("oracle:erp/segredo@x")};
  EXPECT_EQ(SqlCommand(2, with_password), 2);  // a password never goes on the command line
}

TEST_F(OracleStandInTest, ALogOnInThePasswordsGracePeriodWorksAndIsLogged) {
  std::vector<std::string> log;
  DriverOptions options = BaseOptions();
  options.log = [&log](const std::string& line) { log.push_back(line); };
  // The logon warning is cleared on both paths, so a failing Reopen can't leave it set for later
  // tests.
  SetStandInLogonWarning(28002, "ORA-28002: the password will expire within 7 days");
  try {
    Reopen(options);
  } catch (...) {
    SetStandInLogonWarning(0, "");
    throw;
  }
  SetStandInLogonWarning(0, "");
  EXPECT_EQ(Lines(conn_->Query("SELECT 1 X FROM DUAL")), std::vector<std::string>{"1"});
  // The logon succeeds, and the warning reaches the log once under the driver's own prefix.
  EXPECT_EQ(log, std::vector<std::string>{
                     "Aviso do Oracle ao conectar: ORA-28002: the password will expire within 7 "
                     "days"});
}

TEST_F(OracleStandInTest, IdleSessionsAreCheckedBeforeTheyAreLent) {
  struct Case {
    std::chrono::milliseconds idle_check;
    bool pinged;
  };
  // An idle_check of 0 ms pings every idle session before lending it. One hour is longer than the
  // test, so the session is lent without a ping.
  for (const Case& c : {Case{0ms, true}, Case{1h, false}}) {
    SCOPED_TRACE(c.idle_check.count());
    std::vector<std::string> log;
    DriverOptions options = BaseOptions();
    options.idle_check = c.idle_check;
    options.log = [&log](const std::string& line) { log.push_back(line); };
    Reopen(options);
    // Close returns the session to the pool, and the next Open takes it from there.
    conn_->Close();  // the session waits in the pool
    int pings = StandInCounter("oci_stand_in_pings");
    conn_->Open(MakeAccount());
    EXPECT_EQ(StandInCounter("oci_stand_in_pings") - pings, c.pinged ? 1 : 0);
    if (!c.pinged) continue;
    // A database restart: the idle session is dead; the device call gets a live one.
    conn_->Close();
    // With the idle session lost, the ping on the next Open fails. That session is discarded and
    // logged, and a new one is opened, so exactly one is open and the log holds one line.
    LoseStandInSessions();
    conn_->Open(MakeAccount());
    EXPECT_EQ(Lines(conn_->Query("SELECT NOME FROM ITEM WHERE ID = 2")),
              std::vector<std::string>{"b"});
    EXPECT_EQ(StandInCounter("oci_stand_in_open_sessions"), 1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_THAT(log[0], StartsWith("Sessão Oracle ociosa perdida, descartada: ORA-03113"));
  }
}

TEST_F(OracleStandInTest, AStatementWaitingOnARowLockEndsAtTheCallTimeLimit) {
  DriverOptions options = BaseOptions();
  // Each call is limited to 300 ms. holder keeps the row lock, so conn_'s update waits until that
  // limit ends it with ORA-03156.
  options.call_timeout = 300ms;
  Reopen(options);
  auto holder = Open();
  holder->Begin();
  holder->Execute("UPDATE ITEM SET NOME = 'preso' WHERE ID = 1");
  auto started = std::chrono::steady_clock::now();
  try {
    conn_->Execute("UPDATE ITEM SET NOME = 'outro' WHERE ID = 1");
    ADD_FAILURE() << "no time-out";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), StartsWith("ORA-03156"));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
  // The rollback releases the lock before TearDown closes the pool.
  holder->Rollback();
}

TEST_F(OracleStandInTest, ADeviceStatementIsBoundedAsAWholeNotPerRoundTrip) {
  // Ten rows of 100 ms each: every round trip is within the 300 ms, the statement is not.
  auto started = std::chrono::steady_clock::now();
  try {
    conn_->QueryReadOnly(
        "WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM C WHERE X < 10) "
        "SELECT X, standin_sleep(100) S FROM C");
    ADD_FAILURE() << "no time-out";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), StartsWith("ORA-03156"));
  }
  // 800 ms is below the 1000 ms the ten sleeps would take, so the limit cut in before every row
  // was read. The session still stays connected.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 800ms);
  EXPECT_TRUE(conn_->IsConnected());
}

TEST_F(OracleStandInTest, StoppingTheServerBreaksCallsInProgress) {
  int resets = StandInCounter("oci_stand_in_resets");
  std::thread stopper([] {
    std::this_thread::sleep_for(100ms);
    // BreakAll runs on another thread while the 5 s call is in progress. A return under 3 s shows
    // that the call was broken, not completed.
    SessionPool::BreakAll();
  });
  auto started = std::chrono::steady_clock::now();
  try {
    conn_->Query("SELECT standin_sleep(5000) X FROM DUAL");
    ADD_FAILURE() << "not broken";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), StartsWith("ORA-01013"));
  }
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
  // Each break resets the session once. The session is then dropped, so the connection is closed.
  EXPECT_EQ(StandInCounter("oci_stand_in_resets") - resets, 1);
  EXPECT_FALSE(conn_->IsConnected());  // its session is dropped, not lent again
}

TEST_F(OracleStandInTest, ManyRowsGoInArraysOfOneRoundTrip) {
  std::vector<Binds> rows;
  for (int64_t id = 10; id < 1010; ++id) {
    // Odd IDs get a name. Even IDs get an empty text, which arrives as NULL and becomes 'par'
    // through COALESCE. Multiples of 3 get a NULL VALOR.
    rows.push_back({{"ID", id},
                    {"NOME", id % 2 ? std::string("ímpar ") + std::to_string(id) : std::string()},
                    {"V", id % 3 ? Value(id * 0.5) : Value()},
                    {"DT", Date{2026, 12, 13}}});
  }
  const std::string insert =
      "INSERT INTO ITEM (ID, NOME, VALOR, DT) VALUES (:ID, COALESCE(:NOME, 'par'), :V, :DT)";
  // The whole 1000-row array goes in with a single execute.
  int executes = StandInCounter("oci_stand_in_executes");
  conn_->Begin();
  EXPECT_EQ(conn_->ExecuteMany(insert, rows), 1000);
  conn_->Commit();
  EXPECT_EQ(StandInCounter("oci_stand_in_executes") - executes, 1);
  // Worked: IDs 10..1009 sum to 509500, and the multiples of 3 among them (12..1008) sum to
  // 169830. The remainder is 339670, and times 0.5 that gives 169835.
  EXPECT_EQ(Lines(conn_->Query("SELECT COUNT(*) N, SUM(VALOR) S FROM ITEM WHERE ID >= 10")),
            std::vector<std::string>{"1000|169835"});
  // ID 11 is odd and not a multiple of 3, so it gets a name and VALOR 5,5. ID 12 is even and a
  // multiple of 3, so it gets 'par' and a NULL VALOR.
  EXPECT_EQ(Lines(conn_->Query("SELECT ID, NOME, VALOR, DT FROM ITEM WHERE ID IN (11, 12) "
                               "ORDER BY ID")),
            (std::vector<std::string>{"11|ímpar 11|5,5|13/12/2026", "12|par||13/12/2026"}));

  // Values of one bind in different types go row by row, with the same result.
  executes = StandInCounter("oci_stand_in_executes");
  // N is a text in one row and a number in the next, and ID does the reverse. The driver therefore
  // runs one execute per row: two in all.
  EXPECT_EQ(conn_->ExecuteMany("UPDATE ITEM SET NOME = :N WHERE ID = :ID",
                               {{{"N", std::string("x")}, {"ID", int64_t{11}}},
                                {{"N", int64_t{7}}, {"ID", std::string("12")}}}),
            2);
  EXPECT_EQ(StandInCounter("oci_stand_in_executes") - executes, 2);

  // A failing row fails the call; in a transaction nothing of it stays.
  conn_->Begin();
  // The second row repeats ID 1, so the call fails. The rollback then removes row 2000, which the
  // first row had inserted.
  EXPECT_THROW(
      conn_->ExecuteMany(
          insert,
          {{{"ID", int64_t{2000}}, {"NOME", std::string("a")}, {"V", Value()}, {"DT", Value()}},
           {{"ID", int64_t{1}}, {"NOME", std::string("b")}, {"V", Value()}, {"DT", Value()}}}),
      Error);
  conn_->Rollback();
  EXPECT_EQ(Lines(conn_->Query("SELECT COUNT(*) N FROM ITEM WHERE ID = 2000")),
            std::vector<std::string>{"0"});
}

TEST_F(OracleStandInTest, TextsAreMeasuredInCharactersAndLongColumnsReadWhole) {
  std::string accented;
  for (int i = 0; i < 3500; ++i) accented += "ã";  // 7,000 bytes: still a VARCHAR2
  int long_binds = StandInCounter("oci_stand_in_long_binds");
  // 3500 characters stay under the limit even at 7000 bytes, because the limit counts characters,
  // so no LONG bind is counted.
  conn_->Execute("INSERT INTO ITEM (ID, NOME, TEXTO) VALUES (5, 'n', :T)", {{"T", accented}});
  EXPECT_EQ(StandInCounter("oci_stand_in_long_binds"), long_binds);
  // 4001 characters go over the limit, and exactly one LONG bind is counted.
  conn_->Execute("INSERT INTO ITEM (ID, NOME, TEXTO) VALUES (6, 'n', :T)",
                 {{"T", std::string(4001, 'a')}});
  EXPECT_EQ(StandInCounter("oci_stand_in_long_binds"), long_binds + 1);

  // A LONG column of 200,000 characters arrives whole, however the client pieces it.
  conn_->Execute("CREATE TABLE NOTA (ID NUMBER(5), TEXTO LONG)");
  const std::string long_text = accented + std::string(200000, 'z');
  conn_->Execute("INSERT INTO NOTA VALUES (1, :T)", {{"T", long_text}});
  conn_->Execute("INSERT INTO NOTA VALUES (2, NULL)");
  ResultSet rs = conn_->Query("SELECT TEXTO FROM NOTA ORDER BY ID");
  ASSERT_EQ(rs.RowCount(), 2u);
  EXPECT_EQ(Render(rs.rows[0][0]), long_text);
  // A NULL LONG comes back as an empty Value.
  EXPECT_EQ(rs.rows[1][0], Value());
}

TEST_F(OracleStandInTest, AProcedureOfAChangedPackageIsCalledAgainOnce) {
  conn_->Execute(
      "INSERT INTO ALL_ARGUMENTS VALUES ('ERP', NULL, 'P_ESTADO', NULL, 'V_ID', 1, 0, 'IN', "
      "'NUMBER'), ('ERP', NULL, 'P_MUDA', NULL, 'V_ID', 1, 0, 'IN', 'NUMBER')");
  conn_->Execute(
      "INSERT INTO STANDIN_PROCEDURES VALUES ('P_ESTADO', 'SELECT ?1, standin_raise_once(''e'', "
      "''ORA-04068: existing state of packages has been discarded'')'), "
      "('P_MUDA', 'SELECT ?1')");
  // ORA-04068: the package was recompiled; the second call works.
  auto estado = conn_->PrepareProcedure("P_ESTADO");
  estado->Set(0, int64_t{1});
  EXPECT_NO_THROW(estado->Execute());

  // PLS-00306: the signature kept since the first call no longer matches; it is read again.
  conn_->PrepareProcedure("P_MUDA")->Execute();
  // The dictionary and the body then gain an OUT parameter. The kept one-parameter call fails, so
  // the driver reads the dictionary again and calls once more with two parameters.
  conn_->Execute(
      "INSERT INTO ALL_ARGUMENTS VALUES ('ERP', NULL, 'P_MUDA', NULL, 'V_OK', 2, 0, 'OUT', "
      "'VARCHAR2')");
  conn_->Execute(
      "UPDATE STANDIN_PROCEDURES SET BODY = 'SELECT ?1, ''ok '' || ?1 || COALESCE(?2, '''')' "
      "WHERE NAME = 'P_MUDA'");
  auto muda = conn_->PrepareProcedure("P_MUDA");
  muda->Set(0, int64_t{3});
  muda->Execute();
  // ParamCount is checked after Execute because the signature is re-read during that call.
  ASSERT_EQ(muda->ParamCount(), 2u);
  EXPECT_EQ(Render(muda->Get(1)), "ok 3");
}

TEST(OracleDriverTest, AMissingClientLibraryNamesWhatWasTriedAndHowToInstallIt) {
  DriverOptions options;
  // The path doesn't exist, so loading the library fails at Open. The error names the path and how
  // to install the client.
  options.client_library = "/nonexistent/libclntsh.so";
  Configure(options);
  auto c = NewConnection();
  try {
    c->Open(Account{"u", "p", "ERP_PRODUCAO"});
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.category(), ErrorCategory::kConnection);
    EXPECT_THAT(e.what(), StartsWith("Oracle driver not available"));
    EXPECT_THAT(e.what(), HasSubstr("/nonexistent/libclntsh.so"));
    EXPECT_THAT(e.what(), HasSubstr("Instant Client"));
  }
  // With default options restored, the same connection object opens the embedded engine.
  Configure(DriverOptions{});
  // The embedded engine keeps working.
  TempErp erp;
  c->Open(erp.MakeAccount());
  EXPECT_EQ(Lines(c->Query("SELECT 1 X FROM DUAL")), std::vector<std::string>{"1"});
}

}  // namespace
}  // namespace db::oracle
