/*
 * Runs the sql command. It parses the options, opens the embedded SQLite engine or an Oracle
 * connection, splits the script into statements at "/" lines and runs each in turn. Query rows
 * print as an aligned table or as tab-separated text, other statements as an effect line. On
 * SQLite, CALL and BEGIN ... END; statements naming one procedure run through PrepareProcedure and
 * print its output parameters. Option and open errors exit with 2; the first failing statement
 * stops the run with 1.
 */
#include "db/sql_command.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "db/error.h"
#include "db/oracle/driver_options.h"
#include "db/oracle/oracle_connection.h"
#include "db/sqlite/oracle_format.h"
#include "db/sqlite/sqlite_connection.h"
#include "text/decimal_text.h"

namespace db {
namespace {

constexpr std::string_view kUsage =
    "usage: syncserver sql --db sqlite:FILE [--file PATH] [--bind "
    "NAME[:text|number|date]=VALUE]...\n"
    "                      [--bind NAME:null] [--format table|tsv] [--explain]\n"
    "       syncserver sql --db oracle:USER@CONNECT [--oracle-client LIBRARY] [same options]\n"
    "       (the Oracle password comes from SYNC_DB_PASSWORD or is asked on the terminal;\n"
    "       --explain is for the embedded engine only)\n";

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Splits the script at lines holding only "/"; blocks of nothing but blanks and "--" comment
// lines are dropped.
std::vector<std::string> Statements(std::istream& in) {
  // Example: the lines "SELECT 1 FROM dual", "/", "-- note", "/" give one statement, because the
  // comment-only block is dropped; comment lines inside a block with text are kept, and a last
  // block without a closing "/" still runs.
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
      // Lines keep their own spacing; only the test for content looks at the trimmed text.
      if (!trimmed.empty() && !trimmed.starts_with("--")) has_text = true;
      current += line;
      current += '\n';
    }
  }
  flush();
  return statements;
}

// Creation statements report their kind; every other kind reports the change count, as "1 row" or
// "3 rows".
std::string Effect(const sqlite::SqliteConnection::Outcome& outcome) {
  switch (outcome.kind) {
    case sql::StatementKind::kCreateTable:
      return "Table created";
    case sql::StatementKind::kCreateView:
      return "View created";
    case sql::StatementKind::kCreateSequence:
      return "Sequence created";
    case sql::StatementKind::kCreateIndex:
      return "Index created";
    default:
      return std::to_string(outcome.changes) + (outcome.changes == 1 ? " row" : " rows");
  }
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// A --bind argument: NAME=VALUE, NAME:TYPE=VALUE or NAME:null. Throws db::Error.
Bind ParseBind(std::string_view arg) {
  // Examples: "ID:number=12" gives the integer 12, "V:number=1,5" a decimal with either mark,
  // "S=abc" the text abc, "X:null" a null whatever follows; a missing "=" or an unknown type (type
  // names are case-sensitive) throws.
  size_t eq = arg.find('=');
  std::string_view head = arg.substr(0, eq);
  std::string value = eq == std::string_view::npos ? "" : std::string(arg.substr(eq + 1));
  size_t colon = head.find(':');
  std::string name(head.substr(0, colon));
  std::string type = colon == std::string_view::npos ? "text" : std::string(head.substr(colon + 1));
  auto invalid = [&] { throw Error(ErrorCategory::kOther, "invalid --bind " + std::string(arg)); };
  if (name.empty()) invalid();
  if (type == "null") return {name, std::monostate{}};
  if (eq == std::string_view::npos) invalid();
  if (type == "text") return {name, value};
  if (type == "number") {
    if (auto integer = text::ParseInteger(value)) return {name, *integer};
    if (auto number = text::ParseDecimal(value, text::DecimalMark::kEither)) return {name, *number};
    invalid();
  }
  if (type == "date") {
    // Dates are read with a fixed full mask and the default session conventions.
    return {name, sqlite::ParseDate(value, "DD/MM/YYYY HH24:MI:SS", SessionSettings{}, Date{})};
  }
  invalid();
  return {};
}

// The arguments of a call, split at top-level commas.
std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> out;
  std::string current;
  bool quoted = false;
  int depth = 0;
  for (char c : text) {
    // A doubled quote inside a literal toggles twice and leaves the state unchanged; "'a,b',
    // f(1,2), :x" splits into "'a,b'", "f(1,2)" and ":x".
    if (c == '\'') quoted = !quoted;
    if (!quoted && c == '(') ++depth;
    if (!quoted && c == ')') --depth;
    if (!quoted && depth == 0 && c == ',') {
      out.emplace_back(Trim(current));
      current.clear();
    } else {
      current += c;
    }
  }
  // Empty text gives no arguments, but a trailing comma keeps an empty last one: "1," gives "1"
  // and "".
  if (!Trim(current).empty() || !out.empty()) out.emplace_back(Trim(current));
  return out;
}

