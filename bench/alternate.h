// Two sides of a ratio benchmark run alternately, call by call, so that both see the same
// machine: on shared cores the speed drifts within seconds, and a ratio of two separate runs
// drifts with it. The reported (manual) time is the first side's; the counters `raw_ms` (the
// second side's mean), `ratio` (the median of the call-by-call ratios, first over second: a
// call that a neighbour on the machine slowed down does not move it) and `ratio_of_means` (first
// over second over the whole run) are added.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

// The two sides' times of each call pair, and the counters made of them (see above). For
// benchmarks whose loop does untimed work between the pairs; Alternate uses it too.
class RatioCounter {
 public:
  using Duration = std::chrono::steady_clock::duration;

  void Add(benchmark::State& state, Duration first, Duration second) {
    first_total_ += first;
    second_total_ += second;
    ratios_.push_back(std::chrono::duration<double>(first).count() /
                      std::max(std::chrono::duration<double>(second).count(), 1e-9));
    state.SetIterationTime(std::chrono::duration<double>(first).count());
  }
  void Report(benchmark::State& state) {
    if (ratios_.empty()) return;
    const double n = static_cast<double>(ratios_.size());
    state.counters["raw_ms"] = std::chrono::duration<double, std::milli>(second_total_).count() / n;
    state.counters["ratio_of_means"] = std::chrono::duration<double>(first_total_).count() /
                                       std::chrono::duration<double>(second_total_).count();
    auto middle = ratios_.begin() + static_cast<std::ptrdiff_t>(ratios_.size() / 2);
    std::nth_element(ratios_.begin(), middle, ratios_.end());
    state.counters["ratio"] = *middle;
  }

 private:
  Duration first_total_{}, second_total_{};
  std::vector<double> ratios_;
};

template <class First, class Second>
void Alternate(benchmark::State& state, First&& first, Second&& second) {
  using Clock = std::chrono::steady_clock;
  RatioCounter counter;
  for (auto _ : state) {
    auto t0 = Clock::now();
    first();
    auto t1 = Clock::now();
    second();
    auto t2 = Clock::now();
    counter.Add(state, t1 - t0, t2 - t1);
  }
  counter.Report(state);
}

}  // namespace bench
