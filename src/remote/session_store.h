// Sessions: one per HTTP session identifier or TCP connection, each with the object its calls
// run on and a strand that runs those calls one at a time, in arrival order.
// Thread-safe: every member of SessionStore may be called from any thread.
#pragma once

#include <atomic>
#include <boost/asio/strand.hpp>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "remote/dispatcher.h"
#include "remote/worker_pool.h"

namespace remote {

class Session {
 public:
  using Strand = boost::asio::strand<WorkerPool::executor_type>;
  using Clock = std::chrono::steady_clock;

  Session(std::string id, Strand strand, bool expires, std::string address)
      : id_(std::move(id)),
        strand_(std::move(strand)),
        expires_(expires),
        address_(std::move(address)) {
    Touch();
  }

  const std::string& id() const { return id_; }
  const Strand& strand() const { return strand_; }
  bool expires() const { return expires_; }
  // The client address that began the session.
  const std::string& address() const { return address_; }
  // The account the session belongs to ("" without authentication): no other may use it.
  const std::string& account() const { return account_; }
  // REQUIRES: before the session's first call (a TCP connection authenticates with its first
  // frame, after the session was made).
  void BindAccount(std::string account) { account_ = std::move(account); }

  void Touch() { last_used_.store(Clock::now().time_since_epoch().count()); }
  Clock::time_point last_used() const {
    return Clock::time_point(Clock::duration(last_used_.load()));
  }
  // Calls submitted and not yet answered; a session with one is never expired nor evicted.
  std::atomic<int> calls{0};
  // Takes the session for one call when it has none (the store takes it this way to end it):
  // then nothing else runs on its object until the call ends (--calls).
  bool TryClaim() {
    int idle = 0;
    return calls.compare_exchange_strong(idle, 1);
  }

  // Held while a call runs on the object: a call that runs on the network thread and one the
  // strand starts meanwhile (from another connection of the session) take turns.
  std::mutex running;
  // The object the calls run on, created by the first call that reaches a method.
  // REQUIRES: touched only under `running` (or on strand() once the session has ended).
  std::unique_ptr<Instance> instance;
  // True once the store holds the session (SessionStore::Admit). Set on strand().
  bool admitted = false;

 private:
  std::string id_;
  Strand strand_;
  bool expires_;
  std::string address_;
  std::string account_;
  std::atomic<Clock::rep> last_used_;
};

struct SessionLimits {
  size_t max_sessions = 1000;
  size_t max_per_address = 1000;
  std::chrono::milliseconds expiry{1'200'000};
  std::string route;  // Settings::session_route
};

// A session is made for a call without one (New) and enters the store only when that call
// reaches its method (Admit): a request refused for its path, method or arguments leaves no
// session behind.
class SessionStore {
 public:
  // `pool` runs the calls (and the destruction of ended sessions' objects); it must outlive
  // the store's sessions.
  SessionStore(WorkerPool::executor_type pool, SessionLimits limits);

  // A session with a fresh random identifier (followed by "." and the route, when there is one),
  // not yet in the store. `expires` false for TCP
  // sessions, which end with their connection and which no HTTP request can reach.
  std::shared_ptr<Session> New(bool expires, std::string address, std::string account = {}) const;

  // Puts `session` into the store. A full store first ends its least recently used idle HTTP
  // session. Throws CallError (503) when the store is full of busy or TCP sessions ("Too many
  // sessions") or the session's address has begun max_per_address live ones.
  void Admit(const std::shared_ptr<Session>& session);

  // The live HTTP session `id`, touched; nullptr when unknown or expired.
  std::shared_ptr<Session> Find(std::string_view id);

  // Ends a session now (its connection closed); its object is destroyed on its strand.
  void Remove(const std::shared_ptr<Session>& session);

  // Ends every HTTP session idle for longer than the expiry.
  void SweepExpired();

  // Empties the store and hands its sessions to the caller (shutdown).
  std::vector<std::shared_ptr<Session>> TakeAll();

  size_t size() const;
  std::chrono::milliseconds expiry() const { return limits_.expiry; }

 private:
  bool Expired(const Session& session, Session::Clock::time_point now) const;
  // Takes the session at `it` out of the store; its object is destroyed on its strand.
  // REQUIRES: mutex_ held.
  void Retire(std::unordered_map<std::string, std::shared_ptr<Session>>::iterator it);
  // Ends the least recently used idle HTTP session; false when there is none.
  // REQUIRES: mutex_ held.
  bool EvictOne();

  WorkerPool::executor_type pool_;
  SessionLimits limits_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<Session>> sessions_;
  std::unordered_map<std::string, size_t> per_address_;
};

// 128 random bits from the system's cryptographic source, as 32 hexadecimal digits.
std::string NewSessionId();

}  // namespace remote
