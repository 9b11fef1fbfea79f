// The server module on Oracle through the stand-in client library: a call borrows a pooled
// connection holding an Oracle session and gives it back at its end; the Oracle session pool is
// sized from the connection pool; a session lost between calls is dropped and replaced.
// The stand-in runs SQLite's SQL, so the calls here are ones whose statements both understand.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "db/connection.h"
#include "db/error.h"
#include "db/oracle/driver_options.h"
#include "db/oracle/session_pool.h"
#include "db/oracle/stand_in_control.h"
#include "infra/data_module.h"
#include "infra/startup.h"
#include "server/log_lines.h"
#include "server/server_methods.h"
#include "support/temp_dir.h"

namespace server {
namespace {

using db::oracle::testing::LoseStandInSessions;
using db::oracle::testing::StandInCounter;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace std::chrono_literals;

int OpenSessions() { return StandInCounter("oci_stand_in_open_sessions"); }

class OracleModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(folder_.path() / "erp.db").close();  // the stand-in opens an existing file
    dados_ = std::make_unique<infra::TDmDados>(folder_.path());
    dados_->vUsuario = "MOBILE";
    dados_->vSenha = "secret";
    dados_->vDataBase = "oracle:" + (folder_.path() / "erp.db").string();
    dados_->settings.pool_connections = 2;
    dados_->settings.pool_wait = 200ms;
    // As start-up configures the driver, with the stand-in as the client library.
    db::oracle::DriverOptions options = infra::OracleDriverOptions(dados_->settings);
    options.client_library = SYNC_OCI_STAND_IN;
    options.pool_wait = 200ms;
    db::oracle::Configure(options);
    dados_->FdOracle->Open(dados_->Account());  // the start-up connection keeps its session
    dados_->FdOracle->Execute(
        "CREATE TABLE PARAMETRO (CHAVE TEXT, VALOR TEXT, VALOR_LONGO TEXT, DS_PARAMETRO TEXT)");
    dados_->FdOracle->Execute(
        "INSERT INTO PARAMETRO VALUES ('AO_MOBILE_TESTE', 'S', NULL, 'Parâmetro de teste')");
  }
  void TearDown() override {
    dados_.reset();
    db::oracle::SessionPool::CloseAll();
    db::oracle::Configure(db::oracle::DriverOptions{});
  }

  std::unique_ptr<TServerMethods1> NewModule() {
    auto module = std::make_unique<TServerMethods1>(*dados_);
    module->DSServerModuleCreate();
    return module;
  }

  testing_util::TempDir folder_;
  std::unique_ptr<infra::TDmDados> dados_;
};

TEST_F(OracleModuleTest, ACallRunsOnAPooledOracleSessionAndGivesItBack) {
  auto module = NewModule();
  EXPECT_THAT(testing_log::ReadLogLines(folder_.path()),
              Contains(HasSubstr("ServerMethods - FDPrincipal conectado")));
  EXPECT_EQ(module->Checa_Parametro("AO_MOBILE_TESTE"), "S");
  EXPECT_TRUE(module->FDConnection.Borrowed());
  EXPECT_EQ(OpenSessions(), 2);  // the start-up connection's and the call's
  module->EndCall();
  EXPECT_FALSE(module->FDConnection.Borrowed());
  EXPECT_EQ(dados_->ConnectionPool()->stats().lent, 0u);

  // Another session's call takes the same Oracle session: none is opened per device session.
  auto other = NewModule();
  EXPECT_EQ(other->Checa_Parametro("NAO_EXISTE"), "");
  other->EndCall();
  EXPECT_EQ(OpenSessions(), 2);
  EXPECT_EQ(dados_->ConnectionPool()->stats().open, 1u);
}

TEST(OracleDriverOptionsTest, OracleSessionsFollowThePoolSizeUnlessSet) {
  struct Case {
    int pool_connections, worker_threads, oracle_sessions;
    unsigned expected;
  };
  const Case cases[] = {
      {0, 8, 0, 9},    // one connection per worker, plus the start-up connection
      {2, 8, 0, 3},    // CONEXOES_BANCO
      {2, 8, 40, 40},  // ORACLE_SESSOES wins
  };
  for (const Case& c : cases) {
    infra::Settings settings;
    settings.pool_connections = c.pool_connections;
    settings.worker_threads = c.worker_threads;
    settings.oracle_sessions = c.oracle_sessions;
    settings.oracle_client_library = "/opt/oracle/libclntsh.so";
    settings.oracle_call_time = std::chrono::milliseconds(1500);
    settings.oracle_idle_check = std::chrono::milliseconds(2500);
    db::oracle::DriverOptions options = infra::OracleDriverOptions(settings);
    EXPECT_EQ(options.pool_max, c.expected);
    EXPECT_EQ(options.client_library, "/opt/oracle/libclntsh.so");
    EXPECT_EQ(options.call_timeout, std::chrono::milliseconds(1500));
    EXPECT_EQ(options.idle_check, std::chrono::milliseconds(2500));
  }
}

// With the default sizes every pooled connection gets its Oracle session: a call beyond the
// pool waits for the pool (and fails with the pool's message), never for Oracle's ORA-24457.
TEST_F(OracleModuleTest, EveryPooledConnectionGetsASessionBesideTheStartUpOne) {
  auto first = NewModule();
  auto second = NewModule();
  first->Checa_Parametro("AO_MOBILE_TESTE");
  second->Checa_Parametro("AO_MOBILE_TESTE");
  EXPECT_EQ(OpenSessions(), 3);
  auto third = NewModule();
  try {
    third->Checa_Parametro("AO_MOBILE_TESTE");
    ADD_FAILURE() << "a third connection was lent";
  } catch (const db::Error& e) {
    EXPECT_THAT(e.what(), StartsWith("Tempo esgotado aguardando uma conexão livre"));
  }
  first->EndCall();
  EXPECT_EQ(third->Checa_Parametro("AO_MOBILE_TESTE"), "S");
  second->EndCall();
  third->EndCall();
  EXPECT_EQ(OpenSessions(), 3);
}

TEST_F(OracleModuleTest, ASessionLostBetweenCallsIsDroppedAndReplaced) {
  auto module = NewModule();
  module->Checa_Parametro("AO_MOBILE_TESTE");
  module->EndCall();
  LoseStandInSessions();  // e.g. the database restarted overnight
  // The pool cannot know before using it: the next call fails with Oracle's text...
  try {
    module->Checa_Parametro("AO_MOBILE_TESTE");
    ADD_FAILURE() << "no error";
  } catch (const db::Error& e) {
    EXPECT_THAT(e.what(), StartsWith("ORA-03113"));
    EXPECT_EQ(e.category(), db::ErrorCategory::kConnection);
  }
  module->EndCall();
  // ...and the connection is closed, its session dropped from the Oracle pool, not lent again.
  EXPECT_EQ(dados_->ConnectionPool()->stats().open, 0u);
  EXPECT_EQ(OpenSessions(), 1);  // the start-up connection's
  EXPECT_EQ(module->Checa_Parametro("AO_MOBILE_TESTE"), "S");
  module->EndCall();
  EXPECT_EQ(OpenSessions(), 2);
}

}  // namespace
}  // namespace server
