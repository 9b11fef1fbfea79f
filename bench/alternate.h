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

template <class First, class Second>
void Alternate(benchmark::State& state, First&& first, Second&& second) {
  using Clock = std::chrono::steady_clock;
  Clock::duration first_total{}, second_total{};
  std::vector<double> ratios;
  ratios.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    auto t0 = Clock::now();
    first();
    auto t1 = Clock::now();
    second();
    auto t2 = Clock::now();
    first_total += t1 - t0;
    second_total += t2 - t1;
    ratios.push_back(std::chrono::duration<double>(t1 - t0).count() /
                     std::max(std::chrono::duration<double>(t2 - t1).count(), 1e-9));
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["raw_ms"] = std::chrono::duration<double, std::milli>(second_total).count() / n;
  state.counters["ratio_of_means"] = std::chrono::duration<double>(first_total).count() /
                                     std::chrono::duration<double>(second_total).count();
  if (!ratios.empty()) {
    auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
    std::nth_element(ratios.begin(), middle, ratios.end());
    state.counters["ratio"] = *middle;
  }
}

}  // namespace bench
