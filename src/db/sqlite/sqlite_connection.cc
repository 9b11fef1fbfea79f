#include "db/sqlite/sqlite_connection.h"

#include <boost/container/small_vector.hpp>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <utility>

#include "base/event_counts.h"
#include "db/read_limits.h"
#include "db/sqlite/oracle_format.h"
#include "db/sqlite/writer_gate.h"
#include "sql/oracle_messages.h"
#include "text/decimal_text.h"

namespace db::sqlite {
namespace {

constexpr std::string_view kPrefix = "sqlite:";
// Device-supplied statements must not grow the cache without bound.
constexpr size_t kMaxCachedStatements = 256;

Date LocalNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

ColumnType ToColumnType(sql::Type type) {
  switch (type) {
    case sql::Type::kNumber:
      return ColumnType::kNumber;
    case sql::Type::kDate:
      return ColumnType::kDate;
    default:
      return ColumnType::kText;
  }
}

bool IsDefinition(sql::StatementKind kind) {
  return kind == sql::StatementKind::kCreateTable || kind == sql::StatementKind::kCreateView ||
         kind == sql::StatementKind::kCreateSequence || kind == sql::StatementKind::kCreateIndex;
}

// Text is bound without a copy: `value` must stay alive until the statement is reset.
void BindValue(sqlite3_stmt* stmt, int index, const Value& value) {
  struct Visitor {
    sqlite3_stmt* stmt;
    int index;
    void operator()(std::monostate) const { sqlite3_bind_null(stmt, index); }
    void operator()(int64_t v) const { sqlite3_bind_int64(stmt, index, v); }
    void operator()(double v) const { sqlite3_bind_double(stmt, index, v); }
    void operator()(const std::string& v) const {
      if (v.empty()) {
        sqlite3_bind_null(stmt, index);
      } else {
        sqlite3_bind_text(stmt, index, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
      }
    }
    void operator()(const Date& v) const {
      std::string text = StoreDate(v);
      sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
  };
  std::visit(Visitor{stmt, index}, value);
}

std::string ColumnText(sqlite3_stmt* stmt, int i) {
  const unsigned char* t = sqlite3_column_text(stmt, i);
  return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(stmt, i)) : "";
}

// A double read from a NUMBER column, rounded to the 15 digits numbers carry (no binary
// artefacts reach the caller); a whole one is handed on as an integer.
Value NumberValue(double v) {
  v = text::Normalize(v);
  if (v == std::trunc(v) && std::fabs(v) < 9007199254740992.0) return static_cast<int64_t>(v);
  return v;
}

// One cell of storage class `storage` converted to what its Oracle type says.
Value ReadCell(sqlite3_stmt* stmt, int i, sql::Type type, int storage,
               const SessionSettings& session) {
  if (storage == SQLITE_NULL) return std::monostate{};
  switch (type) {
    case sql::Type::kNumber:
      if (storage == SQLITE_INTEGER) return static_cast<int64_t>(sqlite3_column_int64(stmt, i));
      if (storage == SQLITE_FLOAT) return NumberValue(sqlite3_column_double(stmt, i));
      try {
        return ParseNumber(ColumnText(stmt, i), session);
      } catch (const Error&) {
        // not a number after all: hand on the text
      }
      break;
    case sql::Type::kDate:
      if (storage == SQLITE_TEXT) {
        std::string text = ColumnText(stmt, i);
        if (auto date = ParseStoredDate(text)) return *date;
        if (text.empty()) return std::monostate{};
        return text;
      }
      break;
    case sql::Type::kText:
      if (storage == SQLITE_INTEGER) return std::to_string(sqlite3_column_int64(stmt, i));
      if (storage == SQLITE_FLOAT) return NumberText(sqlite3_column_double(stmt, i), session);
      break;
    case sql::Type::kUnknown:
      break;
  }
  switch (storage) {
    case SQLITE_INTEGER:
      return static_cast<int64_t>(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
      return NumberValue(sqlite3_column_double(stmt, i));
    default: {
      std::string text = ColumnText(stmt, i);
      if (text.empty()) return std::monostate{};
      return text;
    }
  }
}

// Appends cell `i` of the current row to `row`. The usual cells (text in a text column, an
// integer in a number column, null) are built in place; the rest go through ReadCell.
void AppendCell(std::vector<Value>& row, sqlite3_stmt* stmt, int i, sql::Type type,
                const SessionSettings& session) {
  const int storage = sqlite3_column_type(stmt, i);
  if (storage == SQLITE_NULL) {
    row.emplace_back();
  } else if (storage == SQLITE_TEXT && (type == sql::Type::kText || type == sql::Type::kUnknown)) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    const int size = sqlite3_column_bytes(stmt, i);
    if (text != nullptr && size > 0) {
      row.emplace_back(std::in_place_type<std::string>, text, static_cast<size_t>(size));
    } else {
      row.emplace_back();  // '' is NULL
    }
  } else if (storage == SQLITE_INTEGER && type != sql::Type::kText) {
    row.emplace_back(std::in_place_type<int64_t>, sqlite3_column_int64(stmt, i));
  } else {
    row.push_back(ReadCell(stmt, i, type, storage, session));
  }
}

// START WITH and INCREMENT BY of an Oracle CREATE SEQUENCE (1 and 1 when absent).
std::pair<int64_t, int64_t> SequenceOptions(std::string_view oracle_sql) {
  std::string text = Upper(oracle_sql);
  auto number_after = [&](std::string_view first, std::string_view second,
                          int64_t fallback) -> int64_t {
    size_t at = text.find(first);
    while (at != std::string::npos) {
      size_t i = at + first.size();
      while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
      if (text.compare(i, second.size(), second) == 0) {
        i += second.size();
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        size_t end = i;
        if (end < text.size() && (text[end] == '-' || text[end] == '+')) ++end;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        try {
          return std::stoll(text.substr(i, end - i));
        } catch (const std::exception&) {
          return fallback;
        }
      }
      at = text.find(first, at + 1);
    }
    return fallback;
  };
  return {number_after("START", "WITH", 1), number_after("INCREMENT", "BY", 1)};
}

// Every failure leaves the layer as a db::Error; a routine body may have thrown anything.
[[noreturn]] void RethrowAsDbError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const Error&) {
    throw;
  } catch (const std::exception& e) {
    throw Error(ErrorCategory::kOther, e.what());
  } catch (...) {
    throw Error(ErrorCategory::kOther, "erro desconhecido");
  }
}

}  // namespace

