#include "db/sql_command.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "db/oracle/driver_options.h"
#include "db/oracle/oracle_connection.h"
#include "db/sqlite/sqlite_connection.h"

namespace db {
namespace {

constexpr std::string_view kUsage =
    "usage: syncserver sql --db sqlite:FILE [--explain]\n"
    "       syncserver sql --db oracle:USER@CONNECT [--oracle-client LIBRARY]\n"
    "       (the Oracle password comes from SYNC_DB_PASSWORD or is asked on the terminal)\n";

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

int RunStatements(std::istream& in, std::ostream& out, std::ostream& err,
                  const std::function<void(const std::string&)>& run) {
  bool first = true;
  for (const std::string& statement : Statements(in)) {
    if (!first) out << '\n';
    first = false;
    try {
      run(statement);
    } catch (const Error& e) {
      out.flush();
      err << e.what() << '\n';
      return 1;
    }
  }
  return 0;
}

void PrintRows(std::ostream& out, const ResultSet& rows) {
  for (size_t i = 0; i < rows.columns.size(); ++i) out << (i ? "\t" : "") << rows.columns[i].name;
  out << '\n';
  for (const auto& row : rows.rows) {
    for (size_t i = 0; i < row.size(); ++i) out << (i ? "\t" : "") << Render(row[i]);
    out << '\n';
  }
}

std::string FirstWords(std::string_view statement, size_t count) {
  std::string words;
  size_t i = 0;
  while (count-- > 0) {
    while (i < statement.size() && !std::isalpha(static_cast<unsigned char>(statement[i]))) ++i;
    if (!words.empty()) words += ' ';
    while (i < statement.size() && std::isalpha(static_cast<unsigned char>(statement[i]))) {
      words += static_cast<char>(std::toupper(static_cast<unsigned char>(statement[i++])));
    }
  }
  return words;
}

// The effect line of a statement Oracle ran, told from its first words.
std::string OracleEffect(const std::string& statement, int64_t changes) {
  static constexpr std::pair<std::string_view, std::string_view> kCreated[] = {
      {"CREATE TABLE", "Table created"},
      {"CREATE VIEW", "View created"},
      {"CREATE SEQUENCE", "Sequence created"},
      {"CREATE INDEX", "Index created"},
  };
  std::string head = FirstWords(statement, 2);
  for (const auto& [words, effect] : kCreated) {
    if (head == words) return std::string(effect);
  }
  std::string verb = FirstWords(statement, 1);
  if (verb == "INSERT" || verb == "UPDATE" || verb == "DELETE" || verb == "MERGE") {
    return std::to_string(changes) + (changes == 1 ? " row" : " rows");
  }
  return "Statement executed";
}

// The Oracle password: SYNC_DB_PASSWORD, else typed on the terminal without echo (a password
// on the command line would be visible to every user of the machine).
std::string OraclePassword(const std::string& user) {
  if (const char* password = std::getenv("SYNC_DB_PASSWORD")) return password;
  FILE* tty = std::fopen("/dev/tty", "r+");
  if (!tty) return "";
  std::fprintf(tty, "Password for %s: ", user.c_str());
  std::fflush(tty);
  termios saved{};
  bool restore = tcgetattr(fileno(tty), &saved) == 0;
  if (restore) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(fileno(tty), TCSAFLUSH, &quiet);
  }
  char line[512] = {};
  std::string password = std::fgets(line, sizeof line, tty) ? line : "";
  if (restore) tcsetattr(fileno(tty), TCSAFLUSH, &saved);
  std::fprintf(tty, "\n");
  std::fclose(tty);
  while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) {
    password.pop_back();
  }
  return password;
}

}  // namespace

int RunSqlScript(std::istream& in, std::ostream& out, std::ostream& err,
                 sqlite::SqliteConnection& connection, bool explain) {
  return RunStatements(in, out, err, [&](const std::string& statement) {
    if (explain) out << connection.Explain(statement) << '\n';
    sqlite::SqliteConnection::Outcome outcome = connection.Run(statement);
    if (outcome.kind == sql::StatementKind::kSelect) {
      PrintRows(out, outcome.rows);
    } else {
      out << Effect(outcome) << '\n';
    }
  });
}

int RunSqlScript(std::istream& in, std::ostream& out, std::ostream& err, Connection& connection) {
  return RunStatements(in, out, err, [&](const std::string& statement) {
    std::string verb = FirstWords(statement, 1);
    if (verb == "SELECT" || verb == "WITH") {
      PrintRows(out, connection.Query(statement));
    } else {
      out << OracleEffect(statement, connection.Execute(statement)) << '\n';
    }
  });
}

int SqlCommand(int argc, char** argv) {
  std::string database;
  std::string oracle_client;
  bool explain = false;
  for (int i = 0; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--explain") {
      explain = true;
    } else if (arg == "--oracle-client" && i + 1 < argc) {
      oracle_client = argv[++i];
    } else if (arg == "--db" && i + 1 < argc) {
      database = argv[++i];
    } else if (arg.starts_with("--db=")) {
      database = arg.substr(5);
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (database.starts_with(oracle::kOraclePrefix) && !explain) {
    // oracle:USER@CONNECT, where CONNECT is a TNS name or an Easy Connect string.
    std::string text = database.substr(oracle::kOraclePrefix.size());
    size_t at = text.find('@');
    if (at == std::string::npos || at == 0 || text.substr(0, at).find('/') != std::string::npos) {
      std::cerr << kUsage;
      return 2;
    }
    oracle::DriverOptions options = oracle::CurrentOptions();
    options.client_library = oracle_client;
    options.pool_max = 1;
    oracle::Configure(options);
    std::string user = text.substr(0, at);
    oracle::OracleConnection connection;
    try {
      connection.Open(Account{user, OraclePassword(user), text.substr(at + 1)});
    } catch (const Error& e) {
      std::cerr << e.what() << '\n';
      return 2;
    }
    return RunSqlScript(std::cin, std::cout, std::cerr, connection);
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
