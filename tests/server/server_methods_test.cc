/*
 * Tests TServerMethods1 against a temporary ERP: its string helpers (phone formatting, reversal,
 * echo), its log writer, and how it gets database connections from the data module's pool, both at
 * creation and on each call. The tests drive a module in one of three ways: directly, through the
 * dispatcher from MakeDispatcher, or through a running remote::Server over HTTP and TCP. They then
 * check the results, the pool's statistics and the log lines read back from the ERP's folder.
 * Tests that touch the database call EndCall between calls, so the connection goes back to the
 * pool before the next borrow.
 */
#include "server/server_methods.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "db/connection.h"
#include "remote/client.h"
#include "remote/server.h"
#include "server/catalogue.h"
#include "server/log_lines.h"
#include "support/erp_files.h"

namespace server {
namespace {

namespace fs = std::filesystem;

// A data module on an empty ERP, in the ERP's fresh temporary folder, removed afterwards.
class ModuleTest : public testing::Test {
 protected:
  void SetUp() override {
    // The data module gets the same folder that ModuleLines reads the log from.
    dados_ = std::make_unique<infra::TDmDados>(folder_);
    dados_->vUsuario = "MOBILE";
    dados_->vSenha = "secret";
    // Credentials are set before any module exists, and the failed-connection test checks that
    // this password never reaches a logged error.
    dados_->vDataBase = erp_.Database();
  }
  // The data module is dropped here, before erp_ removes the folder.
  void TearDown() override { dados_.reset(); }

  // The texts after " - Erro: " of every module line written so far.
  std::vector<std::string> ModuleLines() {
    std::vector<std::string> lines;
    for (const std::string& line : testing_log::ReadLogLines(folder_)) {
      size_t sep = line.find(" - Erro: ");
      // Every log line is expected to hold the separator, and a line without it fails the test.
      EXPECT_NE(sep, std::string::npos) << line;
      // 9 is the length of " - Erro: ", so the text taken starts right after the separator.
      if (sep != std::string::npos) lines.push_back(line.substr(sep + 9));
    }
    return lines;
  }

