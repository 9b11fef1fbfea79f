// Paths the ERP stores (often Windows paths, "\" separators) on the local file system. Rows keep
// the ERP's form; only the file access maps it. The rule is documented in docs/pictures.md.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace server {

// A path from the database as a local path: backslashes become '/', a leading drive letter
// ("C:") is dropped so the rest starts at the root, and a relative name is resolved against the
// executable's folder.
std::filesystem::path LocalPath(std::string_view stored, const std::string& exe_folder);

}  // namespace server