// ---- one statement's use of a prepared statement ---------------------------------------------

// Holds a translated, prepared statement for one run: the cached one, or a private one when the
// cached one is already running (a routine body re-entering the same shape) or not cacheable.
class SqliteConnection::StatementRun {
 public:
  StatementRun(SqliteConnection& c, const sql::Shape& shape, std::string_view sql) {
    Cached* found = c.FindCached(shape.key);
    if (found && !found->busy) {
      cached_ = found;
    } else {
      private_ = std::make_unique<Cached>();
      if (found) {
        private_->translation = found->translation;
      } else {
        private_->translation = c.Translate(sql);
      }
      bool cacheable = !found && !IsDefinition(private_->translation.kind);
      private_->stmt = c.Prepare(private_->translation.sqlite_sql, cacheable);
      if (cacheable) {
        c.Evict();
        cached_ = private_.get();
        auto [it, inserted] = c.cache_.emplace(shape.key, std::move(private_));
        it->second->key = &it->first;
      }
    }
    Cached& entry = this->entry();
    entry.busy = true;
    entry.last_used = ++c.use_counter_;
  }
  ~StatementRun() {
    Cached& entry = this->entry();
    if (entry.stmt) {
      sqlite3_reset(entry.stmt);
      sqlite3_clear_bindings(entry.stmt);
    }
    entry.busy = false;
    if (private_ && private_->stmt) sqlite3_finalize(private_->stmt);
  }
  StatementRun(const StatementRun&) = delete;
  StatementRun& operator=(const StatementRun&) = delete;

  const sql::Translation& translation() { return entry().translation; }
  std::vector<Column>& columns() { return entry().columns; }
  sqlite3_stmt* stmt() { return entry().stmt; }

 private:
  Cached& entry() { return cached_ ? *cached_ : *private_; }
  Cached* cached_ = nullptr;
  std::unique_ptr<Cached> private_;
};

