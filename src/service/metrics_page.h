// The metrics in the Prometheus text format (served at /metrics): calls by method and outcome,
// call durations, live sessions and connections, database time, uploads committed and rolled
// back, picture failures and log lines dropped.
#pragma once

#include <cstddef>
#include <string>

#include "remote/call_stats.h"

namespace service {

struct MetricsSnapshot {
  const remote::CallStats* calls = nullptr;  // none: no call metrics
  size_t sessions = 0;
  size_t connections = 0;
};

// The page's text (content type kMetricsContentType).
std::string MetricsText(const MetricsSnapshot& snapshot);

inline constexpr const char* kMetricsContentType = "text/plain; version=0.0.4; charset=utf-8";

}  // namespace service
