// The conformance suite of db::Connection, run on the embedded engine (the Oracle driver's own
// suites are in oracle/): binds, transactions, procedures, errors, read-only queries, sequences.
#include "db/connection.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "db/sqlite/routine_registry.h"
#include "db/sqlite/sqlite_connection.h"
#include "db_test_support.h"

namespace db {
namespace {

using testing::Lines;
using testing::TempErp;

// Every test gets a fresh temporary ERP holding an ITEM table, created through conn_.
class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    conn_ = NewConnection();
    conn_->Open(erp_.MakeAccount());
    conn_->Execute(
        "CREATE TABLE ITEM (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(40) NOT NULL, "
        "OBS VARCHAR2(40), VALOR NUMBER(12,2), DT DATE)");
  }
  // A separate session on the same ERP file, used to check what other sessions see and when they
  // must wait.
  std::unique_ptr<Connection> Second() {
    auto c = NewConnection();
    c->Open(erp_.MakeAccount());
    return c;
  }
  // `where` is pasted into the SQL as it stands. COUNT(*) comes back as an int64_t, which std::get
  // requires.
  int64_t Count(Connection& c, const std::string& where = "1 = 1") {
    return std::get<int64_t>(
        c.Query("SELECT COUNT(*) N FROM ITEM WHERE " + where).rows.at(0).at(0));
  }

  TempErp erp_;
  std::unique_ptr<Connection> conn_;
};

TEST_F(ConnectionTest, BindsOfEachTypeRoundTripWithTypedColumns) {
  // Bind names match with or without a leading colon (':DT' below) and regardless of case ('id' in
  // the query).
  int64_t n = conn_->Execute(
      "INSERT INTO ITEM (ID, NOME, OBS, VALOR, DT) VALUES (:ID, :NOME, :OBS, :VALOR, :DT)",
      {{"ID", int64_t{7}},
       {"NOME", std::string("Açúcar")},
       {"OBS", std::string("")},  // empty text is NULL
       {"VALOR", 12.5},
       {":DT", Date{2024, 5, 6, 7, 8, 9}}});
  // Execute returns the number of rows affected.
  EXPECT_EQ(n, 1);
  ResultSet rs =
      conn_->Query("select id, nome, obs, valor, dt, valor * 2 dobro from item where id = :id",
                   {{"id", int64_t{7}}});
  ASSERT_EQ(rs.RowCount(), 1u);
  ASSERT_EQ(rs.columns.size(), 6u);
  const char* names[] = {"ID", "NOME", "OBS", "VALOR", "DT", "DOBRO"};
  ColumnType types[] = {ColumnType::kNumber, ColumnType::kText, ColumnType::kText,
                        ColumnType::kNumber, ColumnType::kDate, ColumnType::kNumber};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(rs.columns[i].name, names[i]);
    EXPECT_EQ(rs.columns[i].type, types[i]) << names[i];
  }
  // For a text column, size holds the declared VARCHAR2 length.
  EXPECT_EQ(rs.columns[1].size, 40);
  EXPECT_EQ(rs.rows[0][0], Value(int64_t{7}));
  EXPECT_EQ(rs.rows[0][2], Value());  // '' was stored as NULL
  EXPECT_EQ(rs.rows[0][4], Value(Date{2024, 5, 6, 7, 8, 9}));
  // Rendering uses a decimal comma (12,5) and DD/MM/YYYY HH:MI:SS dates, and shows NULL as an
  // empty cell. DOBRO is 12.5 × 2 = 25.
  EXPECT_EQ(Lines(rs), std::vector<std::string>{"7|Açúcar||12,5|06/05/2024 07:08:09|25"});
  // Column lookup by name ignores case, and an unknown name throws instead of returning empty
  // text.
  EXPECT_EQ(rs.Text(0, "valor"), "12,5");
  EXPECT_THROW(rs.Text(0, "NOPE"), Error);
}

