// FDConnection: the database connection of the module's current call. The first use within a
// call borrows one from the data module's pool; the call's end gives it back (rolled back if the
// call left a transaction open). Between calls a session holds no connection, so an idle session
// costs no database session and no file descriptor.
//
// Used like the pointer it replaced: `*FDConnection`, `FDConnection->Query(...)`. Like the
// module, used by one call at a time.
#pragma once

#include <memory>

#include "db/connection.h"
#include "db/connection_pool.h"

namespace infra {
class TDmDados;
}

namespace server {

class CallConnection {
 public:
  // `dados` must outlive the object; its pool is looked up on every borrow.
  explicit CallConnection(const infra::TDmDados& dados) : dados_(dados) {}

  // The call's connection, borrowed when the call has none yet. Throws db::Error when none can
  // be had (the database cannot be reached, or the pool stayed full too long).
  db::Connection& operator*() { return Borrow(); }
  db::Connection* operator->() { return &Borrow(); }
  db::Connection& Borrow();
  db::Connection* get() { return &Borrow(); }

  // Whether the current call holds a borrowed connection.
  bool Borrowed() const { return static_cast<bool>(lease_); }
  // Gives the borrowed connection back (the call ended).
  void Release() noexcept { lease_.Release(); }

  // From now on every call uses `connection` instead of borrowing (tests and benchmarks hand in
  // a recording or fake connection this way). A borrowed connection goes back first.
  CallConnection& operator=(std::unique_ptr<db::Connection> connection) {
    lease_.Release();
    fixed_ = std::move(connection);
    return *this;
  }

 private:
  const infra::TDmDados& dados_;
  db::PooledConnection lease_;
  std::unique_ptr<db::Connection> fixed_;
};

}  // namespace server
