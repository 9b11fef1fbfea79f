// Sessions: one per HTTP session identifier or TCP connection, each with the object its calls
// run on and a strand that runs those calls one at a time, in arrival order.
// Thread-safe: every member of SessionStore may be called from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

#include "remote/dispatcher.h"

namespace remote {

class Session {
 public:
  using Strand = boost::asio::strand<boost::asio::thread_pool::executor_type>;
  using Clock = std::chrono::steady_clock;

  Session(std::string id, Strand strand, bool expires)
      : id_(std::move(id)), strand_(std::move(strand)), expires_(expires) {
    Touch();
  }

  const std::string& id() const { return id_; }
  const Strand& strand() const { return strand_; }
  bool expires() const { return expires_; }

  void Touch() { last_used_.store(Clock::now().time_since_epoch().count()); }
  Clock::time_point last_used() const {
    return Clock::time_point(Clock::duration(last_used_.load()));
  }
  // Calls submitted and not yet answered; a session with one is never expired.
  std::atomic<int> calls{0};

  // The object the calls run on, created by the first call. REQUIRES: touched only on strand().
  std::unique_ptr<Instance> instance;

 private:
  std::string id_;
  Strand strand_;
  bool expires_;
  std::atomic<Clock::rep> last_used_;
};

class SessionStore {
 public:
  // `pool` runs the calls (and the destruction of expired sessions' objects); it must outlive
  // the store's sessions.
  SessionStore(boost::asio::thread_pool::executor_type pool, size_t max_sessions,
               std::chrono::milliseconds expiry);

  // A new session with a fresh random identifier; nullptr when max_sessions are live.
  // `expires` false for TCP sessions, which end with their connection and which no HTTP request
  // can reach.
  std::shared_ptr<Session> Create(bool expires);

  // The live HTTP session `id`, touched; nullptr when unknown or expired.
  std::shared_ptr<Session> Find(std::string_view id);

  // Ends a session now (its connection closed); its object is destroyed on its strand.
  void Remove(const std::shared_ptr<Session>& session);

  // Ends every HTTP session idle for longer than the expiry.
  void SweepExpired();

  // Empties the store and hands its sessions to the caller (shutdown).
  std::vector<std::shared_ptr<Session>> TakeAll();

  size_t size() const;
  std::chrono::milliseconds expiry() const { return expiry_; }

 private:
  bool Expired(const Session& session, Session::Clock::time_point now) const;
  static void Retire(std::shared_ptr<Session> session);

  boost::asio::thread_pool::executor_type pool_;
  size_t max_sessions_;
  std::chrono::milliseconds expiry_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<Session>> sessions_;
};

// 128 random bits from the system's cryptographic source, as 32 hexadecimal digits.
std::string NewSessionId();

}  // namespace remote