TEST_F(ConnectionTest, TextBindsConvertWhereTheStatementExpectsANumberOrADate) {
  // Text binds are converted to the column's type: "2,5" becomes 2.5 under the decimal comma, and
  // "03/02/24" becomes 3 February 2024.
  conn_->Execute(
      "INSERT INTO ITEM (ID, NOME, VALOR, DT) VALUES (:ID, 'x', :V, :D)",
      {{"ID", std::string("8")}, {"V", std::string("2,5")}, {"D", std::string("03/02/24")}});
  // A date whose time is midnight renders without its time part.
  EXPECT_EQ(Lines(conn_->Query("SELECT ID, VALOR, DT FROM ITEM")),
            std::vector<std::string>{"8|2,5|03/02/2024"});
  try {
    // With a decimal comma in the session, a period makes the text invalid as a number.
    conn_->Execute("UPDATE ITEM SET VALOR = :V", {{"V", std::string("2.5")}});
    FAIL() << "'2.5' is not a number under the session's decimal comma";
  } catch (const Error& e) {
    EXPECT_EQ(e.category(), ErrorCategory::kInvalidStatement);
    EXPECT_STREQ(e.what(), "ORA-01722: número inválido");
  }
  // An empty text bind compared with anything matches nothing, as NULL does.
  conn_->Execute("UPDATE ITEM SET OBS = :O", {{"O", std::string("")}});
  // '' is NULL, so NOME = '' is never true and the query returns no rows.
  EXPECT_TRUE(conn_->Query("SELECT ID FROM ITEM WHERE NOME = :N", {{"N", std::string()}}).Empty());
  EXPECT_EQ(Count(*conn_, "OBS IS NULL"), 1);
}

TEST_F(ConnectionTest, MissingBindIsAnErrorAndUnnamedBindsGoByPosition) {
  // :ID has no bind at all, so the statement fails instead of treating :ID as NULL.
  EXPECT_THROW(conn_->Query("SELECT * FROM ITEM WHERE ID = :ID"), Error);
  // Binds with empty names fill the parameters in order: "!" goes to :SUFIXO and 4 to :QUALQUER.
  conn_->Execute("INSERT INTO ITEM (ID, NOME) VALUES (4, 'quatro')");
  // A statement read from the database binds its first parameter by position.
  EXPECT_EQ(Lines(conn_->Query("SELECT NOME || :SUFIXO N FROM ITEM WHERE ID = :QUALQUER",
                               {{"", std::string("!")}, {"", int64_t{4}}})),
            std::vector<std::string>{"quatro!"});
}

TEST_F(ConnectionTest, AutocommitOutsideATransactionAndRollbackInside) {
  auto other = Second();
  conn_->Execute("INSERT INTO ITEM (ID, NOME) VALUES (1, 'a')");
  EXPECT_EQ(Count(*other), 1);  // committed on its own

  conn_->Begin();
  EXPECT_TRUE(conn_->InTransaction());
  conn_->Execute("INSERT INTO ITEM (ID, NOME) VALUES (2, 'b')");
  EXPECT_EQ(Count(*conn_), 2);
  // Rollback undoes row 2 and ends the transaction, so the count is back to 1.
  conn_->Rollback();
  EXPECT_FALSE(conn_->InTransaction());
  EXPECT_EQ(Count(*conn_), 1);

  {
    // Transaction begins on construction and rolls back on destruction unless Commit was called.
    Transaction t(*conn_);
    conn_->Execute("INSERT INTO ITEM (ID, NOME) VALUES (3, 'c')");
  }  // not committed: rolled back
  EXPECT_EQ(Count(*conn_), 1);
  {
    Transaction t(*conn_);
    conn_->Execute("UPDATE ITEM SET NOME = 'z' WHERE ID = 1");
    t.Commit();
  }
  // The committed update is visible from the other session.
  EXPECT_EQ(Count(*other, "NOME = 'z'"), 1);
}

TEST_F(ConnectionTest, AFailedStatementInATransactionKeepsTheEarlierWork) {
  conn_->Begin();
  conn_->Execute("INSERT INTO ITEM (ID, NOME) VALUES (1, 'a')");
  // The duplicate key fails only that statement. The transaction and row 1 survive and are
  // committed next.
  EXPECT_THROW(conn_->Execute("INSERT INTO ITEM (ID, NOME) VALUES (1, 'dup')"), Error);
  EXPECT_TRUE(conn_->InTransaction());
  conn_->Commit();
  EXPECT_EQ(Count(*conn_), 1);
}

