// Process-wide counts of events that happen deep in the layers (database time, uploads
// committed and rolled back, pictures that failed, log lines dropped), for the metrics page.
// Counting is one relaxed atomic addition; readers see each count at some recent moment.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace base {

struct EventCounts {
  std::atomic<uint64_t> database_nanoseconds{0};  // spent in statements and procedures
  std::atomic<uint64_t> database_calls{0};
  std::atomic<uint64_t> uploads_committed{0};
  std::atomic<uint64_t> uploads_rolled_back{0};
  std::atomic<uint64_t> picture_failures{0};  // pictures a list could not read or recompress
  std::atomic<uint64_t> log_lines_dropped{0};
  // Time calls spent getting a pooled connection (waiting for a free one, or opening one), and
  // the borrows that got none.
  std::atomic<uint64_t> pool_wait_nanoseconds{0};
  std::atomic<uint64_t> pool_borrow_failures{0};
};

inline EventCounts& Events() {
  static EventCounts counts;
  return counts;
}

inline void Count(std::atomic<uint64_t>& counter) {
  counter.fetch_add(1, std::memory_order_relaxed);
}

// Adds the time from its construction to its destruction to the database time.
class DatabaseTimer {
 public:
  DatabaseTimer() : start_(std::chrono::steady_clock::now()) {}
  ~DatabaseTimer() {
    auto elapsed = std::chrono::steady_clock::now() - start_;
    EventCounts& counts = Events();
    counts.database_nanoseconds.fetch_add(
        static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()),
        std::memory_order_relaxed);
    Count(counts.database_calls);
  }
  DatabaseTimer(const DatabaseTimer&) = delete;
  DatabaseTimer& operator=(const DatabaseTimer&) = delete;

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace base
