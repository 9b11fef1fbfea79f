/*
 * Builds the demo ERP database once per test binary, in a folder named after the process id, and
 * gives each test its own copy of it. SetUp copies that file into a fresh mkdtemp folder, points a
 * data module at the copy, creates the server module and asserts that it connected. TearDown
 * destroys the module first, then the data module, then the folder. Scalar, ModuleLines and Logged
 * read back the copy's database and the log files under its LOG folder.
 */
#include "erp_module_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>

#include "erp/demo_database.h"
#include "erp/routines.h"

namespace server::testing {
namespace {

namespace fs = std::filesystem;

// The demo ERP built once for the whole binary, removed when it ends.
struct DemoTemplate {
  fs::path folder = fs::temp_directory_path() / ("orders_demo_" + std::to_string(::getpid()));
  ~DemoTemplate() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

const fs::path& DemoDatabase() {
  // These are function-local statics: call_once builds the template once even if the first calls
  // overlap, and demo's destructor removes the folder at program exit.
  static DemoTemplate demo;
  static fs::path path;
  static std::once_flag once;
  std::call_once(once, [] {
    // Clears any folder left behind by an earlier process with the same id.
    fs::remove_all(demo.folder);
    path = demo.folder / "erp.db";
    erp::EnsureDemoDatabase(path);
  });
  return path;
}

}  // namespace

void ErpModuleTest::SetUp() {
  erp::EnsureRoutinesRegistered();
  std::string pattern = (fs::temp_directory_path() / "orders_test_XXXXXX").string();
  // mkdtemp fills in XXXXXX in place and creates the directory; a null return stops the test.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
  fs::copy_file(DemoDatabase(), folder_ / "erp.db");
  dados_ = std::make_unique<infra::TDmDados>(folder_);
  dados_->vUsuario = "MOBILE";
  dados_->vSenha = "secret";
  dados_->vDataBase = "sqlite:" + (folder_ / "erp.db").string();
  module_ = std::make_unique<TServerMethods1>(*dados_);
  module_->DSServerModuleCreate();
  ASSERT_TRUE(module_->FDConnection->IsConnected());
}

void ErpModuleTest::TearDown() {
  // The module is destroyed first, because it was built on the data module.
  module_.reset();
  dados_.reset();
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

std::string ErpModuleTest::Scalar(const std::string& sql) {
  const db::ResultSet rows = module_->FDConnection->Query(sql);
  // "<no row>" lets an empty result be told apart from a row holding an empty value.
  if (rows.Empty()) return "<no row>";
  return rows.Text(0, 0);
}

std::vector<std::string> ErpModuleTest::ModuleLines() {
  std::vector<std::string> lines;
  if (!fs::exists(folder_ / "LOG")) return lines;
  for (const auto& entry : fs::directory_iterator(folder_ / "LOG")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    // Lines end in CRLF, and trailing text without one is not read.
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
      const std::string line = text.substr(start, end - start);
      const size_t sep = line.find(" - Erro: ");
      // Lines without the separator are skipped quietly.
      if (sep != std::string::npos) lines.push_back(line.substr(sep + 9));
    }
  }
  return lines;
}

bool ErpModuleTest::Logged(const std::string& line) {
  const auto lines = ModuleLines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace server::testing
