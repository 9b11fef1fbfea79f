/*
 * Sets up the fixture for tests of the server module against the demo database. SetUp registers
 * the routines and points a data module at the shared demo file. UseCopy may then switch it to a
 * private copy. NewModule builds a module, checks that it connected, and swaps in a recording
 * connection. The log helpers read back the error lines written to the test folder.
 */
#include "support/demo_module.h"

#include <algorithm>

#include "erp/demo_database.h"
#include "erp/routines.h"
#include "server/log_lines.h"
#include "support/erp_files.h"

namespace testing_util {

void DemoModuleTest::SetUp() {
  // Routines are registered before any module is created.
  erp::EnsureRoutinesRegistered();
  dados_ = std::make_unique<infra::TDmDados>(folder_);
  dados_->vUsuario = "MOBILE";
  dados_->vSenha = "secret";
  dados_->vDataBase = "sqlite:" + DemoDatabase().string();
}

void DemoModuleTest::TearDown() { dados_.reset(); }

void DemoModuleTest::UseCopy(const std::vector<std::string>& statements) {
  // Copies the demo database into the test folder, so the statements change only the copy. They
  // run after the switch, on a new connection.
  erp::CopyDatabase(DemoDatabase(), folder_ / "erp.db");
  dados_->vDataBase = "sqlite:" + (folder_ / "erp.db").string();
  if (statements.empty()) return;
  auto connection = db::OpenConnection(dados_->Account());
  for (const auto& statement : statements) connection->Execute(statement);
}

std::unique_ptr<server::TServerMethods1> DemoModuleTest::NewModule() {
  auto module = std::make_unique<server::TServerMethods1>(*dados_);
  // DSServerModuleCreate connects with the account from dados_. That connection is then replaced
  // by a FakeConnection around a fresh one, so the test can record calls.
  module->DSServerModuleCreate();
  EXPECT_TRUE(module->FDConnection->IsConnected());
  module->FDConnection = std::make_unique<FakeConnection>(db::OpenConnection(dados_->Account()));
  return module;
}

FakeConnection& DemoModuleTest::Recorder(server::TServerMethods1& module) {
  // The cast holds only for modules made by NewModule, whose connection is a FakeConnection.
  return static_cast<FakeConnection&>(*module.FDConnection);
}

std::vector<std::string> DemoModuleTest::ModuleLines() const {
  std::vector<std::string> lines;
  for (const std::string& line : server::testing_log::ReadLogLines(folder_)) {
    const size_t sep = line.find(" - Erro: ");
    // Keeps the text after the nine-character " - Erro: " separator. Lines without it are skipped.
    if (sep != std::string::npos) lines.push_back(line.substr(sep + 9));
  }
  return lines;
}

bool DemoModuleTest::Logged(const std::string& line) const {
  const auto lines = ModuleLines();
  // A logged line counts only on an exact match.
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace testing_util
