// Connections lent per call. A call borrows a connection when it first needs the database and
// gives it back when it ends, so a session holds none between calls: idle sessions cost no
// database session, no file descriptor and no parsed schema.
//
// The engine's side of a pool is the pair Acquire()/Release(). LocalPool keeps a bounded set of
// connections opened by a factory (the embedded engine, any driver without a pool of its own);
// an Oracle driver puts an OCI session pool behind the same pair (OCISessionGet with a timed
// wait, OCISessionRelease, OCI_SESSRLS_DROPSESS for a session that must not be lent again).
//
// Per-connection set-up (session conventions, registered functions, the statement cache) is done
// when a connection opens, so once per pooled connection, not once per session or call.
//
// Thread-safe: Borrow() may be called from any thread; a PooledConnection is used by one thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "db/connection.h"

namespace db {

struct PoolOptions {
  // Connections open at most; a call that finds all of them lent waits.
  size_t size = 8;
  // The longest a call waits for a free connection before it fails.
  std::chrono::milliseconds wait{30'000};
};

class ConnectionPool;

// A borrowed connection, given back when the handle is released or destroyed. Going back, a
// transaction still open is rolled back, so no call ever sees another call's uncommitted work;
// a connection that broke (closed, failed with ErrorCategory::kConnection, or could not roll
// back) is dropped and the pool opens a fresh one when next needed.
class PooledConnection {
 public:
  PooledConnection() noexcept;
  ~PooledConnection();
  PooledConnection(PooledConnection&& other) noexcept;
  PooledConnection& operator=(PooledConnection&& other) noexcept;
  PooledConnection(const PooledConnection&) = delete;
  PooledConnection& operator=(const PooledConnection&) = delete;

  // REQUIRES: the handle holds a connection.
  Connection& operator*() const;
  Connection* operator->() const;
  explicit operator bool() const { return lent_ != nullptr; }

  // Gives the connection back now (nothing when the handle is empty).
  void Release() noexcept;

 private:
  friend class ConnectionPool;
  class Lent;
  PooledConnection(std::shared_ptr<ConnectionPool> pool, std::unique_ptr<Connection> connection);

  std::shared_ptr<ConnectionPool> pool_;
  std::unique_ptr<Lent> lent_;
};

class ConnectionPool : public std::enable_shared_from_this<ConnectionPool> {
 public:
  virtual ~ConnectionPool() = default;

  // An open connection for the calling call. Throws db::Error (kConnection) when none can be
  // opened, or when none came free within the pool's wait time.
  PooledConnection Borrow();

  struct Stats {
    size_t open = 0;  // connections open now, lent or idle
    size_t lent = 0;
  };
  virtual Stats stats() const = 0;

 protected:
  // The engine's side. Acquire() answers an open connection or throws db::Error; Release()
  // takes it back, `reusable` false when it must be closed instead of lent again. A connection
  // handed to Release() has no open transaction.
  virtual std::unique_ptr<Connection> Acquire() = 0;
  virtual void Release(std::unique_ptr<Connection> connection, bool reusable) noexcept = 0;

 private:
  friend class PooledConnection;
};

// The pool of any driver that has none of its own: up to options.size connections from
// `open`, opened when first needed and kept open while they stay sound.
class LocalPool final : public ConnectionPool {
 public:
  using Opener = std::function<std::unique_ptr<Connection>()>;
  LocalPool(Opener open, PoolOptions options);
  ~LocalPool() override;

  Stats stats() const override;

 protected:
  std::unique_ptr<Connection> Acquire() override;
  void Release(std::unique_ptr<Connection> connection, bool reusable) noexcept override;

 private:
  Opener open_;
  PoolOptions options_;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Connection>> idle_;
  size_t open_count_ = 0;  // idle, lent, and being opened
};

// The pool for `account`, the engine chosen by its database text as NewConnection() does.
// Nothing is opened until the first Borrow().
std::shared_ptr<ConnectionPool> NewConnectionPool(const Account& account,
                                                  const PoolOptions& options,
                                                  const SessionSettings& session = {});

}  // namespace db
