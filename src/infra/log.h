// The monthly text log: LOG/Log_<month>_<year>.txt beside the executable (month and year without
// leading zeros, e.g. Log_3_2021.txt), one line per call: "<time stamp><separator><text>" ended
// by CR LF. The time stamp is local time "DD/MM/YYYY HH:MM:SS", the date alone at exactly
// midnight. Lines are written as UTF-8. Writing never fails its caller: a line that cannot be
// written is dropped silently.
//
// Thread-safe, and safe across processes: each line is appended under an exclusive lock on the
// file, so concurrent writers never lose or interleave lines.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace infra {

class Log {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // `folder` is where "LOG" is created (the executable's folder in production). `clock`
  // defaults to the system clock.
  explicit Log(std::filesystem::path folder, Clock clock = nullptr);

  // Appends "<stamp><separator><text>\r\n"; swallows every failure.
  void Write(std::string_view separator, std::string_view text) noexcept;

  // Start-up lines (" - ") and server-module lines (" - Erro: ").
  void Startup(std::string_view text) noexcept { Write(" - ", text); }
  void Module(std::string_view text) noexcept { Write(" - Erro: ", text); }

  const std::filesystem::path& folder() const { return folder_; }

  // The file a line written at `when` goes to.
  std::filesystem::path FileFor(std::chrono::system_clock::time_point when) const;
  // The time stamp of a line written at `when`.
  static std::string Stamp(std::chrono::system_clock::time_point when);

 private:
  std::filesystem::path folder_;
  Clock clock_;
};

}  // namespace infra