// ---- procedures ------------------------------------------------------------------------------

class SqliteConnection::SqliteProcedure final : public Procedure {
 public:
  SqliteProcedure(SqliteConnection& c, const Routine& routine)
      : c_(c), routine_(routine), values_(routine.def.params.size()) {}

  size_t ParamCount() const override { return values_.size(); }
  void Set(size_t position, Value value) override {
    values_.at(Check(position)) = std::move(value);
  }
  const Value& Get(size_t position) const override { return values_.at(Check(position)); }

  void Execute() override {
    c_.CheckOpen();
    const std::vector<sql::ParamDef>& params = routine_.def.params;
    std::vector<Value> args(params.size());
    Date now = c_.StatementTime();
    for (size_t i = 0; i < params.size(); ++i) {
      if (params[i].mode != sql::ParamMode::kOut) {
        args[i] = ToDeclaredType(values_[i], params[i].type, c_.session_, now);
      }
    }
    // The call is atomic, as an Oracle call is: its work is undone when it fails, and outside a
    // transaction it commits on its own.
    c_.ExecRaw("SAVEPOINT ora_procedure");
    try {
      routine_.procedure(c_, args);
      for (size_t i = 0; i < params.size(); ++i) {
        if (params[i].mode != sql::ParamMode::kIn) {
          args[i] = ToDeclaredType(args[i], params[i].type, c_.session_, now);
        }
      }
      c_.ExecRaw("RELEASE ora_procedure");
    } catch (...) {
      if (c_.db_ && !sqlite3_get_autocommit(c_.db_)) {
        sqlite3_exec(c_.db_, "ROLLBACK TO ora_procedure; RELEASE ora_procedure", nullptr, nullptr,
                     nullptr);
      }
      RethrowAsDbError(std::current_exception());
    }
    for (size_t i = 0; i < params.size(); ++i) {
      if (params[i].mode != sql::ParamMode::kIn) values_[i] = std::move(args[i]);
    }
  }

 private:
  size_t Check(size_t position) const {
    if (position >= values_.size()) {
      throw Error(ErrorCategory::kInvalidStatement,
                  sql::OraMessageAbout(sql::Ora::kPls00306, "posição " + std::to_string(position),
                                       {routine_.def.name}));
    }
    return position;
  }
  SqliteConnection& c_;
  const Routine& routine_;
  std::vector<Value> values_;
};

// ---- connection ------------------------------------------------------------------------------

SqliteConnection::SqliteConnection(SessionSettings session, const RoutineRegistry& routines)
    : session_(std::move(session)), routines_(routines), catalog_(routines), clock_(LocalNow) {}

SqliteConnection::~SqliteConnection() { Close(); }

void SqliteConnection::Open(const Account& account) {
  // Memory statistics cost a global lock on every allocation SQLite makes, and nothing here
  // reads them. The setting must precede SQLite's initialisation, so it takes effect when the
  // first connection of the process opens here (else it is refused, harmlessly).
  static std::once_flag library;
  std::call_once(library, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
  Close();
  if (!account.database.starts_with(kPrefix)) {
    throw Error(ErrorCategory::kConnection, "not an embedded database: '" + account.database + "'");
  }
  std::string path = account.database.substr(kPrefix.size());
  user_ = Upper(account.user);
  const bool memory = path.empty() || path == ":memory:";
  // Opening never creates a file: a mistyped path must fail here, not later with every
  // statement finding no table (CreateDatabase makes new ones).
  std::error_code ec;
  if (!memory && !std::filesystem::is_regular_file(path, ec)) {
    throw Error(ErrorCategory::kConnection,
                "cannot open '" + path +
                    "': the database file does not exist (only 'syncserver demo' and "
                    "'syncserver erp generate' create one)");
  }
  // No connection mutex: a connection is used by one call at a time.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (memory ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    Close();
    throw Error(ErrorCategory::kConnection, "cannot open '" + path + "': " + message);
  }
  try {
    sqlite3_busy_handler(db_, BusyWait, nullptr);
    sqlite3_extended_result_codes(db_, 1);
    writer_gate_ = WriterGate::For(path);
    // Nothing below writes to the file (the journal mode was set when it was created), so a
    // session opening while another call holds the write lock neither waits nor fails.
    ExecRaw("PRAGMA foreign_keys=ON");
    RegisterOracleFunctions(db_, this);
    RegisterRoutines(db_, this, routines_);
    catalog_.Load(db_, memory);
    sequences_.Open(path);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA schema_version", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      schema_version_ = sqlite3_column_int(stmt, 0);
    }
    sqlite3_finalize(stmt);
  } catch (...) {
    Close();
    throw;
  }
}

