/*
 * Keeps per-method call counters in a fixed array of slots built once from the dispatcher's method
 * list, plus reply counters indexed by HTTP status. Record() finds a method's slot through a
 * pointer map and adds to its outcome, duration-bucket and total-time atomics. Read() and
 * ReadReplies() copy the counters out one load at a time.
 */
#include "remote/call_stats.h"

#include <algorithm>

namespace remote {

std::string_view CallOutcomeName(CallOutcome outcome) {
  switch (outcome) {
    case CallOutcome::kOk:
      return "ok";
    case CallOutcome::kRejected:
      return "rejected";
    case CallOutcome::kFailed:
      return "failed";
  }
  // Reached only for a value outside the three enumerators, which is then named like a failure.
  return "failed";
}

CallOutcome OutcomeOfStatus(int http_status) {
  // Example: 200 and 304 count as ok, 404 and 429 as rejected, 503 as failed.
  if (http_status < 400) return CallOutcome::kOk;
  if (http_status < 500) return CallOutcome::kRejected;
  return CallOutcome::kFailed;
}

CallStats::CallStats(const Dispatcher& dispatcher) {
  std::vector<const Method*> methods = dispatcher.Methods();
  // slots_ is never resized after this, so the Slot pointers stored in by_method_ stay valid for
  // the object's whole life.
  slot_count_ = methods.size();
  slots_ = std::make_unique<Slot[]>(slot_count_);
  for (size_t i = 0; i < slot_count_; ++i) {
    slots_[i].method = methods[i]->name();
    by_method_.emplace(methods[i], &slots_[i]);
  }
}

void CallStats::Record(const Method& method, int http_status, std::chrono::nanoseconds duration,
                       bool work_failed) {
  auto it = by_method_.find(&method);
  // A method the dispatcher did not list has no slot and is not counted.
  if (it == by_method_.end()) return;
  Slot& slot = *it->second;
  constexpr auto relaxed = std::memory_order_relaxed;
  CallOutcome outcome = work_failed ? CallOutcome::kFailed : OutcomeOfStatus(http_status);
  slot.calls[static_cast<size_t>(outcome)].fetch_add(1, relaxed);
  double seconds = std::chrono::duration<double>(duration).count();
  // lower_bound picks the first bound not below the duration. For example, 0.003 s and exactly
  // 0.005 s both land in bucket 3 (bound 0.005), while 45 s runs past every bound into the last
  // bucket, index 12.
  size_t bucket = static_cast<size_t>(
      std::lower_bound(kDurationBounds.begin(), kDurationBounds.end(), seconds) -
      kDurationBounds.begin());
  slot.buckets[bucket].fetch_add(1, relaxed);
  // A negative duration adds zero rather than wrapping the unsigned total.
  slot.nanoseconds.fetch_add(static_cast<uint64_t>(std::max<int64_t>(0, duration.count())),
                             relaxed);
}

void CallStats::CountReply(int http_status) {
  size_t slot = http_status >= 100 && http_status < 600 ? static_cast<size_t>(http_status) : 0;
  replies_[slot].fetch_add(1, std::memory_order_relaxed);
}

std::vector<std::pair<int, uint64_t>> CallStats::ReadReplies() const {
  std::vector<std::pair<int, uint64_t>> out;
  for (size_t code = 0; code < replies_.size(); ++code) {
    // Codes never answered are left out, so the list stays short and in ascending code order.
    if (uint64_t n = replies_[code].load(std::memory_order_relaxed)) {
      out.emplace_back(static_cast<int>(code), n);
    }
  }
  return out;
}

std::vector<MethodCounts> CallStats::Read() const {
  std::vector<MethodCounts> counts(slot_count_);
  for (size_t i = 0; i < slot_count_; ++i) {
    const Slot& slot = slots_[i];
    MethodCounts& out = counts[i];
    out.method = slot.method;
    for (size_t o = 0; o < kCallOutcomes; ++o) out.calls[o] = slot.calls[o].load();
    for (size_t b = 0; b < out.buckets.size(); ++b) out.buckets[b] = slot.buckets[b].load();
    out.seconds = static_cast<double>(slot.nanoseconds.load()) / 1e9;
  }
  return counts;
}

}  // namespace remote
