/*
 * Maps a path stored by the ERP to a local one in order: separators, then drive prefix, then the
 * executable's folder.
 */
#include "server/erp_path.h"

#include <cctype>

namespace server {

namespace fs = std::filesystem;

fs::path LocalPath(std::string_view stored, const std::string& exe_folder) {
  std::string path(stored);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  // Example: C:\ERP\a.jpg becomes /ERP/a.jpg, and C:a.jpg becomes /a.jpg.
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
    path.erase(0, 2);
    if (path.empty() || path[0] != '/') path.insert(path.begin(), '/');
  }
  fs::path local(path);
  if (local.is_relative()) local = fs::path(exe_folder) / local;
  return local;
}

}  // namespace server