struct ErrorCase {
  const char* sql;
  ErrorCategory category;
  const char* prefix;
};

TEST_F(ConnectionTest, ErrorsCarryTheDatabaseMessageAndACategory) {
  conn_->Execute("INSERT INTO ITEM (ID, NOME) VALUES (1, 'a')");
  // An empty prefix checks only the category, because the message's opening text varies for those
  // errors.
  const ErrorCase cases[] = {
      {"SELEC * FROM ITEM", ErrorCategory::kInvalidStatement, ""},
      {"SELECT * FROM NAO_EXISTE", ErrorCategory::kInvalidStatement, ""},
      {"SELECT NAO_EXISTE FROM ITEM", ErrorCategory::kInvalidStatement, ""},
      {"INSERT INTO ITEM (ID, NOME) VALUES (1, 'b')", ErrorCategory::kConstraint, "ORA-00001"},
      {"INSERT INTO ITEM (ID) VALUES (2)", ErrorCategory::kConstraint, "ORA-01400"},
      {"SELECT 1 / 0 X FROM DUAL", ErrorCategory::kInvalidStatement, "ORA-01476"},
      {"SELECT TO_NUMBER('abc') X FROM DUAL", ErrorCategory::kInvalidStatement, "ORA-01722"},
      {"SELECT TO_DATE('31/02/2024', 'DD/MM/YYYY') X FROM DUAL", ErrorCategory::kInvalidStatement,
       "ORA-01839"},
      {"SELECT SEQ_NAO_EXISTE.NEXTVAL QTD FROM DUAL", ErrorCategory::kInvalidStatement, ""},
  };
  for (const ErrorCase& c : cases) {
    try {
      conn_->Query(c.sql);
      ADD_FAILURE() << c.sql << " succeeded";
    } catch (const Error& e) {
      EXPECT_EQ(e.category(), c.category) << c.sql << ": " << e.what();
      // Compares only the first strlen(prefix) characters. An empty prefix always matches.
      EXPECT_EQ(std::string(e.what()).substr(0, std::strlen(c.prefix)), c.prefix) << e.what();
      // The message must carry more than a bare code.
      EXPECT_GT(std::strlen(e.what()), 5u);
    }
  }
}

TEST(ConnectionEngineTest, ClosedConnectionsAndTheMissingOracleDriverFailAsConnectionErrors) {
  auto c = NewConnection();
  // A connection that was never opened reports itself as not connected and fails every statement
  // as a connection error.
  EXPECT_FALSE(c->IsConnected());
  try {
    c->Query("SELECT 1 X FROM DUAL");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.category(), ErrorCategory::kConnection);
  }
  try {
    // This account names no sqlite: database, so it needs the Oracle driver, whose absence must
    // surface as a connection error saying "not available".
    c->Open(Account{"u", "p", "ORCL"});
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.category(), ErrorCategory::kConnection);
    EXPECT_NE(std::string(e.what()).find("not available"), std::string::npos);
  }
  // An embedded database under a directory that does not exist cannot be opened.
  EXPECT_THROW(c->Open(Account{"u", "p", "sqlite:/nonexistent-dir/x/erp.db"}), Error);
}

