// Failed attempts counted under a key (a client address, an account, "" for all of them), and
// the hold each key earns: after `free_failures` failures in a row, every further one holds the
// key off for a time that starts at `first_hold` and doubles up to `longest_hold`. Attempts
// still being checked count against the free failures, so a burst of parallel guesses is not all
// checked before the first of them fails. A key quiet for `memory` starts again from nothing.
//
// Not thread-safe: the owner serializes the calls.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

namespace remote {

struct HoldLimits {
  int free_failures = 5;
  std::chrono::milliseconds first_hold{250};
  std::chrono::milliseconds longest_hold{60'000};
  std::chrono::milliseconds memory{900'000};
};

class FailureHolds {
 public:
  using Clock = std::chrono::steady_clock;

  // Beyond `max_keys` counted keys the quiet ones are forgotten first.
  explicit FailureHolds(HoldLimits limits, size_t max_keys = 10'000)
      : limits_(limits), max_keys_(max_keys) {}

  // How long `key` must wait before another attempt is checked; zero when it may go on.
  std::chrono::milliseconds Wait(const std::string& key, Clock::time_point now) const;
  // An attempt under `key` is being checked; End() closes it.
  void Begin(const std::string& key);
  // Closes an attempt; a failure is counted and the hold it earned (zero while free) returned.
  std::chrono::milliseconds End(const std::string& key, Clock::time_point now, bool failed);
  // Failures of `key` in a row, after the last End().
  int Failures(const std::string& key) const;
  // A success: the key's failures are forgotten.
  void Forget(const std::string& key);

 private:
  struct Entry {
    int count = 0;
    int pending = 0;
    Clock::time_point last;
    Clock::time_point held_until;
  };
  Entry& Slot(const std::string& key, Clock::time_point now);

  const HoldLimits limits_;
  const size_t max_keys_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace remote