  // erp_ is declared before folder_, so folder_ is initialised from a TempErp that is already
  // built.
  testing_util::TempErp erp_;
  fs::path folder_ = erp_.dir();
  std::unique_ptr<infra::TDmDados> dados_;
};

TEST_F(ModuleTest, FormataFoneFollowsTheDelimiterRules) {
  struct Case {
    const char* fone;
    const char* area;
    const char* expected;
  };
  // The expected strings pin FormataFone's rules. Ten digits split as (11) 3456-7890, eight digits
  // borrow Area, nine- and five-character input comes back unchanged, and an already delimited
  // number is re-spaced.
  const Case cases[] = {
      {"1134567890", "", "(11) 3456-7890"},     // ten digits, no area
      {"34567890", "11", "(11) 3456-7890"},     // eight digits take the area
      {"(11)3456-7890", "", "(11) 3456-7890"},  // already delimited
      {"3456-7890", "11", "3456-7890"},         // nine characters: unchanged
      {"12345", "11", "12345"},                 // five digits: unchanged
      {"11987654321", "", "(11) 9876-54321"},   // eleven: characters 7 to 11 after the dash
      {"119876543210", "", "(11) 9876-54321"},  // the twelfth character is dropped
      {"(11)98765-4321", "21", "(11) 98765-4321"},
      {"()3456-7890", "21", "(21) 3456-7890"},  // empty area part takes Area
      {"(11)34567890", "", "(11) 34567890"},    // no suffix
      {"(11", "", "(11) "},
      {"x(11)a-b-c", "", "(11) a-bc"},  // before "(" dropped; later "-" not copied
      {"", "11", ""},
  };
  // DSServerModuleCreate is never called here, so these helpers must work without any connection.
  TServerMethods1 module(*dados_);
  for (const auto& c : cases) {
    // Labels any failure with its phone and area pair.
    SCOPED_TRACE(std::string(c.fone) + " / " + c.area);
    EXPECT_EQ(module.FormataFone(c.fone, c.area), c.expected);
  }
}

TEST_F(ModuleTest, ReverseStringKeepsCharactersWhole) {
  // Reversal moves whole UTF-8 sequences, so each multibyte character keeps its own byte order
  // while the characters swap places.
  const std::pair<const char*, const char*> cases[] = {
      {"abc", "cba"},
      {"", ""},
      {"São José", "ésoJ oãS"},
      {"a😀b✓", "✓b😀a"},
      {"ab\xff",
       "\xff"
       "ba"},  // an invalid byte counts as one character
      {"a\xC0\xAF",
       "\xAF\xC0"
       "a"},  // so does each byte of an overlong form
  };
  TServerMethods1 module(*dados_);
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(module.ReverseString(text), expected);
    // EchoString returns its input unchanged, even with invalid bytes.
    EXPECT_EQ(module.EchoString(text), text);
  }
}

TEST_F(ModuleTest, GeraLogWritesOneLinePerCall) {
  TServerMethods1 module(*dados_);
  module.P_Gera_Log("ServerMethods - Criando FDPrincipal");
  // CRLF, LF and CR each become a single space, so a multi-line message stays one log line.
  module.P_Gera_Log("linha 1\r\nlinha 2\nlinha 3\rfim");
  // An empty message still writes a line, with nothing after the separator.
  module.P_Gera_Log("");
  EXPECT_EQ(ModuleLines(), (std::vector<std::string>{"ServerMethods - Criando FDPrincipal",
                                                     "linha 1 linha 2 linha 3 fim", ""}));
}

TEST_F(ModuleTest, CreationHandlerProvesTheDatabaseAndKeepsNoConnection) {
  TServerMethods1 module(*dados_);
  // Creation borrows a connection to prove the database, logs both lines and gives the connection
  // back.
  module.DSServerModuleCreate();
  // The module's connection handle holds nothing once creation is done.
  EXPECT_FALSE(module.FDConnection.Borrowed());
  EXPECT_EQ(dados_->ConnectionPool()->stats().lent, 0u);
  EXPECT_EQ(dados_->ConnectionPool()->stats().open, 1u);  // kept open for the next call
  EXPECT_EQ(ModuleLines(), (std::vector<std::string>{"ServerMethods - Criando FDPrincipal",
                                                     "ServerMethods - FDPrincipal conectado"}));
}

TEST_F(ModuleTest, CreationHandlerLogsAFailedConnectionAndKeepsTheInstance) {
  // Only this prefix is fixed; the database's own message follows it.
  const std::string kProblem = "Problema ao se conectar no banco de dados - FDConnection! Erro: ";
  const fs::path missing = folder_ / "digitado-errado.db";
  // There are three unreachable targets: a value without the sqlite: prefix, a missing file in an
  // existing folder, and a file in a folder that does not exist.
  for (std::string database : {std::string("ORCL"), "sqlite:" + missing.string(),
                               "sqlite:" + (folder_ / "missing" / "erp.db").string()}) {
    SCOPED_TRACE(database);
    // LOG is cleared for each case, so ModuleLines sees only this case's two lines.
    fs::remove_all(folder_ / "LOG");
    dados_->vDataBase = database;
    TServerMethods1 module(*dados_);
    module.DSServerModuleCreate();
    // Dereferencing FDConnection borrows again and throws, since the database is still
    // unreachable.
    EXPECT_THROW(*module.FDConnection, db::Error);
    auto lines = ModuleLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "ServerMethods - Criando FDPrincipal");
    EXPECT_TRUE(lines[1].starts_with(kProblem)) << lines[1];
    EXPECT_GT(lines[1].size(), kProblem.size());
    // The logged error must not carry the password set in SetUp.
    EXPECT_EQ(lines[1].find("secret"), std::string::npos);
    // The instance stays usable for calls that need no database.
    EXPECT_EQ(module.EchoString("still here"), "still here");
  }
  EXPECT_FALSE(fs::exists(missing));  // opening never creates a database
}

// A session is not broken for good by a database it could not reach when it began: every call
// borrows anew.
TEST_F(ModuleTest, ASessionBegunWithoutItsDatabaseWorksOnceTheDatabaseIsThere) {
  const std::string later = "sqlite:" + (folder_ / "depois.db").string();
  dados_->vDataBase = later;
  TServerMethods1 module(*dados_);
  module.DSServerModuleCreate();
  // The borrow at creation failed because depois.db did not exist yet.
  ASSERT_TRUE(ModuleLines().back().starts_with("Problema ao se conectar")) << ModuleLines().back();
  // EndCall closes the call, so the next dereference of FDConnection borrows anew.
  module.EndCall();
  db::CreateDatabase(later);
  // The query succeeds once the file exists, so the failure at creation did not stick to the
  // instance.
  EXPECT_EQ(module.FDConnection->Query("SELECT DUMMY FROM DUAL").Text(0, 0), "X");
  module.EndCall();
}