// One argument of a call: a text literal, a number, NULL or a bind.
Value ArgumentValue(std::string_view arg, const Binds& binds) {
  if (arg.size() >= 2 && arg.front() == '\'' && arg.back() == '\'') {
    std::string text;
    // Each doubled quote yields one quote, so 'it''s' becomes it's.
    for (size_t i = 1; i + 1 < arg.size(); ++i) {
      text += arg[i];
      if (arg[i] == '\'' && arg[i + 1] == '\'') ++i;
    }
    return text;
  }
  if (Upper(arg) == "NULL") return std::monostate{};
  if (arg.starts_with(":")) {
    std::string name = Upper(arg.substr(1));
    for (const Bind& b : binds) {
      // Bind names match regardless of case.
      if (Upper(b.name) == name) return b.value;
    }
    throw Error(ErrorCategory::kInvalidStatement, "no --bind for " + std::string(arg));
  }
  if (auto integer = text::ParseInteger(arg)) return *integer;
  // Only '.' is accepted as the decimal mark here, unlike --bind values.
  if (auto number = text::ParseDecimal(arg, text::DecimalMark::kPoint)) return *number;
  throw Error(ErrorCategory::kInvalidStatement,
              "a call argument must be a literal, NULL or a bind: " + std::string(arg));
}

// "CALL NAME(args)" or "BEGIN NAME(args); END;": the procedure's name and its arguments, or
// false when the statement is neither.
bool ParseCall(std::string_view statement, std::string& name, std::vector<std::string>& args) {
  // Example: "BEGIN pkg.p(1, :x); END;" is cut at its last END and trailing semicolon to "pkg.p(1,
  // :x)", giving the name PKG.P and the arguments "1" and ":x".
  std::string upper = Upper(statement);
  std::string_view body;
  if (upper.starts_with("CALL ")) {
    body = Trim(statement.substr(5));
  } else if (upper.starts_with("BEGIN") && Trim(upper).ends_with("END;")) {
    std::string_view inner = Trim(statement.substr(5));
    inner = Trim(inner.substr(0, Upper(inner).rfind("END")));
    if (inner.ends_with(";")) inner.remove_suffix(1);
    body = Trim(inner);
  } else {
    return false;
  }
  if (body.ends_with(";")) body = Trim(body.substr(0, body.size() - 1));
  size_t open = body.find('(');
  name = Upper(Trim(body.substr(0, open)));
  args.clear();
  if (open != std::string_view::npos) {
    if (!body.ends_with(")")) {
      throw Error(ErrorCategory::kInvalidStatement, "a call ends with ')': " + std::string(body));
    }
    // The outer parentheses are left out of the argument text; a call without parentheses has no
    // arguments.
    args = SplitArguments(body.substr(open + 1, body.size() - open - 2));
  }
  return true;
}

// Calls the procedure and prints its output parameters.
void RunCall(const std::string& name, const std::vector<std::string>& args, const Binds& binds,
             sqlite::SqliteConnection& connection, std::ostream& out) {
  std::unique_ptr<Procedure> procedure = connection.PrepareProcedure(name);
  // Arguments are set by position, in the order they were written.
  for (size_t i = 0; i < args.size(); ++i) procedure->Set(i, ArgumentValue(args[i], binds));
  procedure->Execute();
  // The routine's definition tells which positions are not plain IN; when it cannot be found
  // nothing is printed but "Procedure called".
  const sqlite::Routine* routine = connection.Routines().Find(name);
  bool printed = false;
  for (size_t i = 0; routine && i < routine->def.params.size(); ++i) {
    const sql::ParamDef& p = routine->def.params[i];
    if (p.mode == sql::ParamMode::kIn) continue;
    out << p.name << " = " << Render(procedure->Get(i)) << '\n';
    printed = true;
  }
  if (!printed) out << "Procedure called\n";
}

void PrintTabs(const ResultSet& rows, std::ostream& out) {
  for (size_t i = 0; i < rows.columns.size(); ++i) out << (i ? "\t" : "") << rows.columns[i].name;
  out << '\n';
  for (const auto& row : rows.rows) {
    for (size_t i = 0; i < row.size(); ++i) out << (i ? "\t" : "") << Render(row[i]);
    out << '\n';
  }
}