TEST_F(ConnectionTest, ReadOnlyQueriesRunOneSelectAndNothingElse) {
  conn_->Execute("INSERT INTO ITEM (ID, NOME) VALUES (1, 'a')");
  conn_->Execute("CREATE SEQUENCE SEQ_ITEM");
  EXPECT_EQ(Lines(conn_->QueryReadOnly("SELECT NOME FROM ITEM")), std::vector<std::string>{"a"});
  // Rejected are writes, DDL, NEXTVAL (which advances the sequence) and a SELECT followed by a
  // second statement.
  for (const char* sql :
       {"UPDATE ITEM SET NOME = 'b'", "DELETE FROM ITEM",
        "INSERT INTO ITEM (ID, NOME) VALUES (2, 'b')", "CREATE TABLE X (A NUMBER)",
        "SELECT SEQ_ITEM.NEXTVAL FROM DUAL", "SELECT NOME FROM ITEM; DELETE FROM ITEM"}) {
    EXPECT_THROW(conn_->QueryReadOnly(sql), Error) << sql;
  }
  // None of the rejected statements took effect.
  EXPECT_EQ(Lines(conn_->Query("SELECT NOME FROM ITEM")), std::vector<std::string>{"a"});
  // The connection writes again afterwards.
  EXPECT_EQ(conn_->Execute("UPDATE ITEM SET NOME = 'c'"), 1);
}

TEST_F(ConnectionTest, SequencesNeverGiveAValueBackAndStayUnique) {
  conn_->Execute("CREATE SEQUENCE SEQ_FOTO START WITH 100 INCREMENT BY 1");
  // Column alias QTD, and the value must come back as an int64_t.
  auto next = [](Connection& c) {
    return std::get<int64_t>(c.Query("SELECT SEQ_FOTO.NEXTVAL QTD FROM DUAL").rows.at(0).at(0));
  };
  conn_->Begin();
  EXPECT_EQ(next(*conn_), 100);
  conn_->Rollback();
  // The rollback does not give 100 back, so the next value is 101.
  EXPECT_EQ(next(*conn_), 101);
  auto other = Second();
  other->Begin();
  other->Execute("INSERT INTO ITEM (ID, NOME) VALUES (1, 'x')");
  EXPECT_EQ(next(*other), 102);
  // The sequence does not wait for the other session's write lock.
  EXPECT_EQ(next(*conn_), 103);  // while the other session holds a write transaction
  other->Rollback();
  conn_->Close();
  conn_->Open(erp_.MakeAccount());
  // The counter lives in the database file, so reopening continues at 104 instead of restarting.
  EXPECT_EQ(next(*conn_), 104);  // survives a restart
  // NEXTVAL inside an INSERT
  conn_->Execute("INSERT INTO ITEM (ID, NOME) VALUES (SEQ_FOTO.NEXTVAL, 'x')");
  // NEXTVAL inside the INSERT takes 105, the next value after 104.
  EXPECT_EQ(Lines(conn_->Query("SELECT ID FROM ITEM")), std::vector<std::string>{"105"});
}

TEST_F(ConnectionTest, WritersOfOneFileTakeTurnsAndEveryTransactionEndsItsTurn) {
  // Sessions on their own threads commit, roll back, fail a statement inside a transaction and
  // close in the middle of one; a transaction that kept its turn would stall every later one.
  constexpr int kSessions = 4;
  // Each session inserts IDs s*1000 + r, which never collide across sessions because r stays below
  // 1000.
  constexpr int kRounds = 20;
  std::mutex mutex;
  std::vector<std::string> errors;
  std::vector<std::thread> threads;
  for (int s = 0; s < kSessions; ++s) {
    threads.emplace_back([&, s] {
      try {
        auto c = Second();
        for (int r = 0; r < kRounds; ++r) {
          const std::string id = std::to_string(s * 1000 + r);
          c->Begin();
          c->Execute("INSERT INTO ITEM (ID, NOME) VALUES (" + id + ", 'x')");
          // Rounds cycle through commit, a failing duplicate insert followed by rollback, and
          // close in the middle of the transaction. Only the commit rounds keep their row.
          if (r % 3 == 0) {
            c->Commit();
          } else if (r % 3 == 1) {
            EXPECT_THROW(c->Execute("INSERT INTO ITEM (ID, NOME) VALUES (" + id + ", 'y')"), Error);
            c->Rollback();
          } else {
            // Closing with the transaction still open must drop its work and give up the write
            // turn.
            c->Close();
            c->Open(erp_.MakeAccount());
          }
        }
      } catch (const std::exception& e) {
        std::lock_guard lock(mutex);
        errors.push_back(e.what());
      }
    });
  }
  for (auto& t : threads) t.join();
  // The streamed errors.front() is evaluated only when the expectation fails, which means errors
  // is not empty.
  EXPECT_TRUE(errors.empty()) << errors.front();
  // Commit rounds are r = 0, 3, …, 18: (20 + 2) / 3 = 7 per session, so 4 × 7 = 28 rows.
  EXPECT_EQ(Count(*conn_), kSessions * ((kRounds + 2) / 3));

  // Each way a transaction ends gives the turn to the next session at once (a kept turn would
  // make the other session's Begin() wait for the lock time-out and fail).
  auto other = Second();
  const std::vector<std::function<void()>> endings = {
      [&] { conn_->Commit(); },
      [&] { conn_->Rollback(); },
      [&] {
        // NULL in NOME breaks its NOT NULL constraint, so this ending is a failed statement
        // followed by a rollback.
        EXPECT_THROW(conn_->Execute("INSERT INTO ITEM (ID, NOME) VALUES (1, NULL)"), Error);
        conn_->Rollback();
      },
      [&] {
        conn_->Close();
        conn_->Open(erp_.MakeAccount());
      },
  };
  for (const auto& end : endings) {
    conn_->Begin();
    end();
    // other->Begin() must succeed at once, which shows the previous ending released the write
    // turn.
    EXPECT_NO_THROW(other->Begin());
    other->Rollback();
  }
}

