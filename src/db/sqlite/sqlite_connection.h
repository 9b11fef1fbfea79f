// The embedded engine: a SQLite file holding the ERP, reached through the Oracle-dialect
// translator. The database text is "sqlite:<path>"; the file must exist (CreateDatabase makes
// one), except ":memory:", a private database made on opening.
//
// Every statement is split into its shape and literals (sql::MakeShape); a shape is translated
// and prepared once per connection and kept in a bounded cache, its literals and the caller's
// binds bound as parameters converted to the types the statement expects there. DDL also records
// the Oracle definition in the file's catalog. Sequences live in a sidecar file (see
// SequenceStore). Used by one thread at a time, like every Connection.
#pragma once

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "db/connection.h"
#include "db/session_settings.h"
#include "db/sqlite/oracle_functions.h"
#include "db/sqlite/sequence_store.h"
#include "db/sqlite/sqlite_catalog.h"
#include "sql/shape_cache.h"
#include "sql/translator.h"

namespace db::sqlite {

class ReadGuard;
class WriterGate;

// Creates an empty embedded ERP file at `path` (its catalog, DUAL, the WAL journal mode). Throws
// db::Error when the file exists or cannot be made.
void CreateDatabase(const std::string& path);

class SqliteConnection final : public Connection, private RuntimeContext {
 public:
  explicit SqliteConnection(SessionSettings session = {},
                            const RoutineRegistry& routines = RoutineRegistry::Global());
  ~SqliteConnection() override;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  void Open(const Account& account) override;
  void Close() noexcept override;
  bool IsConnected() const noexcept override { return db_ != nullptr; }

  ResultSet Query(std::string_view sql, const Binds& binds) override;
  int64_t Execute(std::string_view sql, const Binds& binds) override;
  ResultSet QueryReadOnly(std::string_view sql, const Binds& binds = {}) override;
  std::unique_ptr<Procedure> PrepareProcedure(std::string_view name) override;
  void Begin() override;
  void Commit() override;
  void Rollback() noexcept override;
  bool InTransaction() const noexcept override { return in_transaction_; }

  // Runs any statement and says what it was: its kind, its rows (SELECT), rows affected (DML).
  struct Outcome {
    sql::StatementKind kind = sql::StatementKind::kSelect;
    ResultSet rows;
    int64_t changes = 0;
  };
  Outcome Run(std::string_view sql, const Binds& binds = {});

  // The SQLite text `sql` translates to (for `syncserver sql --explain`). Throws db::Error.
  std::string Explain(std::string_view sql);
  // The clock SYSDATE reads (local time by default); tests set a fixed one.
  void SetClock(std::function<Date()> clock) { clock_ = std::move(clock); }
  // The ERP routines this connection calls.
  const RoutineRegistry& Routines() const { return routines_; }
  // SQLite statements prepared since Open() (the cache's effect is visible here).
  int64_t PrepareCount() const { return prepare_count_; }

 private:
  struct Cached {
    sql::Translation translation;
    sqlite3_stmt* stmt = nullptr;
    bool busy = false;  // running now (a routine body may re-enter the same shape)
    uint64_t last_used = 0;
    const std::string* key = nullptr;  // its key in cache_, once there
    std::vector<Column> columns;       // the result's columns when typed, made on first use
  };
  // The cached statement of shape key `key`, or nullptr. The last few found are checked first:
  // a list alternates between a couple of child statements, whose keys are long to hash.
  Cached* FindCached(const std::string& key);
  enum class Mode { kQuery, kExecute, kReadOnly };
  class StatementRun;
  class SqliteProcedure;
  friend class SqliteProcedure;

  Outcome Run(std::string_view sql, const Binds& binds, Mode mode);
  sql::Translation Translate(std::string_view sql);
  void ReloadIfSchemaChanged();
  sqlite3_stmt* Prepare(const std::string& sqlite_sql, bool persistent);
  void Evict();
  void ClearCache() noexcept;
  void AfterDefinition(const sql::Translation& translation, std::string_view oracle_sql);
  void ExecRaw(const char* sql);
  [[noreturn]] void ThrowSqlite(int rc, std::string_view context);
  sql::Session TranslatorSession() const;
  void CheckOpen() const;
  void LeaveWriterGate() noexcept;

  // RuntimeContext
  const SessionSettings& Session() const override { return session_; }
  Date StatementTime() override;
  int64_t NextVal(std::string_view sequence) override;
  std::optional<int64_t> CurrVal(std::string_view sequence) const override;
  std::string_view User() const override { return user_; }
  Connection& Owner() override { return *this; }
  void RecordError(std::exception_ptr error) noexcept override;
  void CheckDeadline() override;

  SessionSettings session_;
  std::string user_;  // USER, upper case
  const RoutineRegistry& routines_;
  SqliteCatalog catalog_;
  SequenceStore sequences_;
  std::function<Date()> clock_;
  sqlite3* db_ = nullptr;
  std::shared_ptr<WriterGate> writer_gate_;  // null for a memory database
  bool gate_held_ = false;                   // from Begin() to the end of the transaction
  bool in_transaction_ = false;
  bool read_only_ = false;  // a QueryReadOnly statement is running
  int depth_ = 0;           // statements running (routine bodies nest)
  std::optional<Date> statement_time_;
  std::exception_ptr pending_error_;
  ReadGuard* read_guard_ = nullptr;  // the running device statement's limits, when timed
  sql::ShapeCache shapes_;
  std::unordered_map<std::string, std::unique_ptr<Cached>> cache_;
  std::array<Cached*, 4> recent_{};  // cleared whenever an entry leaves cache_
  uint64_t use_counter_ = 0;
  int64_t prepare_count_ = 0;
  int schema_version_ = -1;
  std::map<std::string, int64_t, std::less<>> currval_;
};

}  // namespace db::sqlite
