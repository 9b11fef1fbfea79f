// Running the server: the start-up of the data module, then either serving in the foreground
// until SIGTERM or SIGINT, or registering / removing the system service.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "infra/config_file.h"
#include "infra/operator_prompt.h"
#include "service/systemd_unit.h"

namespace service {

enum class RunAction { kServe, kInstall, kUninstall };

struct RunOptions {
  std::filesystem::path base_folder;  // plays the executable's folder
  std::filesystem::path system_folder{infra::kSystemFolder};
  std::optional<std::string> listen_address;  // overrides the ENDERECO_ESCUTA setting
  RunAction action = RunAction::kServe;
  bool silent = false;
  std::filesystem::path unit_folder{kSystemUnitFolder};
  std::vector<std::string> exec_args;  // how the installed service starts the server
};

// Raises the soft limit of open file descriptors to the hard limit: every connection and every
// session's database take descriptors, and the usual soft limit of 1,024 runs out first.
void RaiseDescriptorLimit();

// Returns the process exit status: 0 after a clean stop or a done (un)install, 1 when start-up
// ended or the (un)install failed.
int RunServer(const RunOptions& options, infra::OperatorPrompt& prompt, std::ostream& out,
              std::ostream& err);

}  // namespace service
