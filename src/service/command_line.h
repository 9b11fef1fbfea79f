// The syncserver command line.
//   syncserver [--dir DIR] [--install|--uninstall] [--silent] [--unit-dir DIR]
//       runs as the system service does (configuration beside the executable, else in
//       /etc/syncserver); --install / --uninstall first go through the same start-up.
//   syncserver demo [--dir DIR] [--port PORT] [--listen ADDR]
//   syncserver config --user U [--password P] --database D [--port P] [--dir DIR]
//   syncserver status-login --user U [--dir DIR]
//   syncserver account --user U [--password P] [--dir DIR]
//   syncserver sql ...   syncserver call ...   syncserver erp ...
// `syncserver <command> --help` prints the command's usage and what it does.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace service {

int Main(int argc, char** argv);

// What `config` writes: the enciphered account and, when given, the plain port, into
// `folder`/Tarvilk32.dll (created when missing). Uses the cipher key the file's settings name.
struct ConfigurationUpdate {
  std::filesystem::path folder;
  std::string user;
  std::string password;
  std::string database;
  std::optional<std::string> port;
};

// Empty on success, else why nothing (or not everything) was written.
[[nodiscard]] std::string WriteConfiguration(const ConfigurationUpdate& update);

}  // namespace service
