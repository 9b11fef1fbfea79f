// The monthly text log: LOG/Log_<month>_<year>.txt beside the executable, one line per call,
// "<time stamp><separator><text>" ended by CR LF. Writing never fails its caller.
// Thread-safe: one writer at a time appends, so concurrent callers never lose a line.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>

namespace infra {

class Log {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // `folder` is where "LOG" is created (the executable's folder in production).
  explicit Log(std::filesystem::path folder, Clock clock = nullptr);

  // Appends "<stamp><separator><text>\r\n"; swallows every failure.
  void Write(std::string_view separator, std::string_view text) noexcept;

  // Start-up lines (" - ") and server-module lines (" - Erro: ").
  void Startup(std::string_view text) noexcept { Write(" - ", text); }
  void Module(std::string_view text) noexcept { Write(" - Erro: ", text); }

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  Clock clock_;
};

}  // namespace infra
