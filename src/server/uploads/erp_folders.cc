#include "server/uploads/erp_folders.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "base/input_error.h"
#include "server/erp_path.h"

namespace server::uploads {

namespace fs = std::filesystem;

std::string InFolder(std::string_view folder, std::string_view name) {
  if (!folder.empty() && folder.back() == kWindowsSeparator) folder.remove_suffix(1);
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path.append(folder);
  path += kWindowsSeparator;
  path.append(name);
  return path;
}

void CheckPathPart(std::string_view value, std::string_view what) {
  bool plain = value != "." && value != "..";
  for (unsigned char c : value) {
    plain = plain && c != '\\' && c != '/' && c != ':' && c >= 0x20 && c != 0x7F;
  }
  if (!plain) {
    throw base::InputError(std::string(what) + " inválido para o nome de um arquivo: \"" +
                           std::string(value) + "\"");
  }
}

void CreateFolder(std::string_view windows_folder, const std::string& exe_folder) {
  const fs::path local = LocalPath(windows_folder, exe_folder);
  std::error_code error;
  fs::create_directories(local, error);
  if (error || !fs::is_directory(local)) {
    throw std::runtime_error("Não foi possível criar a pasta " + std::string(windows_folder) +
                             (error ? ": " + error.message() : std::string()));
  }
}

void WriteFile(const fs::path& local, std::string_view bytes) {
  std::ofstream out(local, std::ios::binary | std::ios::trunc);
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("Não foi possível gravar o arquivo " + local.string());
}

}  // namespace server::uploads
