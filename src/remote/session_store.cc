/*
 * Keeps the live sessions in one map keyed by identifier, plus a count per client address, both
 * guarded by one mutex. New makes a session outside the map, and Admit adds it once its call
 * reaches a method. Find, SweepExpired and EvictOne end a session only after TryClaim sets its
 * call count from 0 to 1, so no further call can start on it. Retire then drops it from both maps
 * and posts the destruction of its object to the session's strand, while TakeAll empties both maps
 * at shutdown and hands the sessions over.
 */
#include "remote/session_store.h"

#include <sys/random.h>

#include <boost/asio/post.hpp>
#include <random>
#include <stdexcept>

#include "remote/call_error.h"

namespace remote {

std::string NewSessionId() {
  unsigned char bytes[16];
  size_t filled = 0;
  // getrandom may fill fewer bytes than asked, so it is called again for the rest; an error or
  // zero stops the loop, and the fallback below refills all 16 bytes.
  while (filled < sizeof bytes) {
    ssize_t n = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (n <= 0) break;
    filled += static_cast<size_t>(n);
  }
  if (filled < sizeof bytes) {
    std::random_device device;  // reads the kernel's source as well
    for (auto& b : bytes) b = static_cast<unsigned char>(device());
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string id;
  id.reserve(32);
  for (unsigned char b : bytes) {
    // High nibble first: byte 0xA7 becomes "A7".
    id += kHex[b >> 4];
    id += kHex[b & 0xF];
  }
  return id;
}

SessionStore::SessionStore(WorkerPool::executor_type pool, SessionLimits limits)
    : pool_(pool), limits_(limits) {}

std::shared_ptr<Session> SessionStore::New(bool expires, std::string address,
                                           std::string account) const {
  std::string id = NewSessionId();
  // With route "n1" the identifier is 32 hex digits followed by ".n1".
  if (!limits_.route.empty()) id += "." + limits_.route;
  auto session = std::make_shared<Session>(std::move(id), boost::asio::make_strand(pool_), expires,
                                           std::move(address));
  session->BindAccount(std::move(account));
  return session;
}

void SessionStore::Admit(const std::shared_ptr<Session>& session) {
  std::lock_guard lock(mutex_);
  // Checked before capacity, so a refused address never causes an eviction.
  if (auto it = per_address_.find(session->address());
      it != per_address_.end() && it->second >= limits_.max_per_address) {
    throw CallError(Status::kUnavailable, "Too many sessions from this address");
  }
  if (sessions_.size() >= limits_.max_sessions && !EvictOne()) {
    throw CallError(Status::kUnavailable, "Too many sessions");
  }
  ++per_address_[session->address()];
  sessions_.emplace(session->id(), session);
  session->admitted = true;
}

std::shared_ptr<Session> SessionStore::Find(std::string_view id) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(std::string(id));
  // TCP sessions sit in the map too, but this never returns them.
  if (it == sessions_.end() || !it->second->expires()) return nullptr;
  // If a call began after the expiry check, TryClaim fails and the session is returned live.
  if (Expired(*it->second, Session::Clock::now()) && it->second->TryClaim()) {
    Retire(it);
    return nullptr;
  }
  it->second->Touch();
  return it->second;
}

void SessionStore::Remove(const std::shared_ptr<Session>& session) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(session->id());
  // Matching the pointer as well as the id means a session that was never admitted, or was already
  // retired, is left alone.
  if (it != sessions_.end() && it->second == session) Retire(it);
}

void SessionStore::SweepExpired() {
  auto now = Session::Clock::now();
  std::lock_guard lock(mutex_);
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    // Saved first because Retire erases the entry at it.
    auto next = std::next(it);
    if (Expired(*it->second, now) && it->second->TryClaim()) Retire(it);
    it = next;
  }
}

std::vector<std::shared_ptr<Session>> SessionStore::TakeAll() {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<Session>> all;
  all.reserve(sessions_.size());
  for (auto& [id, session] : sessions_) all.push_back(std::move(session));
  sessions_.clear();
  per_address_.clear();
  return all;
}

size_t SessionStore::size() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

bool SessionStore::Expired(const Session& session, Session::Clock::time_point now) const {
  return session.expires() && session.calls.load() == 0 &&
         now - session.last_used() > limits_.expiry;
}

bool SessionStore::EvictOne() {
  auto oldest = sessions_.end();
  for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
    const Session& s = *it->second;
    if (!s.expires() || s.calls.load() != 0) continue;
    if (oldest == sessions_.end() || s.last_used() < oldest->second->last_used()) oldest = it;
  }
  // A call may have started since the scan, so the claim can still fail.
  if (oldest == sessions_.end() || !oldest->second->TryClaim()) return false;
  Retire(oldest);
  return true;
}

void SessionStore::Retire(std::unordered_map<std::string, std::shared_ptr<Session>>::iterator it) {
  std::shared_ptr<Session> session = std::move(it->second);
  sessions_.erase(it);
  if (auto count = per_address_.find(session->address());
      count != per_address_.end() && --count->second == 0) {
    per_address_.erase(count);
  }
  // The object may close a database connection: never on a network thread, and never while a
  // call of the session is still running on it.
  auto strand = session->strand();
  boost::asio::post(strand, [session = std::move(session)] {
    // Waits for a call that runs on a network thread to finish before the object goes.
    std::lock_guard running(session->running);
    session->instance.reset();
  });
}

}  // namespace remote
