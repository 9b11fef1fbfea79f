// The production engine: an Oracle database reached through OCI. The database text is a TNS
// name ("ERP") or an Easy Connect string ("dbhost:1521/ERP"), optionally prefixed "oracle:".
//
// Open() borrows a session from the account's SessionPool and Close() gives it back, so the
// connection pool above decides how long a session is held. Statements go to Oracle as written
// (no translation) through the session's statement cache; named binds (":COD") and positional
// ones; NUMBER is fetched in Oracle's own form and converted exactly (oracle_types.h), DATE to
// db::Date, CLOB to text and BLOB to its bytes. Errors are db::Errors carrying Oracle's text
// ("ORA-00942: ..."). A lost session (ORA-03113 and kin) leaves the connection closed, and its
// session is dropped from the pool instead of being lent again. Every round trip is bounded by
// DriverOptions::call_timeout (ORA-03156), a device statement by its own limit as a whole.
// Used by one thread at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "db/connection.h"
#include "db/oracle/oci_handles.h"
#include "db/oracle/session_pool.h"

namespace db::oracle {

inline constexpr std::string_view kOraclePrefix = "oracle:";

class OracleConnection final : public Connection {
 public:
  static constexpr size_t kArrayRows = 1000;

  explicit OracleConnection(SessionSettings session = {});
  ~OracleConnection() override;
  OracleConnection(const OracleConnection&) = delete;
  OracleConnection& operator=(const OracleConnection&) = delete;

  void Open(const Account& account) override;
  void Close() noexcept override;
  bool IsConnected() const noexcept override { return handles_.svc && !handles_.lost; }

  ResultSet Query(std::string_view sql, const Binds& binds) override;
  int64_t Execute(std::string_view sql, const Binds& binds) override;
  // The rows go in arrays, up to kArrayRows per round trip, when their binds allow (see
  // Statement::BindArrays); else one by one.
  int64_t ExecuteMany(std::string_view sql, const std::vector<Binds>& rows) override;
  // One SELECT in a read-only transaction (inside an open one: between a savepoint and the
  // rollback to it), within DriverOptions' time and reply-size limits.
  ResultSet QueryReadOnly(std::string_view sql, const Binds& binds = {}) override;
  std::unique_ptr<Procedure> PrepareProcedure(std::string_view name) override;
  void Begin() override;
  void Commit() override;
  void Rollback() noexcept override;
  bool InTransaction() const noexcept override { return in_transaction_; }

 private:
  class OracleProcedure;

  // Prepares `sql`, binds, executes, and hands the statement to `then`.
  template <typename Then>
  auto Run(std::string_view sql, const Binds& binds, Then then);
  std::vector<ProcedureArgument> LookUpArguments(const std::string& name);
  void SetUpSession();
  void CheckOpen() const;
  const OciLibrary& Oci() const { return *handles_.oci; }

  SessionSettings session_;
  DriverOptions options_;
  std::shared_ptr<SessionPool> pool_;
  OciHandles handles_;
  std::string tag_;  // the pool's tag of a session set up with session_
  bool in_transaction_ = false;
};

}  // namespace db::oracle
