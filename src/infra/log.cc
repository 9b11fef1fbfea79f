#include "infra/log.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace infra {
namespace {

std::mutex& WriterMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

Log::Log(std::filesystem::path folder, Clock clock)
    : folder_(std::move(folder)), clock_(std::move(clock)) {}

void Log::Write(std::string_view separator, std::string_view text) noexcept {
  try {
    auto now = clock_ ? clock_() : std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    if (tm.tm_hour == 0 && tm.tm_min == 0 && tm.tm_sec == 0) {
      std::strftime(stamp, sizeof stamp, "%d/%m/%Y", &tm);
    } else {
      std::strftime(stamp, sizeof stamp, "%d/%m/%Y %H:%M:%S", &tm);
    }
    std::filesystem::path dir = folder_ / "LOG";
    std::string name = "Log_" + std::to_string(tm.tm_mon + 1) + "_" +
                       std::to_string(tm.tm_year + 1900) + ".txt";
    std::string line = std::string(stamp) + std::string(separator) + std::string(text) + "\r\n";
    std::lock_guard lock(WriterMutex());
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (FILE* f = std::fopen((dir / name).c_str(), "ab")) {
      std::fwrite(line.data(), 1, line.size(), f);
      std::fclose(f);
    }
  } catch (...) {
    // Logging never fails its caller.
  }
}

}  // namespace infra
