/*
 * Builds, writes and removes the systemd unit file for the server. UnitText turns the argument
 * list into an ExecStart line with QuoteArgument. InstallUnit and UninstallUnit write or delete
 * the file, and only for the system unit folder run systemctl through posix_spawn to reload and
 * enable or disable it.
 */
#include "service/systemd_unit.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <system_error>

namespace service {
namespace {

std::filesystem::path UnitPath(const std::filesystem::path& folder) {
  return folder / (std::string(kServiceName) + ".service");
}

// One ExecStart argument in systemd's syntax: quoted when it holds anything but plain
// characters; '%' and '$' doubled so that systemd expands nothing.
std::string QuoteArgument(std::string_view arg) {
  std::string out;
  // An empty argument starts as not plain, so it is written as "".
  bool plain = !arg.empty();
  for (char c : arg) {
    // Writing '%' or '$' twice yields "%%" or "$$"; "50%" becomes "50%%" and stays unquoted.
    if (c == '%' || c == '$') out += c;
    if (c == '"' || c == '\\') {
      out += '\\';
      plain = false;
    }
    // For example, "a b" becomes "a b" within double quotes, and a"b becomes a\"b within double
    // quotes.
    if (c == ' ' || c == '\t' || c == '\'' || c == ';') plain = false;
    out += c;
  }
  return plain ? out : "\"" + out + "\"";
}

bool IsSystemFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  // equivalent fails into ec and returns false when either path does not exist, so a missing
  // folder counts as not the system's.
  return std::filesystem::equivalent(folder, kSystemUnitFolder, ec);
}

std::string SystemctlPath() {
  for (const char* candidate : {"/usr/bin/systemctl", "/bin/systemctl"}) {
    std::error_code ec;
    if (std::filesystem::exists(candidate, ec)) return candidate;
  }
  return {};
}

// Runs systemctl with fixed arguments (no shell); true on exit status 0.
bool Systemctl(const std::string& systemctl, std::vector<std::string> args) {
  std::vector<char*> argv;
  // argv needs writable char*, so the path is copied; `args` is taken by value for the same
  // reason.
  std::string name = systemctl;
  argv.push_back(name.data());
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, systemctl.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    return false;
  }
  int status = 0;
  // A wait interrupted by a signal is retried; any other wait error counts as failure.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string UnitText(const std::vector<std::string>& exec_args, std::string_view user) {
  std::string exec;
  for (const std::string& arg : exec_args) {
    if (!exec.empty()) exec += ' ';
    exec += QuoteArgument(arg);
  }
  std::string account;
  if (!user.empty()) {
    // The same name is used for both the user and the group.
    account = "User=" + std::string(user) + "\nGroup=" + std::string(user) + "\n";
  }
  return "[Unit]\n"
         "Description=" +
         std::string(kServiceDescription) +
         "\n"
         "After=network-online.target\n"
         "Wants=network-online.target\n"
         "\n"
         "[Service]\n"
         // The server says when it listens and has proved the database, and beats the watchdog
         // while its transports answer; a server that stops beating is restarted.
         "Type=notify\n"
         "NotifyAccess=main\n"
         "WatchdogSec=30\n"
         "Restart=on-failure\n"
         "RestartSec=5\n" +
         account + "ExecStart=" + exec +
         "\n"
         "KillSignal=SIGTERM\n"
         // Every connection and every session's database take descriptors.
         "LimitNOFILE=65536\n"
         "\n"
         "[Install]\n"
         "WantedBy=multi-user.target\n";
}

UnitOutcome InstallUnit(const std::filesystem::path& unit_folder,
                        const std::vector<std::string>& exec_args) {
  std::filesystem::path path = UnitPath(unit_folder);
  {
    // trunc replaces an earlier unit at the same path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << UnitText(exec_args);
    // Closing before the check catches an error raised while flushing the buffer.
    out.close();
    if (!out) return {false, "cannot write " + path.string()};
  }
  std::string message = "service " + std::string(kServiceName) + " installed: " + path.string();
  if (IsSystemFolder(unit_folder)) {
    std::string systemctl = SystemctlPath();
    // Without systemctl the file stays written and the result is still ok, with a note.
    if (systemctl.empty()) return {true, message + " (systemctl not found: enable it by hand)"};
    // daemon-reload must run first so systemd reads the new file before enabling it.
    if (!Systemctl(systemctl, {"daemon-reload"}) ||
        !Systemctl(systemctl, {"enable", path.filename().string()})) {
      return {false, message + ", but systemctl could not enable it"};
    }
    message += ", enabled";
  }
  return {true, message};
}

UnitOutcome UninstallUnit(const std::filesystem::path& unit_folder) {
  std::filesystem::path path = UnitPath(unit_folder);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    return {false, "service " + std::string(kServiceName) + " is not installed in " +
                       unit_folder.string()};
  }
  std::string systemctl = IsSystemFolder(unit_folder) ? SystemctlPath() : std::string();
  // The disable result is ignored; the file is removed either way.
  if (!systemctl.empty()) Systemctl(systemctl, {"disable", path.filename().string()});
  if (!std::filesystem::remove(path, ec) || ec) {
    return {false, "cannot remove " + path.string() + ": " + ec.message()};
  }
  // The reload after removal makes systemd forget the deleted unit.
  if (!systemctl.empty()) Systemctl(systemctl, {"daemon-reload"});
  return {true, "service " + std::string(kServiceName) + " removed: " + path.string()};
}

}  // namespace service
