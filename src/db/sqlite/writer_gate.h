// Turns for the writers of one database file within this process. SQLite lets one connection
// write at a time and makes the others poll with sleeps that grow to 100 ms, so under a burst of
// uploads a waiting writer could sleep long after the lock was free. A transaction therefore
// first takes its file's gate, which hands over the moment the previous writer ends; SQLite's
// own lock then only meets writers of other processes (the erp tool), and those are polled
// with short sleeps (BusyWait).
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace db::sqlite {

class WriterGate {
 public:
  // The gate of the database file at `path`, shared by every connection of the process that
  // opens the same file. A null gate for a memory database (one per connection, no sharing).
  static std::shared_ptr<WriterGate> For(const std::string& path);

  // Waits for the turn at most `timeout`; false when it expired.
  bool Enter(std::chrono::milliseconds timeout) { return mutex_.try_lock_for(timeout); }
  void Leave() noexcept { mutex_.unlock(); }

 private:
  std::timed_mutex mutex_;
};

// How long a writer waits for its turn or for SQLite's lock before the call fails.
inline constexpr int kBusyTimeoutMs = 10000;

// A busy handler for sqlite3_busy_handler (its first argument unused): sleeps 0.1 ms, doubling
// to 5 ms, and gives up after about kBusyTimeoutMs in all.
int BusyWait(void*, int attempt);

}  // namespace db::sqlite
