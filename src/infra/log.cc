#include "infra/log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "base/event_counts.h"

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

// Text that needs no rewriting: printable ASCII and tabs, and UTF-8 sequences other than the
// C1 controls (C2 80-9F) and the line and paragraph separators (E2 80 A8-A9).
bool IsPlain(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      return false;
    }
    if (c == 0xE2 && i + 2 < text.size() && text[i + 1] == '\x80' &&
        (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      return false;
    }
  }
  return true;
}

// Bytes of the UTF-8 sequence led by `c` (1 for a byte that leads none).
size_t SequenceLength(unsigned char c) {
  return c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF8 ? 4 : 1;
}

}  // namespace

void Log::AppendText(std::string& line, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Room left at the end for the mark of a cut text.
  constexpr size_t kMarkBytes = 48;
  size_t limit = line.size() + kMaxTextBytes - kMarkBytes;
  if (text.size() <= kMaxTextBytes && IsPlain(text)) {
    line.append(text);
    return;
  }
  for (size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    size_t length = std::min(SequenceLength(c), text.size() - i);
    if (line.size() + 6 + length > limit) {
      line.append(" [linha cortada: ").append(std::to_string(text.size())).append(" bytes]");
      return;
    }
    if (c == '\r' || c == '\n') {
      line += ' ';
      i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
      continue;
    }
    if ((c < 0x20 && c != '\t') || c == 0x7F) {
      line.append("\\x").append(1, kHex[c >> 4]).append(1, kHex[c & 0xF]);
    } else if (length > 1 && !IsPlain(text.substr(i, length))) {
      // C2 80-9F is U+0080-U+009F; E2 80 A8-A9 is U+2028-U+2029.
      auto last = static_cast<unsigned char>(text[i + length - 1]);
      unsigned code = length == 2 ? last : 0x2000u + (last & 0x3Fu);
      line.append("\\u").append(1, kHex[code >> 12]).append(1, kHex[(code >> 8) & 0xF]);
      line.append(1, kHex[(code >> 4) & 0xF]).append(1, kHex[code & 0xF]);
    } else {
      line.append(text.substr(i, length));
    }
    i += length;
  }
}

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
    if (fd < 0) {
      // Out of descriptors is a fault the operator must see, even without the log.
      if (errno == EMFILE || errno == ENFILE) {
        WriteAll(STDERR_FILENO, data);
      } else {
        base::Events().log_lines_dropped.fetch_add(
            static_cast<uint64_t>(std::count(data.begin(), data.end(), '\n')),
            std::memory_order_relaxed);
      }
      return;
    }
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
    Prune(LocalTime(now));
    std::string line = Stamp(now);
    line.append(separator);
    AppendText(line, text);
    line.append("\r\n");
    Append(FileFor(now), line);
  } catch (...) {
    // Logging never fails its caller.
    base::Count(base::Events().log_lines_dropped);
  }
}

void Log::Batch::Write(std::string_view separator, std::string_view text) noexcept {
  try {
    auto now = log_.Now();
    if (std::time_t second = std::chrono::system_clock::to_time_t(now); second != stamped_) {
      std::tm tm = LocalTime(now);
      if (int month = tm.tm_year * 12 + tm.tm_mon; month != month_) {
        Flush();  // a new month begins a new file
        log_.Prune(tm);
        month_ = month;
        file_ = log_.FileFor(now);
      }
      stamped_ = second;
      stamp_ = Stamp(now);
    }
    lines_.append(stamp_).append(separator);
    AppendText(lines_, text);
    lines_.append("\r\n");
    if (lines_.size() >= kBatchBytes) Flush();
  } catch (...) {
    // Logging never fails its caller.
  }
}

void Log::Prune(const std::tm& now) noexcept {
  // A month is marked pruned only once a retention applies: start-up writes its first lines
  // before it has read the setting, and the first line after that must still prune.
  int keep = retention_months_;
  if (keep <= 0) return;
  int month = (now.tm_year + 1900) * 12 + now.tm_mon;
  if (pruned_month_.exchange(month) == month) return;
  try {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "LOG", ec)) {
      std::string name = entry.path().filename().string();
      int file_month = 0;
      int file_year = 0;
      char tail = 0;
      if (std::sscanf(name.c_str(), "Log_%d_%d.tx%c", &file_month, &file_year, &tail) != 3 ||
          tail != 't' ||
          name != "Log_" + std::to_string(file_month) + "_" + std::to_string(file_year) + ".txt" ||
          file_month < 1 || file_month > 12) {
        continue;
      }
      if (file_year * 12 + file_month - 1 <= month - keep) {
        std::filesystem::remove(entry.path(), ec);
      }
    }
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
