// Counts of the calls each remote method answered, by outcome, and their durations in fixed
// buckets: what the metrics page reports. Recording is a few relaxed atomic additions on the
// method's own slot, so it stays off the call path's cost; reading sees each counter at some
// recent moment (not one snapshot of all of them).
//
// Thread-safe: Record() and Read() from any thread. The slots are made once, from the methods
// the dispatcher lists, and never change.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "remote/dispatcher.h"

namespace remote {

enum class CallOutcome {
  kOk,        // answered 200
  kRejected,  // refused for the request (4xx: arguments, session limits)
  kFailed,    // the method raised an error or answered false, or the server is stopping (5xx)
};
inline constexpr size_t kCallOutcomes = 3;
std::string_view CallOutcomeName(CallOutcome outcome);
CallOutcome OutcomeOfStatus(int http_status);

// Upper bounds of the duration buckets in seconds; a last, unbounded bucket follows.
inline constexpr std::array<double, 12> kDurationBounds = {
    0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 1, 5, 30};

struct MethodCounts {
  std::string_view method;
  std::array<uint64_t, kCallOutcomes> calls{};  // by CallOutcome
  // Not cumulative: bucket i counts durations in (bound i-1, bound i]; the last is the rest.
  std::array<uint64_t, kDurationBounds.size() + 1> buckets{};
  double seconds = 0;  // sum of durations
};

class CallStats {
 public:
  explicit CallStats(const Dispatcher& dispatcher);

  // `work_failed`: answered 200 but did not do its work (an upload that answered false);
  // counted as failed.
  void Record(const Method& method, int http_status, std::chrono::nanoseconds duration,
              bool work_failed = false);
  // Methods in catalogue order; those never called are included with zero counts.
  std::vector<MethodCounts> Read() const;

  // Every HTTP reply by its status code (remote methods, health paths, routes and refusals).
  void CountReply(int http_status);
  // (status code, replies) for the codes answered at least once, in code order.
  std::vector<std::pair<int, uint64_t>> ReadReplies() const;

 private:
  struct Slot {
    std::string_view method;
    std::array<std::atomic<uint64_t>, kCallOutcomes> calls{};
    std::array<std::atomic<uint64_t>, kDurationBounds.size() + 1> buckets{};
    std::atomic<uint64_t> nanoseconds{0};
  };
  std::unique_ptr<Slot[]> slots_;
  size_t slot_count_ = 0;
  std::unordered_map<const Method*, Slot*> by_method_;
  // By status code 100 to 599; other codes count under 0.
  std::array<std::atomic<uint64_t>, 600> replies_{};
};

}  // namespace remote
