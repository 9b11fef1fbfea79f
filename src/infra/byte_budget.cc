/*
 * Counts bytes per key in fixed windows, under one mutex. When the map is full, old keys are
 * evicted.
 */
#include "infra/byte_budget.h"

namespace infra {

bool ByteBudget::Take(const std::string& key, size_t bytes, size_t limit, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  // Only a new key in a full map evicts. Expired entries go first; if none have expired, one
  // arbitrary entry goes.
  if (uses_.size() >= max_keys_ && !uses_.contains(key)) {
    std::erase_if(uses_, [&](const auto& entry) { return now - entry.second.since >= window_; });
    if (uses_.size() >= max_keys_) uses_.erase(uses_.begin());
  }
  Use& use = uses_[key];
  if (use.bytes == 0 || now - use.since >= window_) use = Use{now, 0};
  // A refused request adds nothing to the count.
  if (use.bytes + bytes > limit) return false;
  use.bytes += bytes;
  return true;
}

}  // namespace infra
