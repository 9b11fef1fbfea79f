// The driver-neutral database interface. A Connection is used by one thread at a time; the
// server lends one to each call from a pool (connection_pool.h). This header is the contract
// between the server and the drivers (sqlite, Oracle OCI); drivers live in sub-folders named
// after the engine.
// Every failure is a db::Error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/error.h"
#include "db/result_set.h"
#include "db/session_settings.h"
#include "db/value.h"

namespace db {

// The account a connection opens with. `database` chooses the engine: "sqlite:<path>" is the
// embedded ERP file, anything else is an Oracle TNS name.
struct Account {
  std::string user;
  std::string password;
  std::string database;
};

// A named bind (":COD" is named "COD"); text, integer, float or date. An empty text is null.
// A bind with an empty name is positional: the n-th of them goes to the statement's n-th bind
// parameter, whatever its name (for statements whose text comes from the database).
struct Bind {
  std::string name;
  Value value;
};
using Binds = std::vector<Bind>;

// A stored procedure prepared by name ("PCK_GESTAO_WEB.P_GERA_PEDIDO"); parameters are set and
// read by zero-based position. Unset positions pass null; after Execute() the output positions
// hold what the procedure returned.
class Procedure {
 public:
  virtual ~Procedure() = default;
  virtual size_t ParamCount() const = 0;
  virtual void Set(size_t position, Value value) = 0;
  virtual const Value& Get(size_t position) const = 0;
  virtual void Execute() = 0;
};

class Connection {
 public:
  virtual ~Connection() = default;

  // Opens with `account`, closing any open session first.
  virtual void Open(const Account& account) = 0;
  virtual void Close() noexcept = 0;
  virtual bool IsConnected() const noexcept = 0;

  // Runs an Oracle statement and fetches all its rows.
  virtual ResultSet Query(std::string_view sql, const Binds& binds = {}) = 0;
  // Runs a statement that returns no rows; answers the rows affected.
  virtual int64_t Execute(std::string_view sql, const Binds& binds = {}) = 0;
  // Runs `sql` once per element of `rows`, each binding the same names in the same order;
  // answers the rows affected in all. An engine may send many rows in one round trip; run it in
  // a transaction, since a failing row leaves the rows before it done. By default, one
  // Execute() per row.
  virtual int64_t ExecuteMany(std::string_view sql, const std::vector<Binds>& rows);
  // Runs one SELECT that cannot write or lock anything (statement text from a device or written
  // by the ERP's users), with `binds`. Inside an open transaction it sees that transaction's
  // writes and leaves the transaction as it found it.
  virtual ResultSet QueryReadOnly(std::string_view sql, const Binds& binds = {}) = 0;

  virtual std::unique_ptr<Procedure> PrepareProcedure(std::string_view name) = 0;

  // Outside Begin()/Commit() every statement commits on its own.
  virtual void Begin() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() noexcept = 0;
  virtual bool InTransaction() const noexcept = 0;
};

// A closed connection whose engine is chosen when Open() sees the account's database text.
// `session` holds the conventions the connection works under (the Brazilian defaults).
std::unique_ptr<Connection> NewConnection();
std::unique_ptr<Connection> NewConnection(const SessionSettings& session);
// A connection opened with `account`. Throws db::Error.
std::unique_ptr<Connection> OpenConnection(const Account& account,
                                           const SessionSettings& session = {});

// Creates the empty database that `database` names; only the embedded engine can
// ("sqlite:<path>", see sqlite::CreateDatabase). Opening never creates a database: only
// `syncserver demo` and `syncserver erp generate` make one. Throws db::Error.
void CreateDatabase(std::string_view database);

// Begins on construction; rolls back on destruction unless Commit() was called.
class Transaction {
 public:
  explicit Transaction(Connection& connection) : connection_(connection) { connection_.Begin(); }
  ~Transaction() {
    if (!done_) connection_.Rollback();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit() {
    connection_.Commit();
    done_ = true;
  }

 private:
  Connection& connection_;
  bool done_ = false;
};

}  // namespace db