// Columns aligned under a ruled header; numbers to the right.
void PrintTable(const ResultSet& rows, std::ostream& out) {
  size_t n = rows.columns.size();
  std::vector<std::vector<std::string>> cells;
  std::vector<size_t> width(n, 0);
  // Widths start at the header names and grow to the longest rendered cell, measured with
  // sqlite::CharLength rather than byte size.
  for (size_t i = 0; i < n; ++i) width[i] = sqlite::CharLength(rows.columns[i].name);
  for (const auto& row : rows.rows) {
    cells.emplace_back();
    for (size_t i = 0; i < n; ++i) {
      cells.back().push_back(Render(row[i]));
      width[i] = std::max(width[i], sqlite::CharLength(cells.back().back()));
    }
  }
  // Example: a number column ID holding 7 and 123 has width 3, so its cells print as "  7" and
  // "123".
  auto line = [&](const std::vector<std::string>& values, bool header) {
    for (size_t i = 0; i < n; ++i) {
      size_t pad = width[i] - sqlite::CharLength(values[i]);
      // Only data cells of number columns are right-aligned; headers stay left.
      bool right = !header && rows.columns[i].type == ColumnType::kNumber;
      out << (i ? " | " : "") << (right ? std::string(pad, ' ') : "") << values[i];
      // The last cell of a line is not padded after its text, so lines carry no trailing spaces.
      if (!right && i + 1 < n) out << std::string(pad, ' ');
    }
    out << '\n';
  };
  std::vector<std::string> names;
  for (const auto& c : rows.columns) names.push_back(c.name);
  line(names, true);
  for (size_t i = 0; i < n; ++i) out << (i ? "-+-" : "") << std::string(width[i], '-');
  out << '\n';
  for (const auto& row : cells) line(row, false);
  out << '(' << rows.RowCount() << (rows.RowCount() == 1 ? " row)\n" : " rows)\n");
}

std::string FirstWords(std::string_view statement, size_t count) {
  // Anything but a letter separates words, digits and underscores included: "  create  table t"
  // gives "CREATE TABLE" for two words.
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
  // Only these verbs report the change count from Execute; anything else, a PL/SQL block for one,
  // prints "Statement executed".
  if (verb == "INSERT" || verb == "UPDATE" || verb == "DELETE" || verb == "MERGE") {
    return std::to_string(changes) + (changes == 1 ? " row" : " rows");
  }
  return "Statement executed";
}

// The Oracle password: SYNC_DB_PASSWORD, else typed on the terminal without echo (a password
// on the command line would be visible to every user of the machine).
std::string OraclePassword(const std::string& user) {
  // A variable that is set but empty is used as is, giving an empty password.
  if (const char* password = std::getenv("SYNC_DB_PASSWORD")) return password;
  // The terminal is opened directly, so the prompt works while the script comes from standard
  // input or a file; with no terminal the password is empty.
  FILE* tty = std::fopen("/dev/tty", "r+");
  if (!tty) return "";
  std::fprintf(tty, "Password for %s: ", user.c_str());
  std::fflush(tty);
  termios saved{};
  bool restore = tcgetattr(fileno(tty), &saved) == 0;
  if (restore) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH discards typed-ahead input when echo is turned off and again when it is restored.
    tcsetattr(fileno(tty), TCSAFLUSH, &quiet);
  }
  char line[512] = {};
  std::string password = std::fgets(line, sizeof line, tty) ? line : "";
  if (restore) tcsetattr(fileno(tty), TCSAFLUSH, &saved);
  // The Enter key was not echoed, so the prompt line is ended here.
  std::fprintf(tty, "\n");
  std::fclose(tty);
  while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) {
    password.pop_back();
  }
  return password;
}

// Runs every statement through `run`; the first error is printed and ends the run with 1.
int RunStatements(std::istream& in, std::ostream& out, std::ostream& err,
                  const std::function<void(const std::string&)>& run) {
  bool first = true;
  for (const std::string& statement : Statements(in)) {
    // A blank line separates the output of consecutive statements.
    if (!first) out << '\n';
    first = false;
    try {
      run(statement);
    } catch (const Error& e) {
      // Flushing first keeps the error after the output already written when both go to one
      // terminal; only db::Error is caught, anything else leaves the function.
      out.flush();
      err << e.what() << '\n';
      return 1;
    }
  }
  return 0;
}

void PrintRows(const ResultSet& rows, const SqlOptions& options, std::ostream& out) {
  if (options.format == SqlOptions::Format::kTable) {
    PrintTable(rows, out);
  } else {
    PrintTabs(rows, out);
  }
}

}  // namespace