void CreateDatabase(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    throw Error(ErrorCategory::kConnection, "cannot create '" + path + "': it already exists");
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> handle(db, sqlite3_close_v2);
  if (rc != SQLITE_OK) {
    throw Error(ErrorCategory::kConnection,
                "cannot create '" + path + "': " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
  }
  // WAL lets other sessions read while one writes; the mode stays with the file.
  if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
    throw Error(ErrorCategory::kConnection, "cannot create '" + path + "': " + sqlite3_errmsg(db));
  }
  SqliteCatalog(RoutineRegistry::Global()).Load(db, /*create_missing=*/true);
}

void SqliteConnection::Close() noexcept {
  ClearCache();
  cache_.clear();
  sequences_.Close();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  in_transaction_ = false;
  LeaveWriterGate();
  writer_gate_.reset();
  read_only_ = false;
  depth_ = 0;
  currval_.clear();
  prepare_count_ = 0;
}

void SqliteConnection::CheckOpen() const {
  if (!db_) throw Error(ErrorCategory::kConnection, "Connection is not open");
}

sql::Session SqliteConnection::TranslatorSession() const {
  sql::Session s;
  s.date_format = session_.date_format;
  s.decimal_mark = session_.decimal_mark;
  s.group_mark = session_.group_mark;
  return s;
}

void SqliteConnection::ReloadIfSchemaChanged() {
  sqlite3_stmt* stmt = nullptr;
  int version = schema_version_;
  if (sqlite3_prepare_v2(db_, "PRAGMA schema_version", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    version = sqlite3_column_int(stmt, 0);
  }
  sqlite3_finalize(stmt);
  if (version != schema_version_) {
    // Another connection changed the schema: its definitions are in ORA_CATALOG.
    catalog_.Load(db_);
    schema_version_ = version;
    ClearCache();
  }
}

sql::Translation SqliteConnection::Translate(std::string_view sql) {
  ReloadIfSchemaChanged();
  sql::Error error;
  std::optional<sql::Translation> t = sql::Translate(sql, catalog_, TranslatorSession(), &error);
  if (!t) throw Error(ErrorCategory::kInvalidStatement, error.message);
  return std::move(*t);
}

sqlite3_stmt* SqliteConnection::Prepare(const std::string& sqlite_sql, bool persistent) {
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v3(db_, sqlite_sql.c_str(), static_cast<int>(sqlite_sql.size()),
                              persistent ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, &tail);
  ++prepare_count_;
  if (rc != SQLITE_OK) ThrowSqlite(rc, sqlite_sql);
  return stmt;
}

SqliteConnection::Cached* SqliteConnection::FindCached(const std::string& key) {
  for (Cached* entry : recent_) {
    if (entry && *entry->key == key) return entry;
  }
  auto it = cache_.find(key);
  if (it == cache_.end()) return nullptr;
  std::move_backward(recent_.begin(), recent_.end() - 1, recent_.end());
  recent_[0] = it->second.get();
  return recent_[0];
}

void SqliteConnection::Evict() {
  if (cache_.size() < kMaxCachedStatements) return;
  auto victim = cache_.end();
  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    if (!it->second->busy &&
        (victim == cache_.end() || it->second->last_used < victim->second->last_used)) {
      victim = it;
    }
  }
  if (victim == cache_.end()) return;
  sqlite3_finalize(victim->second->stmt);
  recent_ = {};
  cache_.erase(victim);
}

void SqliteConnection::ClearCache() noexcept {
  recent_ = {};
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->second->busy) {
      ++it;  // still running; its run resets it
      continue;
    }
    sqlite3_finalize(it->second->stmt);
    it = cache_.erase(it);
  }
}

