#include "db/sql_command.h"

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite/sqlite_connection.h"

namespace db {
namespace {

constexpr std::string_view kUsage = "usage: syncserver sql --db sqlite:FILE [--explain]\n";

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Splits the script at lines holding only "/"; blocks of nothing but blanks and "--" comment
// lines are dropped.
std::vector<std::string> Statements(std::istream& in) {
  std::vector<std::string> statements;
  std::string current, line;
  bool has_text = false;
  auto flush = [&] {
    if (has_text) statements.emplace_back(Trim(current));
    current.clear();
    has_text = false;
  };
  while (std::getline(in, line)) {
    std::string_view trimmed = Trim(line);
    if (trimmed == "/") {
      flush();
    } else {
      if (!trimmed.empty() && !trimmed.starts_with("--")) has_text = true;
      current += line;
      current += '\n';
    }
  }
  flush();
  return statements;
}

std::string Effect(const sqlite::SqliteConnection::Outcome& outcome) {
  switch (outcome.kind) {
    case sql::StatementKind::kCreateTable: return "Table created";
    case sql::StatementKind::kCreateView: return "View created";
    case sql::StatementKind::kCreateSequence: return "Sequence created";
    case sql::StatementKind::kCreateIndex: return "Index created";
    default: return std::to_string(outcome.changes) + (outcome.changes == 1 ? " row" : " rows");
  }
}

}  // namespace

int RunSqlScript(std::istream& in, std::ostream& out, std::ostream& err,
                 sqlite::SqliteConnection& connection, bool explain) {
  bool first = true;
  for (const std::string& statement : Statements(in)) {
    if (!first) out << '\n';
    first = false;
    try {
      if (explain) out << connection.Explain(statement) << '\n';
      sqlite::SqliteConnection::Outcome outcome = connection.Run(statement);
      if (outcome.kind == sql::StatementKind::kSelect) {
        const ResultSet& rows = outcome.rows;
        for (size_t i = 0; i < rows.columns.size(); ++i) {
          out << (i ? "\t" : "") << rows.columns[i].name;
        }
        out << '\n';
        for (const auto& row : rows.rows) {
          for (size_t i = 0; i < row.size(); ++i) out << (i ? "\t" : "") << Render(row[i]);
          out << '\n';
        }
      } else {
        out << Effect(outcome) << '\n';
      }
    } catch (const Error& e) {
      out.flush();
      err << e.what() << '\n';
      return 1;
    }
  }
  return 0;
}

int SqlCommand(int argc, char** argv) {
  std::string database;
  bool explain = false;
  for (int i = 0; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--explain") {
      explain = true;
    } else if (arg == "--db" && i + 1 < argc) {
      database = argv[++i];
    } else if (arg.starts_with("--db=")) {
      database = arg.substr(5);
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (!database.starts_with("sqlite:")) {
    std::cerr << kUsage;
    return 2;
  }
  sqlite::SqliteConnection connection;
  try {
    connection.Open(Account{"", "", database});
  } catch (const Error& e) {
    std::cerr << e.what() << '\n';
    return 2;
  }
  return RunSqlScript(std::cin, std::cout, std::cerr, connection, explain);
}

}  // namespace db
