// The conformance corpus: statements with the rows Oracle answers for them, in files any driver
// can run (tests/data/conformance/*.test). The embedded engine runs them in the suite; the
// Oracle driver runs the same files against a real ERP schema.
//
// File format: blocks separated by a line "====". In a block, lines starting with "#" are
// comments, then the statement (any number of lines), then optionally a line "----" followed by
// the expected rows, one per line, cells rendered as db::Render renders them and joined by '|'
// ("(no rows)" for none), or by one line "error: <text>" when the statement must fail with a
// message starting with that text. A block without "----" is set-up: it runs and must succeed.
// Each file starts on an empty schema and creates what it reads.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/error.h"

namespace db::testing {

struct ConformanceCase {
  std::string statement;
  bool setup = true;
  std::vector<std::string> rows;
  std::string error;  // expected message prefix, when the statement must fail
  int line = 0;       // where the block starts, for failure messages
};

inline std::vector<ConformanceCase> ReadConformanceFile(const std::string& path) {
  std::ifstream in(path);
  std::vector<ConformanceCase> cases;
  ConformanceCase current;
  bool in_expected = false;
  int line_number = 0;
  auto flush = [&] {
    if (current.statement.find_first_not_of(" \n\t") != std::string::npos) {
      cases.push_back(current);
    }
    current = ConformanceCase{};
    in_expected = false;
  };
  for (std::string line; std::getline(in, line);) {
    ++line_number;
    if (line == "====") {
      flush();
      continue;
    }
    if (current.line == 0) current.line = line_number;
    if (in_expected) {
      if (line.starts_with("error: ")) {
        current.error = line.substr(7);
      } else if (line != "(no rows)") {
        current.rows.push_back(line);
      }
    } else if (line == "----") {
      in_expected = true;
      current.setup = false;
    } else if (!line.starts_with("#")) {
      current.statement += (current.statement.empty() ? "" : "\n") + line;
    }
  }
  flush();
  return cases;
}

// Runs every block of `path` on `connection`, reporting each mismatch as a test failure.
inline void RunConformanceFile(Connection& connection, const std::string& path) {
  for (const ConformanceCase& c : ReadConformanceFile(path)) {
    SCOPED_TRACE(path + ":" + std::to_string(c.line) + ": " + c.statement);
    try {
      std::string first_word = c.statement.substr(0, c.statement.find_first_of(" \n("));
      for (char& ch : first_word)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (c.setup || first_word != "SELECT") {
        connection.Execute(c.statement);
        EXPECT_TRUE(c.error.empty()) << "expected the error " << c.error;
        continue;
      }
      ResultSet rs = connection.Query(c.statement);
      EXPECT_TRUE(c.error.empty()) << "expected the error " << c.error;
      std::vector<std::string> lines;
      for (size_t r = 0; r < rs.RowCount(); ++r) {
        std::string row;
        for (size_t col = 0; col < rs.columns.size(); ++col) {
          row += (col ? "|" : "") + rs.Text(r, col);
        }
        lines.push_back(row);
      }
      EXPECT_EQ(lines, c.rows);
    } catch (const Error& e) {
      if (c.error.empty()) {
        ADD_FAILURE() << e.what();
      } else {
        EXPECT_TRUE(std::string(e.what()).starts_with(c.error)) << e.what();
      }
    }
  }
}

// The corpus files' names without folder and extension, sorted.
inline std::vector<std::string> ConformanceFiles() {
  std::vector<std::string> names;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(SYNC_TEST_DATA) + "/conformance")) {
    if (entry.path().extension() == ".test") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace db::testing
