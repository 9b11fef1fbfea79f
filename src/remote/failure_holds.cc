/*
 * Tracks per-key failure counts, pending attempts and hold deadlines in one map. Begin() and End()
 * bracket each attempt, Wait() is asked before checking one, and Forget() clears a key after a
 * success.
 */
#include "remote/failure_holds.h"

#include <algorithm>

namespace remote {

std::chrono::milliseconds FailureHolds::Wait(const std::string& key, Clock::time_point now) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return {};
  const Entry& entry = it->second;
  if (now < entry.held_until) {
    // Rounded up, so a caller told to wait never retries a fraction of a millisecond early.
    return std::chrono::ceil<std::chrono::milliseconds>(entry.held_until - now);
  }
  int count = now - entry.last > limits_.memory ? 0 : entry.count;
  // Example: with 5 free failures, 3 counted and 2 still pending, a sixth attempt is told to wait
  // first_hold.
  if (entry.pending > 0 && count + entry.pending >= limits_.free_failures) {
    return limits_.first_hold;
  }
  return {};
}

FailureHolds::Entry& FailureHolds::Slot(const std::string& key, Clock::time_point now) {
  if (entries_.size() >= max_keys_ && !entries_.contains(key)) {
    std::erase_if(entries_, [&](const auto& entry) {
      return entry.second.pending == 0 && now - entry.second.last > limits_.memory;
    });
    // Still full after dropping quiet, idle keys, it evicts whichever entry the map lists first.
    if (entries_.size() >= max_keys_) entries_.erase(entries_.begin());
  }
  return entries_[key];
}

void FailureHolds::Begin(const std::string& key) { ++Slot(key, Clock::now()).pending; }

std::chrono::milliseconds FailureHolds::End(const std::string& key, Clock::time_point now,
                                            bool failed) {
  Entry& entry = Slot(key, now);
  if (entry.pending > 0) --entry.pending;
  if (!failed) return {};
  if (entry.count > 0 && now - entry.last > limits_.memory) entry.count = 0;
  int count = ++entry.count;
  entry.last = now;
  int over = count - limits_.free_failures;
  if (over <= 0) return {};
  std::chrono::milliseconds wait = limits_.longest_hold;
  // Example: the 7th failure with 5 free gives over 2, so 250 ms × 2 = 500 ms. Beyond 20 the shift
  // is skipped and longest_hold used.
  if (over <= 20) wait = std::min(limits_.longest_hold, limits_.first_hold * (1 << (over - 1)));
  entry.held_until = now + wait;
  return wait;
}

int FailureHolds::Failures(const std::string& key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? 0 : it->second.count;
}

void FailureHolds::Forget(const std::string& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return;
  if (it->second.pending > 0) {
    // An entry with attempts still pending is kept so their End() calls keep decrementing the same
    // count.
    it->second.count = 0;
    it->second.held_until = {};
  } else {
    entries_.erase(it);
  }
}

}  // namespace remote
