// A check of the whole configuration file, as `syncserver config check` prints it and start-up
// logs it: the values of section SERVIDOR, keys that section does not know (a typing error is
// otherwise taken silently as "not set"), and its keys written under another section (a key
// after [CONTAS] is read as an account). The command also warns of a file other users may read
// (it holds the enciphered database account and the password hashes); start-up does not, as a
// folder closed to them (the package's /etc/syncserver) protects it as well.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "infra/ini_file.h"

namespace infra {

struct ConfigCheck {
  std::string error;                  // a value that stops start-up (ReadSettings), else empty
  std::vector<std::string> warnings;  // what start-up runs with but is most likely a mistake
};

[[nodiscard]] ConfigCheck CheckConfiguration(const IniFile& ini);

// The warning for a configuration file other users may read; empty when they may not.
std::string PermissionWarning(const std::filesystem::path& file);

}  // namespace infra