TEST_F(ConnectionTest, DefinitionsPersistAndReachConnectionsAlreadyOpen) {
  auto other = Second();
  conn_->Execute("CREATE TABLE NOVA (CD NUMBER(5), DT DATE)");
  conn_->Execute("CREATE VIEW V_NOVA AS SELECT CD, DT FROM NOVA");
  conn_->Execute("CREATE SEQUENCE SEQ_NOVA");
  conn_->Execute("INSERT INTO NOVA VALUES (SEQ_NOVA.NEXTVAL, TO_DATE('01/02/2024', 'DD/MM/YYYY'))");
  // The other connection learns the Oracle types from the file's catalog.
  ResultSet rs = other->Query("SELECT CD, DT FROM V_NOVA");
  ASSERT_EQ(rs.columns.size(), 2u);
  EXPECT_EQ(rs.columns[1].type, ColumnType::kDate);
  EXPECT_EQ(Lines(rs), std::vector<std::string>{"1|01/02/2024"});
  // conn_ already took 1 for the insert, so the other connection's NEXTVAL gives 2.
  EXPECT_EQ(Lines(other->Query("SELECT SEQ_NOVA.NEXTVAL N FROM DUAL")),
            std::vector<std::string>{"2"});
  // A failed definition leaves no trace in the catalog.
  EXPECT_THROW(conn_->Execute("CREATE TABLE NOVA (X NUMBER)"), Error);
  // The failed CREATE left the existing NOVA and its row untouched.
  EXPECT_EQ(Lines(conn_->Query("SELECT CD FROM NOVA")), std::vector<std::string>{"1"});
}

TEST_F(ConnectionTest, SysdateIsFixedWithinAStatement) {
  // SetClock exists only on SqliteConnection. If NewConnection gives another kind, the test opens
  // its own SqliteConnection on the same file.
  auto* sqlite = dynamic_cast<sqlite::SqliteConnection*>(conn_.get());
  std::unique_ptr<sqlite::SqliteConnection> own;
  if (!sqlite) {
    own = std::make_unique<sqlite::SqliteConnection>();
    own->Open(erp_.MakeAccount());
    sqlite = own.get();
  }
  int ticks = 0;
  // The clock returns a later second on every call, so two reads within one statement would differ
  // unless the statement reads it once.
  sqlite->SetClock([&] { return Date{2026, 1, 2, 3, 4, ++ticks % 60}; });
  // Joining an empty ITEM yields no rows, so using SYSDATE in a statement that returns nothing
  // must still work.
  ResultSet rs = sqlite->Query("SELECT SYSDATE A, SYSDATE + 1 B, SYSDATE C FROM ITEM, DUAL", {});
  EXPECT_TRUE(rs.Empty());
  sqlite->Execute("INSERT INTO ITEM (ID, NOME) VALUES (1, 'a')", {});
  sqlite->Execute("INSERT INTO ITEM (ID, NOME) VALUES (2, 'b')", {});
  rs = sqlite->Query("SELECT SYSDATE A, SYSDATE C FROM ITEM", {});
  ASSERT_EQ(rs.RowCount(), 2u);
  // Row 1's A equals row 2's C: one value across rows and columns of the same statement.
  EXPECT_EQ(rs.rows[0][0], rs.rows[1][1]);
}