void SqliteConnection::ExecRaw(const char* sql) {
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) ThrowSqlite(rc, sql);
}

void SqliteConnection::ThrowSqlite(int rc, std::string_view) {
  std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  if (db_ && in_transaction_ && sqlite3_get_autocommit(db_)) in_transaction_ = false;
  int primary = rc & 0xFF;
  auto detail = [&] {
    size_t colon = message.find(": ");
    return colon == std::string::npos ? message : message.substr(colon + 2);
  };
  switch (primary) {
    case SQLITE_CONSTRAINT:
      switch (rc) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY:
          throw Error(ErrorCategory::kConstraint, sql::OraMessage(sql::Ora::k00001, {detail()}));
        case SQLITE_CONSTRAINT_NOTNULL:
          throw Error(ErrorCategory::kConstraint, sql::OraMessage(sql::Ora::k01400, {detail()}));
        case SQLITE_CONSTRAINT_FOREIGNKEY:
          throw Error(ErrorCategory::kConstraint, sql::OraMessage(sql::Ora::k02291));
        case SQLITE_CONSTRAINT_CHECK:
          throw Error(ErrorCategory::kConstraint, sql::OraMessage(sql::Ora::k02290, {detail()}));
        default:
          throw Error(ErrorCategory::kConstraint, message);
      }
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_MISUSE:
      throw Error(ErrorCategory::kConnection, message);
    case SQLITE_ERROR:
      if (message.find("already exists") != std::string::npos) {
        throw Error(ErrorCategory::kInvalidStatement,
                    sql::OraMessageAbout(sql::Ora::k00955, message));
      }
      throw Error(ErrorCategory::kInvalidStatement, message);
    case SQLITE_READONLY:
    case SQLITE_RANGE:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
      throw Error(ErrorCategory::kInvalidStatement, message);
    default:
      throw Error(ErrorCategory::kOther, message);
  }
}

void SqliteConnection::RecordError(std::exception_ptr error) noexcept { pending_error_ = error; }

Date SqliteConnection::StatementTime() {
  if (depth_ == 0) return clock_();
  if (!statement_time_) statement_time_ = clock_();
  return *statement_time_;
}

int64_t SqliteConnection::NextVal(std::string_view sequence) {
  if (read_only_) {
    throw Error(ErrorCategory::kInvalidStatement,
                sql::OraMessageAbout(sql::Ora::k01031, "consulta somente leitura"));
  }
  if (!catalog_.HasSequence(sequence)) ReloadIfSchemaChanged();
  if (!catalog_.HasSequence(sequence)) {
    throw Error(ErrorCategory::kInvalidStatement, sql::OraMessage(sql::Ora::k02289));
  }
  int64_t value = sequences_.Next(sequence);
  currval_[std::string(sequence)] = value;
  return value;
}

std::optional<int64_t> SqliteConnection::CurrVal(std::string_view sequence) const {
  auto it = currval_.find(sequence);
  if (it == currval_.end()) return std::nullopt;
  return it->second;
}

