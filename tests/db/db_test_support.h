// Shared helpers of the database tests: short ways to read results and to run a script on the
// empty ERP a test starts from (TempErp).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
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

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Blocks separated by lines holding only "/"; comment lines ("-- ...") name the block.
inline std::vector<std::pair<std::string, std::string>> Blocks(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  std::istringstream in(text);
  std::string line, name, body;
  auto flush = [&] {
    if (body.find_first_not_of(" \n\t") != std::string::npos) out.emplace_back(name, body);
    name.clear();
    body.clear();
  };
  while (std::getline(in, line)) {
    if (line == "/") {
      flush();
    } else if (line.rfind("--", 0) == 0) {
      name += line;
    } else {
      body += line + "\n";
    }
  }
  flush();
  return out;
}

// Bind names of a statement (":NAME" outside quotes), each bound as the text "1".
inline Binds BindsOf(const std::string& statement) {
  Binds binds;
  bool quoted = false;
  for (size_t i = 0; i < statement.size(); ++i) {
    if (statement[i] == '\'') quoted = !quoted;
    if (quoted || statement[i] != ':' || i + 1 >= statement.size() ||
        !std::isalnum(static_cast<unsigned char>(statement[i + 1]))) {
      continue;
    }
    size_t end = i + 1;
    while (end < statement.size() &&
           (std::isalnum(static_cast<unsigned char>(statement[end])) || statement[end] == '_')) {
      ++end;
    }
    binds.push_back({statement.substr(i + 1, end - i - 1), std::string("1")});
  }
  return binds;
}

}  // namespace db::testing
