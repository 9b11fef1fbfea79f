// Shared helpers of the database tests: a fresh embedded ERP file per test and short ways to
// read results.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/value.h"

namespace db::testing {

// A directory removed at the end of the test, holding a new, empty ERP file "erp.db".
class TempErp {
 public:
  // `name` defaults to the running test's name (none runs in SetUpTestSuite: pass one there).
  explicit TempErp(std::string name = "") {
    if (name.empty()) {
      const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
      name = std::string(info->test_suite_name()) + "_" + info->name();
    }
    dir_ = std::filesystem::temp_directory_path() /
           ("sync_db_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    CreateDatabase(Database());
  }
  ~TempErp() { std::filesystem::remove_all(dir_); }
  std::string Database() const { return "sqlite:" + (dir_ / "erp.db").string(); }
  Account MakeAccount() const { return Account{"erp", "erp", Database()}; }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

// Every row rendered, cells joined by '|'.
inline std::vector<std::string> Lines(const ResultSet& rs) {
  std::vector<std::string> out;
  for (size_t r = 0; r < rs.RowCount(); ++r) {
    std::string line;
    for (size_t c = 0; c < rs.columns.size(); ++c) line += (c ? "|" : "") + rs.Text(r, c);
    out.push_back(line);
  }
  return out;
}

// Runs a script of statements separated by lines holding only "/".
inline void RunScript(Connection& c, const std::string& script) {
  size_t start = 0;
  while (start < script.size()) {
    size_t end = script.find("\n/\n", start);
    std::string statement = script.substr(start, end == std::string::npos ? end : end - start);
    if (statement.find_first_not_of(" \n\t") != std::string::npos) c.Execute(statement);
    if (end == std::string::npos) break;
    start = end + 3;
  }
}

}  // namespace db::testing
