// Shared helpers of the database tests: short ways to read results and to run a script on the
// empty ERP a test starts from (TempErp).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/connection.h"
#include "db/value.h"
#include "support/erp_files.h"

namespace db::testing {

using testing_util::TempErp;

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