// The thread's limits on a device statement (db/read_limits.h), set on the connection while
// the statement runs: a progress handler that interrupts it past its time, SQLite's own length
// limit for any one value, and the rows' size counted as they are read. While it lives, the
// connection's functions can ask it whether the time is up (a long call inside one step).
class ReadGuard {
 public:
  ReadGuard(sqlite3* db, bool active, ReadGuard*& slot)
      : db_(db), limits_(active ? CurrentReadLimits() : ReadLimits{}), slot_(slot) {
    if (limits_.time.count() > 0) {
      deadline_ = std::chrono::steady_clock::now() + limits_.time;
      sqlite3_progress_handler(db_, 1000, &ReadGuard::Progress, this);
      previous_ = std::exchange(slot_, this);
    }
    if (limits_.bytes > 0) {
      length_ = sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, -1);
      if (limits_.bytes < static_cast<size_t>(length_)) {
        sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, static_cast<int>(limits_.bytes));
      }
    }
  }
  ~ReadGuard() {
    if (limits_.time.count() > 0) {
      sqlite3_progress_handler(db_, 0, nullptr, nullptr);
      slot_ = previous_;
    }
    if (limits_.bytes > 0) sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, length_);
  }
  ReadGuard(const ReadGuard&) = delete;
  ReadGuard& operator=(const ReadGuard&) = delete;

  // Counts a read row; throws once the rows pass the size limit.
  void Count(const std::vector<Value>& row) {
    if (limits_.bytes == 0) return;
    for (const Value& cell : row) {
      const auto* text = std::get_if<std::string>(&cell);
      bytes_ += text ? text->size() + 8 : 8;
    }
    if (bytes_ > limits_.bytes) TooLarge();
  }
  // Throws the limit's error when `rc` ended the statement because of a limit.
  void Check(int rc) const {
    if (rc == SQLITE_INTERRUPT && timed_out_) TimedOut();
    if (rc == SQLITE_TOOBIG && limits_.bytes > 0) TooLarge();
  }
  // Throws the time limit's error once the statement is past its time.
  void CheckTime() {
    if (std::chrono::steady_clock::now() < deadline_) return;
    timed_out_ = true;
    TimedOut();
  }

 private:
  [[noreturn]] void TimedOut() const {
    throw Error(ErrorCategory::kOther, "Consulta interrompida: excedeu o tempo limite de " +
                                           std::to_string(limits_.time.count()) + " ms");
  }
  [[noreturn]] void TooLarge() const {
    throw Error(ErrorCategory::kOther, "Consulta interrompida: resposta maior que o limite de " +
                                           std::to_string(limits_.bytes) + " bytes");
  }
  static int Progress(void* self) {
    auto* guard = static_cast<ReadGuard*>(self);
    if (std::chrono::steady_clock::now() < guard->deadline_) return 0;
    guard->timed_out_ = true;
    return 1;
  }

  sqlite3* db_;
  ReadLimits limits_;
  ReadGuard*& slot_;
  ReadGuard* previous_ = nullptr;
  std::chrono::steady_clock::time_point deadline_{};
  int length_ = 0;
  size_t bytes_ = 0;
  bool timed_out_ = false;
};

void SqliteConnection::CheckDeadline() {
  if (read_guard_) read_guard_->CheckTime();
}