TEST_F(ConnectionTest, StatementsDifferingOnlyInLiteralsArePreparedOnce) {
  sqlite::SqliteConnection c;
  c.Open(erp_.MakeAccount());
  for (int i = 0; i < 20; ++i) {
    // The inserts differ only in their number and text literals.
    c.Execute("INSERT INTO ITEM (ID, NOME, VALOR) VALUES (" + std::to_string(i) + ", 'n" +
                  std::to_string(i) + "', 1.5)",
              {});
  }
  int64_t after_inserts = c.PrepareCount();
  for (int i = 0; i < 20; ++i) {
    ResultSet rs = c.Query("SELECT NOME FROM ITEM WHERE ID = " + std::to_string(i), {});
    ASSERT_EQ(Lines(rs), std::vector<std::string>{"n" + std::to_string(i)});
  }
  // Twenty inserts that differ only in literals cost at most two prepares.
  EXPECT_LE(after_inserts, 2);
  // Twenty selects that differ only in the ID literal add exactly one prepare.
  EXPECT_EQ(c.PrepareCount() - after_inserts, 1);
}

// ---- procedures and functions of the embedded ERP --------------------------------------------

void RegisterTestRoutines() {
  using sql::ParamDef;
  using sql::ParamMode;
  using sql::Type;
  // The registry is global, so routines registered here are seen by every connection opened
  // afterwards.
  auto& registry = sqlite::RoutineRegistry::Global();
  // Arguments arrive in the declared parameter order (indexes 0–3). The body writes OUT values
  // back into args.
  registry.AddProcedure({"PCK_TESTE.P_SOMA",
                         {{"V_A", Type::kNumber, ParamMode::kIn},
                          {"V_B", Type::kNumber, ParamMode::kIn},
                          {"V_TOTAL", Type::kNumber, ParamMode::kOut},
                          {"V_ERRO", Type::kText, ParamMode::kOut}},
                         Type::kUnknown,
                         ""},
                        [](Connection& c, std::vector<Value>& args) {
                          // A null V_B reports an error text in V_ERRO and leaves V_TOTAL
                          // untouched.
                          if (std::holds_alternative<std::monostate>(args[1])) {
                            args[3] = std::string("B obrigatório");
                            return;
                          }
                          // Both inputs must already be int64_t. A text argument such as "3" is
                          // converted to NUMBER before the body runs.
                          int64_t total = std::get<int64_t>(args[0]) + std::get<int64_t>(args[1]);
                          c.Execute("INSERT INTO ITEM (ID, NOME, VALOR) VALUES (:ID, 'soma', :T)",
                                    {{"ID", total}, {"T", total}});
                          args[2] = total;
                          args[3] = std::string("");  // empty text: success, handed back as null
                        });
  // std::get<std::string> on a NUMBER argument throws std::bad_variant_access, a failure that is
  // not a db::Error.
  registry.AddProcedure(
      {"PCK_TESTE.P_TIPO_ERRADO", {{"V_ID", Type::kNumber, ParamMode::kIn}}, Type::kUnknown, ""},
      [](Connection&, std::vector<Value>& args) {
        (void)std::get<std::string>(args[0]);  // a body's own fault
      });
  registry.AddProcedure(
      {"PCK_TESTE.P_FALHA", {{"V_ID", Type::kNumber, ParamMode::kIn}}, Type::kUnknown, ""},
      [](Connection& c, std::vector<Value>& args) {
        // The row is written and then the body throws, so the caller must see this insert undone.
        c.Execute("INSERT INTO ITEM (ID, NOME) VALUES (:ID, 'parcial')", {{"ID", args[0]}});
        throw Error(ErrorCategory::kNoData, "ORA-01403: dados não encontrados");
      });
  // A NULL V_VALOR returns NULL. A NULL or non-numeric V_PERC counts as 0. The result is V_VALOR ×
  // (1 − V_PERC / 100).
  registry.AddFunction(
      {"PCK_TESTE.F_DESCONTO",
       {{"V_VALOR", Type::kNumber, ParamMode::kIn}, {"V_PERC", Type::kNumber, ParamMode::kIn}},
       Type::kNumber,
       ""},
      [](Connection&, const std::vector<Value>& args) -> Value {
        if (std::holds_alternative<std::monostate>(args[0])) return std::monostate{};
        double perc = std::holds_alternative<std::monostate>(args[1])
                          ? 0
                          : std::visit(
                                [](auto v) -> double {
                                  if constexpr (std::is_arithmetic_v<decltype(v)>) return v;
                                  return 0;
                                },
                                args[1]);
        // V_VALOR may arrive as int64_t or double, and both are read as double.
        double valor = std::holds_alternative<int64_t>(args[0]) ? std::get<int64_t>(args[0])
                                                                : std::get<double>(args[0]);
        return valor * (1 - perc / 100);
      });
  // A function that reads through the same connection (and so sees its transaction).
  registry.AddFunction("F_QTD_ITENS", {}, Type::kNumber,
                       [](Connection& c, const std::vector<Value>&) -> Value {
                         // Queries through the caller's connection, so it counts rows of a
                         // transaction that has not yet committed.
                         return c.Query("SELECT COUNT(*) N FROM ITEM").rows.at(0).at(0);
                       });
  // Runs its own statement again with a null argument: the statement re-enters itself.
  registry.AddFunction(
      {"F_ECO", {{"V_N", Type::kNumber, ParamMode::kIn}}, Type::kNumber, ""},
      [](Connection& c, const std::vector<Value>& args) -> Value {
        // A null argument ends the recursion with 100. For 5, the inner call gives 100 and the
        // result is 5 + 100 = 105.
        if (std::holds_alternative<std::monostate>(args[0])) return int64_t{100};
        Value inner = c.Query("SELECT F_ECO(:N) X FROM DUAL", {{"N", Value()}}).rows.at(0).at(0);
        return std::get<int64_t>(args[0]) + std::get<int64_t>(inner);
      });
}

