/*
 * Lends pooled connections through a wrapper that forwards each call and watches for
 * connection-category errors, then hands the connection back to its pool with a verdict on reuse.
 * Borrow() times Acquire() and wraps the result in a PooledConnection that holds a shared_ptr to
 * the pool, so the pool outlives every handle. The handle's destructor or Release() calls
 * Lent::Reclaim() and then the pool's Release(). LocalPool counts open, idle, lent and
 * being-opened connections under one mutex, waits on a condition variable once the count reaches
 * its size, and opens new connections outside the lock.
 */
#include "db/connection_pool.h"

#include <chrono>
#include <string>
#include <utility>

#include "base/event_counts.h"

namespace db {

// What the borrower uses: forwards to the pooled connection and notes a failure that says the
// connection itself is gone, so it is not lent again.
class PooledConnection::Lent final : public Connection {
 public:
  explicit Lent(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

  // Runs `run`, noting a failure of the connection itself.
  template <class F>
  decltype(auto) Watch(F&& run) {
    try {
      return run();
    } catch (const Error& e) {
      // Only kConnection marks the connection broken; a constraint or syntax error leaves it fit
      // to lend again, and the error is rethrown unchanged either way.
      if (e.category() == ErrorCategory::kConnection) broken_ = true;
      throw;
    }
  }

  void Open(const Account& account) override {
    Watch([&] { connection_->Open(account); });
  }
  void Close() noexcept override { connection_->Close(); }
  bool IsConnected() const noexcept override { return connection_->IsConnected(); }
  ResultSet Query(std::string_view sql, const Binds& binds) override {
    return Watch([&] { return connection_->Query(sql, binds); });
  }
  int64_t Execute(std::string_view sql, const Binds& binds) override {
    return Watch([&] { return connection_->Execute(sql, binds); });
  }
  int64_t ExecuteMany(std::string_view sql, const std::vector<Binds>& rows) override {
    return Watch([&] { return connection_->ExecuteMany(sql, rows); });
  }
  ResultSet QueryReadOnly(std::string_view sql, const Binds& binds) override {
    return Watch([&] { return connection_->QueryReadOnly(sql, binds); });
  }
  std::unique_ptr<Procedure> PrepareProcedure(std::string_view name) override {
    // The prepare itself is watched, and the returned WatchedProcedure keeps a reference to this
    // Lent, so a failing Execute() of the procedure also marks the connection broken.
    return std::make_unique<WatchedProcedure>(
        *this, Watch([&] { return connection_->PrepareProcedure(name); }));
  }
  void Begin() override {
    Watch([&] { connection_->Begin(); });
  }
  void Commit() override {
    Watch([&] { connection_->Commit(); });
  }
  void Rollback() noexcept override { connection_->Rollback(); }
  bool InTransaction() const noexcept override { return connection_->InTransaction(); }

  // Rolls back what the call left open and answers the connection with whether it may be lent
  // again.
  std::pair<std::unique_ptr<Connection>, bool> Reclaim() noexcept {
    // Rollback() is noexcept and reports nothing, so InTransaction() is read again below: a
    // transaction the rollback could not end makes the connection unreusable rather than lending
    // it with another call's work still open.
    if (connection_->InTransaction()) connection_->Rollback();
    bool reusable = !broken_ && connection_->IsConnected() && !connection_->InTransaction();
    return {std::move(connection_), reusable};
  }

 private:
  class WatchedProcedure final : public Procedure {
   public:
    WatchedProcedure(Lent& owner, std::unique_ptr<Procedure> procedure)
        : owner_(owner), procedure_(std::move(procedure)) {}
    size_t ParamCount() const override { return procedure_->ParamCount(); }
    void Set(size_t position, Value value) override { procedure_->Set(position, std::move(value)); }
    const Value& Get(size_t position) const override { return procedure_->Get(position); }
    void Execute() override {
      owner_.Watch([&] { procedure_->Execute(); });
    }

   private:
    Lent& owner_;
    std::unique_ptr<Procedure> procedure_;
  };

  std::unique_ptr<Connection> connection_;
  bool broken_ = false;
};

PooledConnection::PooledConnection(std::shared_ptr<ConnectionPool> pool,
                                   std::unique_ptr<Connection> connection)
    : pool_(std::move(pool)), lent_(std::make_unique<Lent>(std::move(connection))) {}

PooledConnection::PooledConnection() noexcept = default;
PooledConnection::~PooledConnection() { Release(); }

// Requires a non-empty handle; an empty or moved-from handle has no Lent to return.
Connection& PooledConnection::operator*() const { return *lent_; }
Connection* PooledConnection::operator->() const { return lent_.get(); }

// The moved-from handle is left empty, so its destructor's Release() does nothing.
PooledConnection::PooledConnection(PooledConnection&& other) noexcept
    : pool_(std::move(other.pool_)), lent_(std::move(other.lent_)) {}

PooledConnection& PooledConnection::operator=(PooledConnection&& other) noexcept {
  if (this != &other) {
    // Gives back the connection this handle already holds before taking the other's; the self
    // check keeps a handle from releasing the connection it is about to keep.
    Release();
    pool_ = std::move(other.pool_);
    lent_ = std::move(other.lent_);
  }
  return *this;
}

void PooledConnection::Release() noexcept {
  if (!lent_) return;
  // Reclaim() runs before lent_.reset() because it moves the connection out of the Lent; pool_ is
  // reset last, so a pool whose last reference this was is destroyed only after it took the
  // connection back.
  auto [connection, reusable] = lent_->Reclaim();
  lent_.reset();
  pool_->Release(std::move(connection), reusable);
  pool_.reset();
}

PooledConnection ConnectionPool::Borrow() {
  base::EventCounts& events = base::Events();
  // The measured wait includes opening a new connection, since Acquire() may open one; only
  // successful borrows add to it. A 40 ms wait adds 40,000,000.
  auto start = std::chrono::steady_clock::now();
  std::unique_ptr<Connection> connection;
  try {
    connection = Acquire();
  } catch (...) {
    base::Count(events.pool_borrow_failures);
    throw;
  }
  events.pool_wait_nanoseconds.fetch_add(
      static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count()),
      std::memory_order_relaxed);
  return PooledConnection(shared_from_this(), std::move(connection));
}

LocalPool::LocalPool(Opener open, PoolOptions options) : open_(std::move(open)), options_(options) {
  // With size 0 the wait predicate could hold only with an idle connection, and none could ever be
  // opened, so every Borrow() would time out; 1 is the smallest pool that can lend.
  if (options_.size == 0) options_.size = 1;
}

LocalPool::~LocalPool() = default;

ConnectionPool::Stats LocalPool::stats() const {
  std::lock_guard lock(mutex_);
  // Lent is open minus idle, so connections still being opened count as lent: 3 open with 1 idle
  // gives 2 lent.
  return Stats{open_count_, open_count_ - idle_.size()};
}

std::unique_ptr<Connection> LocalPool::Acquire() {
  std::unique_lock lock(mutex_);
  // The predicate is rechecked after every wake-up; false means the wait expired with all
  // options.size connections taken.
  bool free = freed_.wait_for(lock, options_.wait,
                              [&] { return !idle_.empty() || open_count_ < options_.size; });
  if (!free) {
    throw Error(ErrorCategory::kConnection,
                "Tempo esgotado aguardando uma conexão livre com o banco de dados (" +
                    std::to_string(options_.size) + " em uso; espera de " +
                    std::to_string(options_.wait.count()) + " ms)");
  }
  // An idle connection is preferred over opening one; taking from the back reuses the most
  // recently returned.
  if (!idle_.empty()) {
    std::unique_ptr<Connection> connection = std::move(idle_.back());
    idle_.pop_back();
    return connection;
  }
  // Opening takes long (a network round trip, or parsing the schema): not under the lock.
  ++open_count_;
  lock.unlock();
  try {
    std::unique_ptr<Connection> connection = open_();
    // A factory that answers null or a closed connection counts as a connection failure.
    if (!connection || !connection->IsConnected()) {
      throw Error(ErrorCategory::kConnection, "Connection is not open");
    }
    return connection;
  } catch (...) {
    // Re-locks to give the reserved slot back and wakes one waiter, which may then open a
    // connection in its place.
    lock.lock();
    --open_count_;
    freed_.notify_one();
    throw;
  }
}

void LocalPool::Release(std::unique_ptr<Connection> connection, bool reusable) noexcept {
  std::unique_ptr<Connection> dropped;
  {
    std::lock_guard lock(mutex_);
    // A reusable connection stays counted in open_count_, now as idle; a dropped one frees its
    // slot.
    if (reusable) {
      idle_.push_back(std::move(connection));
    } else {
      dropped = std::move(connection);
      --open_count_;
    }
  }
  // Either an idle connection or a free slot now exists, so one waiter can proceed.
  freed_.notify_one();
  // Close() runs outside the lock, so a slow close does not hold up other borrowers.
  if (dropped) dropped->Close();
}

std::shared_ptr<ConnectionPool> NewConnectionPool(const Account& account,
                                                  const PoolOptions& options,
                                                  const SessionSettings& session) {
  // The lambda keeps its own copies of account and session, and every connection the pool opens
  // uses them.
  return std::make_shared<LocalPool>(
      [account, session] { return OpenConnection(account, session); }, options);
}

}  // namespace db
