// Bytes allowed per key (a session, a client address) in each window of time: a key that has
// used its limit in the current window is refused until the next one begins.
//
// Thread-safe.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace infra {

class ByteBudget {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ByteBudget(std::chrono::milliseconds window = std::chrono::minutes(1),
                      size_t max_keys = 10'000)
      : window_(window), max_keys_(max_keys) {}

  // True, and the bytes counted, when `bytes` more stay within `limit` for `key` in this window.
  bool Take(const std::string& key, size_t bytes, size_t limit,
            Clock::time_point now = Clock::now());

 private:
  struct Use {
    Clock::time_point since;
    size_t bytes = 0;
  };
  const std::chrono::milliseconds window_;
  const size_t max_keys_;
  std::mutex mutex_;
  std::unordered_map<std::string, Use> uses_;
};

}  // namespace infra