class RoutineTest : public ConnectionTest {
 protected:
  // Registered once per suite, since the registry is global and outlives each test's connection.
  static void SetUpTestSuite() { RegisterTestRoutines(); }
};

TEST_F(RoutineTest, ProceduresTakeAndReturnValuesByPosition) {
  auto p = conn_->PrepareProcedure("pck_teste.p_soma");
  ASSERT_EQ(p->ParamCount(), 4u);
  p->Set(0, int64_t{2});
  // "3" is converted to NUMBER before the body adds it: 2 + 3 = 5.
  p->Set(1, std::string("3"));  // converted to the declared NUMBER
  p->Execute();
  EXPECT_EQ(p->Get(2), Value(int64_t{5}));
  // The empty V_ERRO comes back as null.
  EXPECT_EQ(p->Get(3), Value());
  // Outside a transaction the procedure's insert committed on its own, so row 5 exists.
  EXPECT_EQ(Count(*conn_, "ID = 5"), 1);  // committed on its own outside a transaction

  auto unset = conn_->PrepareProcedure("PCK_TESTE.P_SOMA");
  unset->Set(0, int64_t{1});  // position 1 left unset: null
  unset->Execute();
  EXPECT_EQ(Render(unset->Get(3)), "B obrigatório");
  // Positions run 0–3, so 4 and 9 are out of range and throw.
  EXPECT_THROW(unset->Get(4), Error);
  EXPECT_THROW(unset->Set(9, int64_t{1}), Error);
}

