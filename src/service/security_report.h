// What the start-up log says about who may call: one line listing the controls in force, and a
// warning for each setting that leaves a door open (authentication over plain HTTP, a
// configuration file that other users can read while it holds the accounts' hashes and the
// database account).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "infra/caller_settings.h"
#include "infra/settings.h"

namespace service {

std::vector<std::string> SecurityReport(const infra::Settings& settings,
                                        const infra::CallerSettings& callers,
                                        const std::filesystem::path& configuration);

}  // namespace service