SqliteConnection::Outcome SqliteConnection::Run(std::string_view sql, const Binds& binds,
                                                Mode mode) {
  base::DatabaseTimer timer;
  CheckOpen();
  sql::Error shape_error;
  // Valid until the next statement's shape is made: a routine body run by this statement makes
  // its own, so the shape is read only before the statement steps (see below).
  const sql::Shape* shape = shapes_.Make(sql, &shape_error);
  if (!shape) throw Error(ErrorCategory::kInvalidStatement, shape_error.message);

  // The values bound to the statement; declared before `run`, which resets the statement when
  // it ends, so they outlive the binding.
  boost::container::small_vector<Value, 4> bound;
  StatementRun run(*this, *shape, sql);
  const sql::Translation& t = run.translation();
  sqlite3_stmt* stmt = run.stmt();
  if (mode == Mode::kReadOnly &&
      (t.kind != sql::StatementKind::kSelect || (stmt && !sqlite3_stmt_readonly(stmt)))) {
    throw Error(ErrorCategory::kInvalidStatement, "Somente uma consulta (SELECT) é permitida");
  }

  // Depth and statement time: SYSDATE is fixed at the first call within the outermost statement.
  struct Depth {
    SqliteConnection& c;
    explicit Depth(SqliteConnection& c) : c(c) {
      if (c.depth_++ == 0) c.statement_time_.reset();
    }
    ~Depth() { --c.depth_; }
  } depth(*this);

  if (stmt) {
    int count = sqlite3_bind_parameter_count(stmt);
    std::vector<const Bind*> positional;
    for (const Bind& b : binds) {
      if (b.name.empty()) positional.push_back(&b);
    }
    size_t bind_ordinal = 0;
    bound.reserve(t.parameters.size());  // never reallocated: bound texts must not move
    for (size_t i = 0; i < t.parameters.size() && static_cast<int>(i) < count; ++i) {
      const sql::Parameter& p = t.parameters[i];
      Value value;
      if (p.kind == sql::Parameter::Kind::kLiteral) {
        const sql::Literal& literal = shape->literals.at(p.literal_index);
        value = literal.kind == sql::Literal::Kind::kNumber ? ParseSqlNumber(literal.text)
                                                            : Value(literal.text);
      } else {
        const Bind* found = nullptr;
        for (const Bind& b : binds) {
          std::string_view name = b.name;
          if (name.starts_with(':')) name.remove_prefix(1);
          if (Upper(name) == p.bind_name) found = &b;
        }
        if (!found && bind_ordinal < positional.size()) found = positional[bind_ordinal];
        ++bind_ordinal;
        if (!found) {
          throw Error(ErrorCategory::kInvalidStatement,
                      sql::OraMessageAbout(sql::Ora::k01008, ":" + p.bind_name));
        }
        value = found->value;
      }
      // Reading the clock costs a time-zone conversion: only text read as a date needs it.
      bool needs_now = p.type == sql::Type::kDate && std::holds_alternative<std::string>(value);
      bound.push_back(
          ToDeclaredType(value, p.type, session_, needs_now ? StatementTime() : Date{}));
      BindValue(stmt, static_cast<int>(i) + 1, bound.back());
    }
  }
  shape = nullptr;  // a routine body stepping below may make other shapes

  bool definition = IsDefinition(t.kind);
  if (definition) ExecRaw("SAVEPOINT ora_definition");
  bool query_only = mode == Mode::kReadOnly;
  if (query_only) {
    ExecRaw("PRAGMA query_only=1");
    read_only_ = true;
  }
  Outcome out;
  out.kind = t.kind;
  int rc = SQLITE_DONE;
  ReadGuard limits(db_, query_only, read_guard_);
  try {
    if (stmt) {
      int columns = sqlite3_column_count(stmt);
      const bool typed = static_cast<int>(t.result_columns.size()) == columns;
      std::vector<Column>& known = run.columns();
      if (typed && columns > 0 && static_cast<int>(known.size()) == columns) {
        out.rows.columns = known;  // the typed columns of this statement, made once
      } else if (columns > 0) {
        out.rows.columns.reserve(columns);
        for (int i = 0; i < columns; ++i) {
          Column column;
          if (typed) {
            column.name = t.result_columns[i].name;  // upper case from the translator
            column.type = ToColumnType(t.result_columns[i].type);
            column.size = t.result_columns[i].size;
          } else {
            const char* name = sqlite3_column_name(stmt, i);
            column.name = Upper(name ? name : "");
          }
          out.rows.columns.push_back(std::move(column));
        }
        if (typed) known = out.rows.columns;
      }
      pending_error_ = nullptr;
      if (columns > 0) out.rows.rows.reserve(4);  // most child statements give a row or two
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (columns == 0) continue;
        std::vector<Value>& row = out.rows.rows.emplace_back();
        row.reserve(columns);
        for (int i = 0; i < columns; ++i) {
          AppendCell(row, stmt, i, typed ? t.result_columns[i].type : sql::Type::kUnknown,
                     session_);
        }
        limits.Count(row);
      }
      if (rc != SQLITE_DONE) {
        limits.Check(rc);
        if (rc == SQLITE_INTERRUPT) CheckDeadline();  // a routine body's statement timed out
        if (pending_error_) {
          std::exception_ptr error = std::exchange(pending_error_, nullptr);
          if (db_ && in_transaction_ && sqlite3_get_autocommit(db_)) in_transaction_ = false;
          RethrowAsDbError(error);
        }
        ThrowSqlite(rc, {});
      }
      if (t.kind == sql::StatementKind::kInsert || t.kind == sql::StatementKind::kUpdate ||
          t.kind == sql::StatementKind::kDelete) {
        out.changes = sqlite3_changes64(db_);
      }
    }
    if (definition) {
      AfterDefinition(t, sql);
      ExecRaw("RELEASE ora_definition");
    }
  } catch (...) {
    if (query_only) {
      sqlite3_exec(db_, "PRAGMA query_only=0", nullptr, nullptr, nullptr);
      read_only_ = false;
    }
    if (definition && !sqlite3_get_autocommit(db_)) {
      sqlite3_exec(db_, "ROLLBACK TO ora_definition; RELEASE ora_definition", nullptr, nullptr,
                   nullptr);
    }
    throw;
  }
  if (query_only) {
    ExecRaw("PRAGMA query_only=0");
    read_only_ = false;
  }
  // Columns of unknown type take the kind of their first value.
  for (size_t i = 0; i < out.rows.columns.size(); ++i) {
    if (static_cast<int>(t.result_columns.size()) == static_cast<int>(out.rows.columns.size()) &&
        t.result_columns[i].type != sql::Type::kUnknown) {
      continue;
    }
    for (const auto& row : out.rows.rows) {
      if (std::holds_alternative<std::monostate>(row[i])) continue;
      if (std::holds_alternative<int64_t>(row[i]) || std::holds_alternative<double>(row[i])) {
        out.rows.columns[i].type = ColumnType::kNumber;
      }
      break;
    }
  }
  return out;
}