// Opening a connection waits for no lock: a session that begins while another call holds the
// write lock gets a connection at once and reads the last committed state.
TEST_F(ModuleTest, ASessionBeginningWhileAnotherCallWritesGetsAWorkingConnection) {
  // A connection opened straight from the data module's account holds an open write transaction
  // for the whole test.
  std::unique_ptr<db::Connection> writer = db::OpenConnection(dados_->Account());
  writer->Execute("CREATE TABLE T (A NUMBER)");
  // writing is never committed, so the insert below stays uncommitted while the module connects.
  db::Transaction writing(*writer);
  writer->Execute("INSERT INTO T VALUES (1)");

  const auto started = std::chrono::steady_clock::now();
  TServerMethods1 module(*dados_);
  module.DSServerModuleCreate();
  // Creation must not wait on the writer's lock.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(ModuleLines().back(), "ServerMethods - FDPrincipal conectado");
  // The count is 0: the table was created before the transaction, but the uncommitted row is
  // invisible.
  EXPECT_EQ(module.FDConnection->Query("SELECT COUNT(*) N FROM T").Text(0, 0), "0");
  module.EndCall();
}

// Sessions outnumber the pool's connections; each call begins a transaction and ends without
// committing it. No call finds a transaction open or another call's row.
TEST_F(ModuleTest, ConcurrentSessionsShareThePoolWithoutSeeingOpenTransactions) {
  // Two connections serve six sessions, so each connection passes between sessions many times.
  dados_->settings.pool_connections = 2;
  // The table is created before any session starts.
  db::OpenConnection(dados_->Account())->Execute("CREATE TABLE T (A NUMBER)");
  constexpr int kSessions = 6;
  constexpr int kCalls = 10;
  std::atomic<int> open_found{0};
  std::atomic<int> rows_found{0};
  std::atomic<int> failures{0};
  std::vector<std::thread> sessions;
  for (int s = 0; s < kSessions; ++s) {
    // Each thread is one session with its own module; s is copied so each thread inserts its own
    // value.
    sessions.emplace_back([&, s] {
      TServerMethods1 module(*dados_);
      module.DSServerModuleCreate();
      for (int i = 0; i < kCalls; ++i) {
        try {
          // Each iteration dereferences FDConnection afresh, borrowing a connection that may just
          // have served another session.
          db::Connection& connection = *module.FDConnection;
          if (connection.InTransaction()) ++open_found;
          if (connection.Query("SELECT COUNT(*) N FROM T").Text(0, 0) != "0") ++rows_found;
          // The transaction is left uncommitted; open_found and rows_found count any sign that it
          // outlived EndCall into a later borrow.
          connection.Begin();
          connection.Execute("INSERT INTO T VALUES (" + std::to_string(s) + ")");
        } catch (const std::exception&) {
          ++failures;
        }
        // EndCall runs after a failed call too, outside the try.
        module.EndCall();
      }
    });
  }
  for (std::thread& session : sessions) session.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(open_found, 0);
  EXPECT_EQ(rows_found, 0);
  // No more than the configured two connections were ever opened.
  EXPECT_LE(dados_->ConnectionPool()->stats().open, 2u);
  EXPECT_EQ(dados_->ConnectionPool()->stats().lent, 0u);
}

// The catalogue ends every call, also a failed one: the connection is back in the pool.
TEST_F(ModuleTest, EveryCallGivesItsConnectionBack) {
  // The sequence is created directly, so that ProximoCodigo has something to draw from.
  db::OpenConnection(dados_->Account())->Execute("CREATE SEQUENCE SEQ_TESTE");
  auto dispatcher = MakeDispatcher(*dados_);
  auto created = dispatcher->CreateInstance();
  remote::ExistingInstance instance(*created);
  const remote::Method* method = dispatcher->Find("ProximoCodigo");
  ASSERT_NE(method, nullptr);
  remote::Reply reply;
  remote::Arguments good{std::string("SEQ_TESTE")};
  method->Invoke(instance, good, {}, reply);
  // A fresh sequence yields 1, returned as a string in the result array.
  EXPECT_EQ(reply.body, R"({"result":["1"]})");
  EXPECT_EQ(dados_->ConnectionPool()->stats().lent, 0u);
  remote::Arguments unknown{std::string("SEQ_NENHUMA")};
  // An unknown sequence makes the method throw, and the lent count is checked again after that
  // failure.
  EXPECT_ANY_THROW(method->Invoke(instance, unknown, {}, reply));
  EXPECT_EQ(dados_->ConnectionPool()->stats().lent, 0u);
}