int RunSqlScript(std::istream& in, std::ostream& out, std::ostream& err,
                 sqlite::SqliteConnection& connection, const SqlOptions& options) {
  return RunStatements(in, out, err, [&](const std::string& statement) {
    std::string name;
    std::vector<std::string> args;
    if (ParseCall(statement, name, args)) {
      RunCall(name, args, options.binds, connection, out);
      return;
    }
    // The plan is printed before the statement runs, so it appears even when the statement then
    // fails.
    if (options.explain) out << connection.Explain(statement) << '\n';
    sqlite::SqliteConnection::Outcome outcome = connection.Run(statement, options.binds);
    if (outcome.kind != sql::StatementKind::kSelect) {
      out << Effect(outcome) << '\n';
    } else {
      PrintRows(outcome.rows, options, out);
    }
  });
}

int RunSqlScript(std::istream& in, std::ostream& out, std::ostream& err, Connection& connection,
                 const SqlOptions& options) {
  return RunStatements(in, out, err, [&](const std::string& statement) {
    std::string verb = FirstWords(statement, 1);
    // Statements starting with SELECT or WITH return rows; everything else goes through Execute
    // for a change count.
    if (verb == "SELECT" || verb == "WITH") {
      PrintRows(connection.Query(statement, options.binds), options, out);
    } else {
      out << OracleEffect(statement, connection.Execute(statement, options.binds)) << '\n';
    }
  });
}

int SqlCommand(int argc, char** argv) {
  std::string database, file, oracle_client;
  SqlOptions options;
  // The default is the aligned table on a terminal and tab-separated text for a pipe or file.
  options.format = isatty(STDOUT_FILENO) ? SqlOptions::Format::kTable : SqlOptions::Format::kTabs;
  try {
    // An option that needs a value but comes last falls through to the final branch and is
    // reported as unknown.
    for (int i = 0; i < argc; ++i) {
      std::string_view arg = argv[i];
      bool has_value = i + 1 < argc;
      if (arg == "--explain") {
        options.explain = true;
      } else if (arg == "--db" && has_value) {
        database = argv[++i];
      } else if (arg.starts_with("--db=")) {
        database = arg.substr(5);
      } else if ((arg == "--file" || arg == "-f") && has_value) {
        file = argv[++i];
      } else if (arg == "--oracle-client" && has_value) {
        oracle_client = argv[++i];
      } else if (arg == "--bind" && has_value) {
        options.binds.push_back(ParseBind(argv[++i]));
      } else if (arg == "--format" && has_value) {
        std::string_view format = argv[++i];
        if (format != "table" && format != "tsv") throw Error(ErrorCategory::kOther, "--format");
        options.format = format == "table" ? SqlOptions::Format::kTable : SqlOptions::Format::kTabs;
      } else {
        throw Error(ErrorCategory::kOther, std::string(arg));
      }
    }
  } catch (const Error& e) {
    std::cerr << "syncserver sql: " << e.what() << '\n' << kUsage;
    return 2;
  }
  const bool oracle = database.starts_with(oracle::kOraclePrefix);
  // Accepted targets are any sqlite: one, or an oracle one without --explain.
  if (!database.starts_with("sqlite:") && !(oracle && !options.explain)) {
    std::cerr << kUsage;
    return 2;
  }
  std::ifstream script;
  // With no --file, or with "-", the script is read from standard input.
  if (!file.empty() && file != "-") {
    script.open(file);
    if (!script) {
      std::cerr << "syncserver sql: cannot read " << file << '\n';
      return 2;
    }
  }
  std::istream& in = script.is_open() ? script : std::cin;
  if (oracle) {
    // oracle:USER@CONNECT, where CONNECT is a TNS name or an Easy Connect string.
    std::string text = database.substr(oracle::kOraclePrefix.size());
    size_t at = text.find('@');
    // The user part must be non-empty and hold no '/', so a password cannot be written into the
    // argument.
    if (at == std::string::npos || at == 0 || text.substr(0, at).find('/') != std::string::npos) {
      std::cerr << kUsage;
      return 2;
    }
    oracle::DriverOptions driver = oracle::CurrentOptions();
    // Set before Open because a pool takes the options current when it is created; one session is
    // enough for this single connection.
    driver.client_library = oracle_client;
    driver.pool_max = 1;
    oracle::Configure(driver);
    std::string user = text.substr(0, at);
    oracle::OracleConnection connection;
    try {
      connection.Open(Account{user, OraclePassword(user), text.substr(at + 1)});
    } catch (const Error& e) {
      std::cerr << e.what() << '\n';
      return 2;
    }
    return RunSqlScript(in, std::cout, std::cerr, connection, options);
  }
  // For SQLite the whole --db text, prefix included, is passed as the database of the account.
  sqlite::SqliteConnection connection;
  try {
    connection.Open(Account{"", "", database});
  } catch (const Error& e) {
    std::cerr << e.what() << '\n';
    return 2;
  }
  return RunSqlScript(in, std::cout, std::cerr, connection, options);
}

}  // namespace db
