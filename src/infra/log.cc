#include "infra/log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <mutex>

namespace infra {
namespace {

std::tm LocalTime(std::chrono::system_clock::time_point when) {
  std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// Within the process one writer at a time; flock() extends that to other processes.
std::mutex& WriterMutex() {
  static std::mutex mutex;
  return mutex;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

Log::Log(std::filesystem::path folder, Clock clock)
    : folder_(std::move(folder)), clock_(std::move(clock)) {}

std::filesystem::path Log::FileFor(std::chrono::system_clock::time_point when) const {
  std::tm tm = LocalTime(when);
  return folder_ / "LOG" /
         ("Log_" + std::to_string(tm.tm_mon + 1) + "_" + std::to_string(tm.tm_year + 1900) +
          ".txt");
}

std::string Log::Stamp(std::chrono::system_clock::time_point when) {
  std::tm tm = LocalTime(when);
  char stamp[48];
  const char* format =
      tm.tm_hour == 0 && tm.tm_min == 0 && tm.tm_sec == 0 ? "%d/%m/%Y" : "%d/%m/%Y %H:%M:%S";
  size_t n = std::strftime(stamp, sizeof stamp, format, &tm);
  return std::string(stamp, n);
}

std::chrono::system_clock::time_point Log::Now() const {
  return clock_ ? clock_() : std::chrono::system_clock::now();
}

void Log::Append(const std::filesystem::path& file, std::string_view data) noexcept {
  try {
    std::lock_guard lock(WriterMutex());
    constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
    int fd = ::open(file.c_str(), kFlags, 0644);
    if (fd < 0 && errno == ENOENT) {
      std::error_code ec;
      std::filesystem::create_directories(file.parent_path(), ec);
      fd = ::open(file.c_str(), kFlags, 0644);
    }
    if (fd < 0) return;
    int locked;
    do {
      locked = ::flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    WriteAll(fd, data);
    ::close(fd);  // releases the lock
  } catch (...) {
    // Logging never fails its caller.
  }
}

void Log::Write(std::string_view separator, std::string_view text) noexcept {
  try {
    auto now = Now();
    std::string line = Stamp(now);
    line.append(separator).append(text).append("\r\n");
    Append(FileFor(now), line);
  } catch (...) {
    // Logging never fails its caller.
  }
}

void Log::Batch::Write(std::string_view separator, std::string_view text) noexcept {
  try {
    auto now = log_.Now();
    if (std::time_t second = std::chrono::system_clock::to_time_t(now); second != stamped_) {
      std::tm tm = LocalTime(now);
      if (int month = tm.tm_year * 12 + tm.tm_mon; month != month_) {
        Flush();  // a new month begins a new file
        month_ = month;
        file_ = log_.FileFor(now);
      }
      stamped_ = second;
      stamp_ = Stamp(now);
    }
    lines_.append(stamp_).append(separator).append(text).append("\r\n");
    if (lines_.size() >= kBatchBytes) Flush();
  } catch (...) {
    // Logging never fails its caller.
  }
}

void Log::Batch::Flush() noexcept {
  if (lines_.empty()) return;
  Append(file_, lines_);
  lines_.clear();
}

}  // namespace infra