TEST_F(ModuleTest, EverySessionGetsItsOwnInstanceAndProvesTheDatabase) {
  remote::Server server(remote::Settings{}, MakeDispatcher(*dados_));
  // Both ports are given as 0; the ones actually used are read back through http_port() and
  // tcp_port().
  server.Start("127.0.0.1", 0, 0);
  const std::string base = "/datasnap/rest/TServerMethods1/";
  struct Case {
    std::string target;
    std::string expected;
  };
  const Case cases[] = {
      {"EchoString/abc", R"({"result":["abc"]})"},
      {"ReverseString/S%C3%A3o", R"({"result":["oãS"]})"},
      {"FormataFone/%2811%293456-7890//", R"({"result":["(11) 3456-7890"]})"},
      {"FormataFone/%2811%293456-7890/11/", R"({"result":["(11) 3456-7890"]})"},
      {"FormataFone/34567890/11", R"({"result":["(11) 3456-7890"]})"},
      {"MudaSQL/select/x", R"({"result":[]})"},
      {"P_Gera_Log/do%20aparelho%0D%0Aoutra", R"({"result":[]})"},
  };
  remote::HttpClient first("127.0.0.1", server.http_port());
  std::string pragma;
  for (const auto& c : cases) {
    remote::HttpReply reply = first.Send("GET", base + c.target, {}, pragma);
    EXPECT_EQ(reply.body, c.expected) << c.target;
    pragma = reply.pragma;
  }
  remote::HttpClient second("127.0.0.1", server.http_port());
  EXPECT_EQ(second.Send("GET", base + "EchoString/b").body, R"({"result":["b"]})");
  remote::TcpClient third("127.0.0.1", server.tcp_port());
  EXPECT_EQ(third.Call("EchoString", {"c"}), R"({"result":["c"]})");
  // Two HTTP clients and one TCP client make three sessions.
  EXPECT_EQ(server.session_count(), 3u);
  server.Stop();

  auto lines = ModuleLines();
  // Each session created its own instance, and each instance logged both creation lines once.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ServerMethods - Criando FDPrincipal"), 3);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ServerMethods - FDPrincipal conectado"), 3);
  // The encoded CRLF in the device's message became one space.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "do aparelho outra"), 1);
}

TEST_F(ModuleTest, DeviceLogLinesStayWithinTheirSessionAndAddressBudgets) {
  remote::Server server(remote::Settings{}, MakeDispatcher(*dados_));
  server.Start("127.0.0.1", 0, 0);
  // The method name is sent quoted, since %22 is a double quote.
  const std::string target = "/datasnap/rest/TServerMethods1/%22P_Gera_Log%22";
  const std::string line = "\"" + std::string(60'000, 'x') + "\"";
  // Lines of 60 kB: a session writes four (256 KiB a minute), an address seventeen (1 MiB).
  int written = 0;
  int refused_by_session = 0;
  // A session holds four lines at most, since 4 × 60,000 = 240,000 fits in 262,144 and a fifth
  // does not. The address holds seventeen, since 17 × 60,000 = 1,020,000 fits in 1,048,576 and an
  // eighteenth does not. Sessions 0 to 3 therefore write four lines each (16), and session 4
  // writes one more (17) before the address refuses it.
  for (int session = 0; session < 5; ++session) {
    remote::HttpClient client("127.0.0.1", server.http_port());
    std::string pragma;
    for (int call = 0; call < 5; ++call) {
      remote::HttpReply reply = client.Send("POST", target, line, pragma);
      if (reply.status == 200) {
        ++written;
        pragma = reply.pragma.substr(0, reply.pragma.find(','));
        continue;
      }
      EXPECT_EQ(reply.status, 429);
      EXPECT_NE(reply.body.find("Limite de registros no log"), std::string::npos);
      // A refusal on the fifth call comes from the session budget; an earlier refusal comes from
      // the address budget.
      if (call == 4) ++refused_by_session;
      break;
    }
  }
  EXPECT_EQ(written, 17);
  EXPECT_EQ(refused_by_session, 4);
  // The server's own lines are not budgeted.
  TServerMethods1 module(*dados_);
  // This line is written by the module directly, not through a device request.
  module.P_Gera_Log("do servidor");
  server.Stop();
  auto lines = ModuleLines();
  // Refused requests wrote nothing, so exactly the 17 accepted lines are stored.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(60'000, 'x')), 17);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "do servidor"), 1);
}

}  // namespace
}  // namespace server
