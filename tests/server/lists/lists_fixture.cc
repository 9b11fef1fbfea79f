/*
 * Builds the demo ERP database once per test suite in a temporary folder and gives each test its
 * own temporary folder plus a data module that points at that shared database. A test that changes
 * data calls UseChangedCopy before NewModule, which copies the database into the test's folder and
 * points the data module at the copy. NewModule then opens a module and swaps its connection for a
 * recording one. ModuleLines reads the log written into the test's folder.
 */
#include "lists_fixture.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "erp/demo_database.h"
#include "server/log_lines.h"

namespace server::lists::testing {

namespace fs = std::filesystem;

// Shared by every test of the suite; empty means the database has not been built yet.
fs::path ListsErpTest::suite_folder_;

namespace {

fs::path TempFolder(const char* name) {
  std::string pattern = (fs::temp_directory_path() / (std::string(name) + "_XXXXXX")).string();
  // mkdtemp rewrites the trailing XXXXXX inside the string's own buffer, so the returned path is
  // the folder it actually created.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

void ListsErpTest::SetUpTestSuite() {
  // A second call keeps the existing folder, so the database is built at most once while the
  // folder is set.
  if (!suite_folder_.empty()) return;
  suite_folder_ = TempFolder("lists_erp");
  erp::EnsureDemoDatabase(suite_folder_ / "erp.db");
}

void ListsErpTest::TearDownTestSuite() {
  fs::remove_all(suite_folder_);
  // Clearing the path lets a later SetUpTestSuite build a fresh database.
  suite_folder_.clear();
}

void ListsErpTest::SetUp() {
  folder_ = TempFolder("lists_test");
  // The data module is rooted in the test's own folder, so its log lands where ModuleLines reads
  // it.
  dados_ = std::make_unique<infra::TDmDados>(folder_);
  dados_->vUsuario = "MOBILE";
  dados_->vSenha = "secret";
  dados_->vDataBase = "sqlite:" + (suite_folder_ / "erp.db").string();
}

void ListsErpTest::TearDown() {
  // Releases the data module before its folder is removed.
  dados_.reset();
  fs::remove_all(folder_);
}

void ListsErpTest::UseChangedCopy(const std::vector<std::string>& statements) {
  // copy_file fails if the copy already exists, so this can run only once per test.
  fs::copy_file(suite_folder_ / "erp.db", folder_ / "erp.db");
  dados_->vDataBase = "sqlite:" + (folder_ / "erp.db").string();
  auto connection = db::NewConnection();
  connection->Open(db::Account{"MOBILE", "secret", dados_->vDataBase});
  for (const auto& statement : statements) connection->Execute(statement);
}

std::unique_ptr<TServerMethods1> ListsErpTest::NewModule() {
  auto module = std::make_unique<TServerMethods1>(*dados_);
  module->DSServerModuleCreate();
  // Checks that the module's own connection opened, then replaces it with a recording connection
  // to the same account. Recorder's cast depends on this swap.
  EXPECT_TRUE(module->FDConnection->IsConnected());
  module->FDConnection =
      std::make_unique<RecordingConnection>(db::OpenConnection(dados_->Account()));
  return module;
}

RecordingConnection& ListsErpTest::Recorder(TServerMethods1& module) {
  return static_cast<RecordingConnection&>(*module.FDConnection);
}

std::vector<std::string> ListsErpTest::ModuleLines() const {
  std::vector<std::string> lines;
  for (const std::string& line : testing_log::ReadLogLines(folder_)) {
    size_t sep = line.find(" - Erro: ");
    // " - Erro: " is 9 characters, so "a - Erro: b" yields "b". Lines without the marker are
    // dropped.
    if (sep != std::string::npos) lines.push_back(line.substr(sep + 9));
  }
  return lines;
}

}  // namespace server::lists::testing
