// The system service registration on Linux: a systemd unit "SyncServiceQZ.service" that starts
// the server at boot. The unit file plays the role the service's registry key played on Windows
// (its Description is the one the installer wrote there).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace service {

inline constexpr std::string_view kServiceName = "SyncServiceQZ";
inline constexpr std::string_view kServiceDescription = "SYNC - ORVA Mobile - QZ";
inline constexpr std::string_view kSystemUnitFolder = "/etc/systemd/system";

struct UnitOutcome {
  bool ok = false;
  std::string message;  // what was done, or why it failed
};

// The unit text for a server started as `exec_args` (executable first), as root or, when `user`
// is given, as that system user and its group (the Debian package's unit).
std::string UnitText(const std::vector<std::string>& exec_args, std::string_view user = {});

// Writes `unit_folder`/SyncServiceQZ.service. When `unit_folder` is the system's own folder and
// systemctl is present, reloads systemd and enables the unit (automatic start).
[[nodiscard]] UnitOutcome InstallUnit(const std::filesystem::path& unit_folder,
                                      const std::vector<std::string>& exec_args);

// Disables (on the system's own folder) and removes the unit file.
[[nodiscard]] UnitOutcome UninstallUnit(const std::filesystem::path& unit_folder);

}  // namespace service
