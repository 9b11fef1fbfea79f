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
#include "text/utf8.h"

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

// Characters written as \uHHHH: the C1 controls (NEL among them) and the line and paragraph
// separators, which readers of the file would take for line ends.
bool ShownAsEscape(char32_t code_point) {
  return (code_point >= 0x80 && code_point <= 0x9F) || code_point == 0x2028 || code_point == 0x2029;
}

// Text that needs no rewriting: printable ASCII, tabs and characters other than those above
// (invalid bytes included, which are written as they are).
bool IsPlain(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return false;
      ++i;
      continue;
    }
    const text::Utf8Char c = text::DecodeUtf8(text, i);
    if (c.valid && ShownAsEscape(c.code_point)) return false;
    i += c.length;
  }
  return true;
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
    // An invalid byte is a character of its own (its value, 80-FF, as code point) and is
    // written as it is.
    const text::Utf8Char c = text::DecodeUtf8(text, i);
    const char32_t code = c.code_point;
    if (line.size() + 6 + c.length > limit) {
      line.append(" [linha cortada: ").append(std::to_string(text.size())).append(" bytes]");
      return;
    }
    if (code == '\r' || code == '\n') {
      line += ' ';
      i += code == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
      continue;
    }
    if ((code < 0x20 && code != '\t') || code == 0x7F) {
      line.append("\\x").append(1, kHex[code >> 4]).append(1, kHex[code & 0xF]);
    } else if (c.valid && ShownAsEscape(code)) {
      line.append("\\u").append(1, kHex[code >> 12]).append(1, kHex[(code >> 8) & 0xF]);
      line.append(1, kHex[(code >> 4) & 0xF]).append(1, kHex[code & 0xF]);
    } else {
      line.append(text.substr(i, c.length));
    }
    i += c.length;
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
