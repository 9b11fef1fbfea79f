#include "remote/session_store.h"

#include <sys/random.h>

#include <boost/asio/post.hpp>
#include <random>
#include <stdexcept>

namespace remote {

std::string NewSessionId() {
  unsigned char bytes[16];
  size_t filled = 0;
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
    id += kHex[b >> 4];
    id += kHex[b & 0xF];
  }
  return id;
}

SessionStore::SessionStore(boost::asio::thread_pool::executor_type pool, size_t max_sessions,
                           std::chrono::milliseconds expiry)
    : pool_(pool), max_sessions_(max_sessions), expiry_(expiry) {}

std::shared_ptr<Session> SessionStore::Create(bool expires) {
  std::string id = NewSessionId();
  std::lock_guard lock(mutex_);
  if (sessions_.size() >= max_sessions_) return nullptr;
  auto session =
      std::make_shared<Session>(id, boost::asio::make_strand(pool_), expires);
  sessions_.emplace(std::move(id), session);
  return session;
}

std::shared_ptr<Session> SessionStore::Find(std::string_view id) {
  std::shared_ptr<Session> expired;
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(std::string(id));
  if (it == sessions_.end() || !it->second->expires()) return nullptr;
  if (Expired(*it->second, Session::Clock::now())) {
    Retire(std::move(it->second));
    sessions_.erase(it);
    return nullptr;
  }
  it->second->Touch();
  return it->second;
}

void SessionStore::Remove(const std::shared_ptr<Session>& session) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(session->id());
  if (it != sessions_.end() && it->second == session) {
    Retire(std::move(it->second));
    sessions_.erase(it);
  }
}

void SessionStore::SweepExpired() {
  auto now = Session::Clock::now();
  std::lock_guard lock(mutex_);
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    if (Expired(*it->second, now)) {
      Retire(std::move(it->second));
      it = sessions_.erase(it);
    } else {
      ++it;
    }
  }
}

std::vector<std::shared_ptr<Session>> SessionStore::TakeAll() {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<Session>> all;
  all.reserve(sessions_.size());
  for (auto& [id, session] : sessions_) all.push_back(std::move(session));
  sessions_.clear();
  return all;
}

size_t SessionStore::size() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

bool SessionStore::Expired(const Session& session, Session::Clock::time_point now) const {
  return session.expires() && session.calls.load() == 0 && now - session.last_used() > expiry_;
}

void SessionStore::Retire(std::shared_ptr<Session> session) {
  // The object may close a database connection: never on a network thread, and never while a
  // call of the session is still running on it.
  auto strand = session->strand();
  boost::asio::post(strand, [session = std::move(session)] { session->instance.reset(); });
}

}  // namespace remote
