// Two sides of a ratio benchmark run alternately, call by call, so that both see the same
// machine: on shared cores the speed drifts within seconds, and a ratio of two separate runs
// drifts with it. The reported (manual) time is the first side's; the counters `raw_ms` (the
// second side's mean) and `ratio` (first over second, over the whole run) are added.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace bench {

template <class First, class Second>
void Alternate(benchmark::State& state, First&& first, Second&& second) {
  using Clock = std::chrono::steady_clock;
  Clock::duration first_total{}, second_total{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    first();
    auto t1 = Clock::now();
    second();
    auto t2 = Clock::now();
    first_total += t1 - t0;
    second_total += t2 - t1;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["raw_ms"] = std::chrono::duration<double, std::milli>(second_total).count() / n;
  state.counters["ratio"] = std::chrono::duration<double>(first_total).count() /
                            std::chrono::duration<double>(second_total).count();
}

}  // namespace bench
