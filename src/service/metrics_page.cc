/*
 * Builds the /metrics page. It gathers each called method's counts by outcome and its duration
 * histogram from remote::CallStats when the snapshot carries one, then the gauges and counters
 * read from base::Events(). Each of these becomes a prometheus MetricFamily, and the whole list
 * goes to prometheus::TextSerializer. Families go in a fixed order: the two call families first
 * when present, then sessions, connections, database time and statements, uploads, pictures and
 * dropped log lines. Nothing is kept between calls, so each page reads every counter again.
 */
#include "service/metrics_page.h"

#include <prometheus/metric_family.h>
#include <prometheus/text_serializer.h>

#include <limits>
#include <vector>

#include "base/event_counts.h"

namespace service {
namespace {

using prometheus::ClientMetric;
using prometheus::MetricFamily;
using prometheus::MetricType;

// Starts a family with no metrics, ready for AddValue or for histogram metrics pushed directly.
MetricFamily Family(std::string name, std::string help, MetricType type) {
  return MetricFamily{std::move(name), std::move(help), type, {}};
}

// Counter families take the value as a counter and every other type as a gauge. A family can hold
// several metrics, told apart by their labels, as the uploads family does with its two outcomes.
void AddValue(MetricFamily& family, double value, std::vector<ClientMetric::Label> labels = {}) {
  ClientMetric metric;
  metric.label = std::move(labels);
  if (family.type == MetricType::Counter) {
    metric.counter.value = value;
  } else {
    metric.gauge.value = value;
  }
  family.metric.push_back(std::move(metric));
}

// Each atomic is loaded on its own, so the numbers on one page need not come from the same
// instant.
double Load(const std::atomic<uint64_t>& counter) { return static_cast<double>(counter.load()); }

void AddCalls(const remote::CallStats& stats, std::vector<MetricFamily>& families) {
  MetricFamily calls = Family("syncserver_calls_total", "Remote method calls answered, by outcome",
                              MetricType::Counter);
  MetricFamily durations =
      Family("syncserver_call_duration_seconds",
             "Time from a call's start on its session to its reply", MetricType::Histogram);
  for (const remote::MethodCounts& counts : stats.Read()) {
    std::string method(counts.method);
    uint64_t total = 0;
    // `total` sums every outcome, including the zero ones that are skipped below.
    for (size_t o = 0; o < remote::kCallOutcomes; ++o) {
      total += counts.calls[o];
      // Methods never called stay out of the page, which would otherwise list the catalogue.
      if (counts.calls[o] == 0) continue;
      std::string outcome(remote::CallOutcomeName(static_cast<remote::CallOutcome>(o)));
      AddValue(calls, static_cast<double>(counts.calls[o]),
               {{"method", method}, {"outcome", outcome}});
    }
    // A method with no calls in any outcome gets no histogram either, so both families list only
    // methods actually called.
    if (total == 0) continue;
    ClientMetric metric;
    metric.label = {{"method", method}};
    // Prometheus buckets are cumulative, so each bound counts every call at or below it. For
    // example, per-bucket counts 3, 5 and 2 become 3, 8 and 10. The bucket past the last
    // kDurationBounds entry gets the +Inf bound.
    uint64_t cumulative = 0;
    for (size_t b = 0; b < counts.buckets.size(); ++b) {
      cumulative += counts.buckets[b];
      double bound = b < remote::kDurationBounds.size() ? remote::kDurationBounds[b]
                                                        : std::numeric_limits<double>::infinity();
      metric.histogram.bucket.push_back({cumulative, bound});
    }
    // The count is the final cumulative bucket sum, which is the number of timed calls.
    metric.histogram.sample_count = cumulative;
    metric.histogram.sample_sum = counts.seconds;
    durations.metric.push_back(std::move(metric));
  }
  families.push_back(std::move(calls));
  families.push_back(std::move(durations));
}

}  // namespace

std::string MetricsText(const MetricsSnapshot& snapshot) {
  std::vector<MetricFamily> families;
  // A null CallStats pointer leaves out both call families, not just their values.
  if (snapshot.calls) AddCalls(*snapshot.calls, families);
  const base::EventCounts& events = base::Events();
  auto gauge = [&](std::string name, std::string help, double value) {
    families.push_back(Family(std::move(name), std::move(help), MetricType::Gauge));
    AddValue(families.back(), value);
  };
  auto counter = [&](std::string name, std::string help, double value) {
    families.push_back(Family(std::move(name), std::move(help), MetricType::Counter));
    AddValue(families.back(), value);
  };
  gauge("syncserver_sessions", "Live sessions", static_cast<double>(snapshot.sessions));
  gauge("syncserver_connections", "Open HTTP and TCP connections",
        static_cast<double>(snapshot.connections));
  counter("syncserver_database_seconds_total", "Time spent in database statements and procedures",
          Load(events.database_nanoseconds) / 1e9);
  counter("syncserver_database_statements_total", "Database statements and procedures run",
          Load(events.database_calls));
  families.push_back(
      Family("syncserver_uploads_total", "Uploads ended, by outcome", MetricType::Counter));
  AddValue(families.back(), Load(events.uploads_committed), {{"outcome", "committed"}});
  AddValue(families.back(), Load(events.uploads_rolled_back), {{"outcome", "rolled_back"}});
  counter("syncserver_picture_failures_total", "Pictures a list could not read or recompress",
          Load(events.picture_failures));
  counter("syncserver_log_lines_dropped_total", "Log lines that could not be written",
          Load(events.log_lines_dropped));
  return prometheus::TextSerializer().Serialize(families);
}

}  // namespace service
