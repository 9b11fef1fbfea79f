// The monthly text log: LOG/Log_<month>_<year>.txt beside the executable (month and year without
// leading zeros, e.g. Log_3_2021.txt), one line per call: "<time stamp><separator><text>" ended
// by CR LF. The time stamp is local time "DD/MM/YYYY HH:MM:SS", the date alone at exactly
// midnight. Lines are written as UTF-8. Writing never fails its caller: a line that cannot be
// written is dropped silently.
//
// Every text stays one line of at most kMaxTextBytes: line breaks (CR LF, CR, LF) become a space;
// other control characters, NEL and the line and paragraph separators (U+2028, U+2029) are
// written visibly as \xHH or \uHHHH; a longer text is cut at a character boundary and ends with
// " [linha cortada: N bytes]". Files of months older than the retention (SetRetention) are
// removed when a month's first line is written. When no file can be opened for want of file
// descriptors, the lines go to standard error instead.
//
// Thread-safe, and safe across processes: each line is appended under an exclusive lock on the
// file, so concurrent writers never lose or interleave lines.
//
// A Batch gathers the lines of one busy call (a list writes a line per row) and appends them
// together, keeping each line's own time stamp and order: one open, lock and write per flush
// instead of per line. It flushes when it holds kBatchBytes and when it is destroyed, also while
// an exception unwinds, so no line is lost when the call fails.
#pragma once

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace infra {

// The line of hyphens that opens and closes the log lines of one list's or upload's work.
inline constexpr std::string_view kLogSeparator = "----------------------------";

class Log {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // `folder` is where "LOG" is created (the executable's folder in production). `clock`
  // defaults to the system clock.
  explicit Log(std::filesystem::path folder, Clock clock = nullptr);

  // Keeps the files of the last `months` months, the current one included; 0 keeps every file.
  void SetRetention(int months) noexcept { retention_months_ = months; }

  // Appends "<stamp><separator><text>\r\n"; swallows every failure.
  void Write(std::string_view separator, std::string_view text) noexcept;

  // Start-up lines (" - ") and server-module lines (" - Erro: ").
  void Startup(std::string_view text) noexcept { Write(" - ", text); }
  void Module(std::string_view text) noexcept { Write(" - Erro: ", text); }

  class Batch {
   public:
    explicit Batch(Log& log) : log_(log) {}
    ~Batch() { Flush(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // Like Log::Write, stamped now; written by the next flush.
    void Write(std::string_view separator, std::string_view text) noexcept;
    void Module(std::string_view text) noexcept { Write(" - Erro: ", text); }
    // Appends what is gathered; swallows every failure.
    void Flush() noexcept;

   private:
    Log& log_;
    int month_ = -1;              // year * 12 + month of the gathered lines
    std::filesystem::path file_;  // their file
    std::time_t stamped_ = -1;    // the second `stamp_` shows
    std::string stamp_;
    std::string lines_;
  };
  static constexpr size_t kBatchBytes = 64 * 1024;
  static constexpr size_t kMaxTextBytes = 64 * 1024;

  // Appends `text` to `line` as the rules above write it.
  static void AppendText(std::string& line, std::string_view text);

  const std::filesystem::path& folder() const { return folder_; }

  // The file a line written at `when` goes to.
  std::filesystem::path FileFor(std::chrono::system_clock::time_point when) const;
  // The time stamp of a line written at `when`.
  static std::string Stamp(std::chrono::system_clock::time_point when);

 private:
  std::chrono::system_clock::time_point Now() const;
  // Appends `data` (whole lines) to `file`, creating the folder when missing.
  static void Append(const std::filesystem::path& file, std::string_view data) noexcept;
  // Once per month written: removes the files older than the retention.
  void Prune(const std::tm& now) noexcept;

  std::filesystem::path folder_;
  Clock clock_;
  std::atomic<int> retention_months_{0};
  std::atomic<int> pruned_month_{-1};
};

}  // namespace infra
