/*
 * Gives callers one Connection type whose database engine is chosen when it opens. A database name
 * starting with "sqlite:" opens the embedded engine, and any other name opens Oracle. Every query,
 * statement and transaction call goes through Get(), which throws unless the chosen engine reports
 * itself connected. Opening replaces any engine chosen earlier.
 */
#include "db/connection.h"

#include "db/oracle/oracle_connection.h"
#include "db/sqlite/sqlite_connection.h"

namespace db {
namespace {

constexpr std::string_view kSqlitePrefix = "sqlite:";

// Chooses the engine on Open(); until then behaves as a closed connection.
class EngineSelectingConnection final : public Connection {
 public:
  explicit EngineSelectingConnection(SessionSettings session) : session_(std::move(session)) {}
  void Open(const Account& account) override {
    // Closing first drops any engine from an earlier Open, so reopening can switch engines.
    Close();
    if (account.database.starts_with(kSqlitePrefix)) {
      impl_ = std::make_unique<sqlite::SqliteConnection>(session_);
    } else {
      impl_ = std::make_unique<oracle::OracleConnection>(session_);
    }
    impl_->Open(account);
  }
  void Close() noexcept override {
    if (impl_) impl_->Close();
    impl_.reset();
  }
  bool IsConnected() const noexcept override { return impl_ && impl_->IsConnected(); }
  ResultSet Query(std::string_view sql, const Binds& binds) override {
    return Get().Query(sql, binds);
  }
  int64_t Execute(std::string_view sql, const Binds& binds) override {
    return Get().Execute(sql, binds);
  }
  int64_t ExecuteMany(std::string_view sql, const std::vector<Binds>& rows) override {
    return Get().ExecuteMany(sql, rows);
  }
  ResultSet QueryReadOnly(std::string_view sql, const Binds& binds) override {
    return Get().QueryReadOnly(sql, binds);
  }
  std::unique_ptr<Procedure> PrepareProcedure(std::string_view name) override {
    return Get().PrepareProcedure(name);
  }
  void Begin() override { Get().Begin(); }
  void Commit() override { Get().Commit(); }
  // Unlike the other calls, this does nothing when no engine exists, so rollback paths never
  // throw.
  void Rollback() noexcept override {
    if (impl_) impl_->Rollback();
  }
  bool InTransaction() const noexcept override { return impl_ && impl_->InTransaction(); }

 private:
  // This throws a connection error before Open, after Close, or once the engine reports itself
  // disconnected.
  Connection& Get() {
    if (!IsConnected()) throw Error(ErrorCategory::kConnection, "Connection is not open");
    return *impl_;
  }
  SessionSettings session_;
  std::unique_ptr<Connection> impl_;
};

}  // namespace

// The default runs each row as its own Execute and sums the changed-row counts; an empty list
// returns 0.
int64_t Connection::ExecuteMany(std::string_view sql, const std::vector<Binds>& rows) {
  int64_t changed = 0;
  for (const Binds& binds : rows) changed += Execute(sql, binds);
  return changed;
}

// Any failure in Open propagates, so the caller never gets an unopened connection.
std::unique_ptr<Connection> OpenConnection(const Account& account, const SessionSettings& session) {
  std::unique_ptr<Connection> connection = NewConnection(session);
  connection->Open(account);
  return connection;
}

void CreateDatabase(std::string_view database) {
  if (!database.starts_with(kSqlitePrefix)) {
    throw Error(ErrorCategory::kConnection,
                "only an embedded database can be created: '" + std::string(database) + "'");
  }
  // The prefix is stripped before the path is handed on, so "sqlite:/tmp/a.db" creates
  // "/tmp/a.db".
  sqlite::CreateDatabase(std::string(database.substr(kSqlitePrefix.size())));
}

// This uses default session settings.
std::unique_ptr<Connection> NewConnection() { return NewConnection(SessionSettings{}); }

std::unique_ptr<Connection> NewConnection(const SessionSettings& session) {
  return std::make_unique<EngineSelectingConnection>(session);
}

}  // namespace db