void SqliteConnection::AfterDefinition(const sql::Translation& t, std::string_view oracle_sql) {
  if (t.defined_table) catalog_.AddTable(db_, *t.defined_table);
  if (t.defined_sequence) {
    auto [start, increment] = SequenceOptions(oracle_sql);
    sequences_.Create(Upper(*t.defined_sequence), start, increment);
    catalog_.AddSequence(db_, *t.defined_sequence);
  }
  // Translations may depend on what was just defined.
  ClearCache();
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA schema_version", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    schema_version_ = sqlite3_column_int(stmt, 0);
  }
  sqlite3_finalize(stmt);
}

ResultSet SqliteConnection::Query(std::string_view sql, const Binds& binds) {
  return Run(sql, binds, Mode::kQuery).rows;
}

int64_t SqliteConnection::Execute(std::string_view sql, const Binds& binds) {
  return Run(sql, binds, Mode::kExecute).changes;
}

SqliteConnection::Outcome SqliteConnection::Run(std::string_view sql, const Binds& binds) {
  return Run(sql, binds, Mode::kExecute);
}

ResultSet SqliteConnection::QueryReadOnly(std::string_view sql, const Binds& binds) {
  return Run(sql, binds, Mode::kReadOnly).rows;
}

std::string SqliteConnection::Explain(std::string_view sql) {
  CheckOpen();
  return Translate(sql).sqlite_sql;
}

std::unique_ptr<Procedure> SqliteConnection::PrepareProcedure(std::string_view name) {
  CheckOpen();
  const Routine* routine = routines_.Find(name);
  if (!routine || !routine->procedure) {
    throw Error(ErrorCategory::kInvalidStatement,
                sql::OraMessage(sql::Ora::kPls00201, {Upper(name)}));
  }
  return std::make_unique<SqliteProcedure>(*this, *routine);
}

void SqliteConnection::Begin() {
  CheckOpen();
  if (in_transaction_) {
    throw Error(ErrorCategory::kOther, "A transaction is already open on this connection");
  }
  // Writers of this process take turns at the file's gate first (writer_gate.h).
  if (writer_gate_ && !gate_held_) {
    if (!writer_gate_->Enter(std::chrono::milliseconds(kBusyTimeoutMs))) {
      throw Error(ErrorCategory::kOther, "database is locked");
    }
    gate_held_ = true;
  }
  // IMMEDIATE takes the write lock now, so two sessions never deadlock upgrading read locks.
  try {
    ExecRaw("BEGIN IMMEDIATE");
  } catch (...) {
    LeaveWriterGate();
    throw;
  }
  in_transaction_ = true;
}

void SqliteConnection::Commit() {
  CheckOpen();
  if (!in_transaction_) return;
  if (!sqlite3_get_autocommit(db_)) ExecRaw("COMMIT");  // a failed COMMIT keeps the gate
  in_transaction_ = false;
  LeaveWriterGate();
}

void SqliteConnection::Rollback() noexcept {
  if (db_ && !sqlite3_get_autocommit(db_)) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  in_transaction_ = false;
  LeaveWriterGate();
}

void SqliteConnection::LeaveWriterGate() noexcept {
  if (!gate_held_) return;
  gate_held_ = false;
  writer_gate_->Leave();
}

}  // namespace db::sqlite
