// Time and size of the benchmark ERP generator (`syncserver erp generate`) and of the demo
// company. Each runs once per measured size; the database files go to a temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "erp/demo_database.h"

namespace {

std::filesystem::path Folder() {
  return std::filesystem::temp_directory_path() / ("erp_bench_" + std::to_string(::getpid()));
}

void BM_GenerateScale(benchmark::State& state) {
  const std::filesystem::path path = Folder() / "erp.db";
  erp::GeneratedCounts counts;
  for (auto _ : state) {
    counts = erp::GenerateDatabase(path, static_cast<int>(state.range(0)));
  }
  state.counters["rows"] = static_cast<double>(counts.rows);
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1048576.0;
  std::filesystem::remove_all(Folder());
}
BENCHMARK(BM_GenerateScale)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

void BM_DemoCompany(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(Folder());
    state.ResumeTiming();
    erp::EnsureDemoDatabase(Folder() / "erp.db");
  }
  std::filesystem::remove_all(Folder());
}
BENCHMARK(BM_DemoCompany)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