TEST_F(RoutineTest, AFailingProcedureUndoesItsWorkAndKeepsItsErrorCategory) {
  conn_->Begin();
  conn_->Execute("INSERT INTO ITEM (ID, NOME) VALUES (1, 'antes')");
  auto p = conn_->PrepareProcedure("PCK_TESTE.P_FALHA");
  p->Set(0, int64_t{2});
  try {
    p->Execute();
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.category(), ErrorCategory::kNoData);
  }
  // The failure leaves the caller's transaction open, so its earlier insert can still be
  // committed.
  EXPECT_TRUE(conn_->InTransaction());
  conn_->Commit();
  // Only row 1 remains: the procedure's 'parcial' row 2 was undone.
  EXPECT_EQ(Lines(conn_->Query("SELECT ID FROM ITEM")), std::vector<std::string>{"1"});
}

TEST_F(RoutineTest, AnyFailureOfABodyArrivesAsADbError) {
  auto p = conn_->PrepareProcedure("PCK_TESTE.P_TIPO_ERRADO");
  p->Set(0, int64_t{1});
  try {
    p->Execute();
    FAIL();
  } catch (const Error& e) {
    // The body's bad_variant_access reaches the caller as a db::Error in category kOther.
    EXPECT_EQ(e.category(), ErrorCategory::kOther);
  }
}

TEST_F(RoutineTest, UnknownProcedureIsAnError) {
  // An unknown name fails at prepare time, before any argument is set.
  EXPECT_THROW(conn_->PrepareProcedure("PCK_TESTE.P_NAO_EXISTE"), Error);
}

TEST_F(RoutineTest, FunctionsRunInStatementsWithNamedArgumentsAndSeeTheTransaction) {
  // Named arguments can follow a positional one or come in any order. 200 at 10% is 180, 3 at 50%
  // is 1,5, and 80 with no V_PERC stays 80.
  EXPECT_EQ(Lines(conn_->Query("SELECT PCK_TESTE.F_DESCONTO(200, V_PERC => 10) V, "
                               "PCK_TESTE.F_DESCONTO(V_PERC => 50, V_VALOR => 3) W, "
                               "PCK_TESTE.F_DESCONTO(80) Z FROM DUAL")),
            std::vector<std::string>{"180|1,5|80"});
  conn_->Begin();
  conn_->Execute("INSERT INTO ITEM (ID, NOME) VALUES (1, 'a')");
  // The function sees the row this transaction has not committed yet.
  EXPECT_EQ(Lines(conn_->Query("SELECT F_QTD_ITENS() N FROM DUAL")), std::vector<std::string>{"1"});
  conn_->Rollback();
  // Called without parentheses after the rollback, it sees no rows.
  EXPECT_EQ(Lines(conn_->Query("SELECT F_QTD_ITENS N FROM DUAL")), std::vector<std::string>{"0"});
}

TEST_F(RoutineTest, AStatementMayReenterItselfThroughAFunction) {
  // Running the same statement again with 7 shows the nested call left the statement usable: 7 +
  // 100 = 107.
  EXPECT_EQ(Lines(conn_->Query("SELECT F_ECO(:N) X FROM DUAL", {{"N", int64_t{5}}})),
            std::vector<std::string>{"105"});
  EXPECT_EQ(Lines(conn_->Query("SELECT F_ECO(:N) X FROM DUAL", {{"N", int64_t{7}}})),
            std::vector<std::string>{"107"});
}

TEST(ConnectionOpenTest, AFileThatIsNotADatabaseFailsAsAConnectionError) {
  testing::TempErp erp;
  // 4096 bytes of 'x' under the ERP's database file name, so opening finds a file that is not a
  // database.
  std::ofstream(erp.dir() / "erp.db") << std::string(4096, 'x');
  auto c = NewConnection();
  try {
    c->Open(erp.MakeAccount());
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.category(), ErrorCategory::kConnection) << e.what();
  }
  // The failed open leaves the connection closed.
  EXPECT_FALSE(c->IsConnected());
}

}  // namespace
}  // namespace db
