/*
 * Gives each database file one WriterGate shared across the process, and supplies SQLite's busy
 * handler. For() keys a static registry by canonical path and holds gates weakly, so a gate lives
 * only while a connection holds it. BusyWait works out the total wait from the attempt number
 * alone.
 */
#include "db/sqlite/writer_gate.h"

#include <filesystem>
#include <map>
#include <thread>

namespace db::sqlite {

std::shared_ptr<WriterGate> WriterGate::For(const std::string& path) {
  if (path.empty() || path == ":memory:" || path.starts_with("file::memory:")) return nullptr;
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
  // If canonicalising fails, the path as given is the key.
  const std::string key = ec ? path : canonical.string();
  static std::mutex mutex;
  static std::map<std::string, std::weak_ptr<WriterGate>> gates;
  std::lock_guard lock(mutex);
  std::shared_ptr<WriterGate> gate = gates[key].lock();
  if (!gate) {
    gate = std::make_shared<WriterGate>();
    gates[key] = gate;
    // Expired entries are pruned only when a new gate is made.
    std::erase_if(gates, [](const auto& entry) { return entry.second.expired(); });
  }
  return gate;
}

int BusyWait(void*, int attempt) {
  constexpr int kDoublings = 6;  // 0.1, 0.2, 0.4, 0.8, 1.6, 3.2 ms, then 5 ms each
  constexpr int kLongestUs = 5000;
  constexpr int64_t limit_us = int64_t{kBusyTimeoutMs} * 1000;
  int64_t waited_us = 0;
  // Attempts 0 to 5 sum to 6300 µs, and each later one adds 5000 µs. The 10 000 000 µs limit is
  // reached at attempt 2005.
  for (int i = 0; i < attempt; ++i) waited_us += i < kDoublings ? 100 << i : kLongestUs;
  if (waited_us >= limit_us) return 0;
  const int sleep_us = attempt < kDoublings ? 100 << attempt : kLongestUs;
  std::this_thread::sleep_for(std::chrono::microseconds(sleep_us));
  return 1;
}

}  // namespace db::sqlite
