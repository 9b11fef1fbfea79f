// The embedded demo ERP: schema, functions, procedures and the data of one small company.
#pragma once

#include <filesystem>

namespace erp {

// Creates the demo ERP database at `path` unless a file is already there.
void EnsureDemoDatabase(const std::filesystem::path& path);

}  // namespace erp
