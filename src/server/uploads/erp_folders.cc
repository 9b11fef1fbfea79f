/*
 * Joins Windows-style paths, refuses device values that could redirect a path or disguise a name,
 * creates folders and writes files on the local disk. Each of these failures surfaces as an
 * exception.
 */
#include "server/uploads/erp_folders.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "base/input_error.h"
#include "server/erp_path.h"

namespace server::uploads {

namespace fs = std::filesystem;

std::string InFolder(std::string_view folder, std::string_view name) {
  // Only one trailing "\" is dropped, so "C:\Fotos\\" still yields a doubled separator. An empty
  // folder gives "\name".
  if (!folder.empty() && folder.back() == kWindowsSeparator) folder.remove_suffix(1);
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path.append(folder);
  path += kWindowsSeparator;
  path.append(name);
  return path;
}

namespace {

// True when `value` holds a character that changes how a name reads without being seen: a C0 or
// C1 control, DEL, a bidirectional mark, embedding, override or isolate (U+061C, U+200E-U+200F,
// U+202A-U+202E, U+2066-U+2069), or the line and paragraph separators (U+2028-U+2029).
bool HasHiddenControl(std::string_view value) {
  // Scans UTF-8 bytes. `byte` answers 0 past the end, so a sequence truncated at the end is never
  // read beyond the value and does not match.
  for (size_t i = 0; i < value.size(); ++i) {
    auto byte = [&](size_t at) {
      return at < value.size() ? static_cast<unsigned char>(value[at]) : 0;
    };
    unsigned char c = byte(i);
    if (c < 0x20 || c == 0x7F) return true;
    // C2 80–9F encodes U+0080–U+009F, the C1 controls.
    if (c == 0xC2 && byte(i + 1) >= 0x80 && byte(i + 1) <= 0x9F) return true;
    // D8 9C encodes U+061C.
    if (c == 0xD8 && byte(i + 1) == 0x9C) return true;
    if (c == 0xE2 && byte(i + 1) == 0x80) {
      unsigned char last = byte(i + 2);
      // E2 80 8E/8F encodes U+200E/U+200F, and E2 80 A8–AE encodes U+2028–U+202E.
      if (last == 0x8E || last == 0x8F || (last >= 0xA8 && last <= 0xAE)) return true;
    }
    // E2 81 A6–A9 encodes U+2066–U+2069.
    if (c == 0xE2 && byte(i + 1) == 0x81 && byte(i + 2) >= 0xA6 && byte(i + 2) <= 0xA9) return true;
  }
  return false;
}

}  // namespace

void CheckPathPart(std::string_view value, std::string_view what) {
  // "." and ".." are refused only as whole values. An empty value passes every check.
  bool plain = value != "." && value != ".." && !HasHiddenControl(value);
  for (unsigned char c : value) plain = plain && c != '\\' && c != '/' && c != ':';
  if (!plain) {
    throw base::InputError(std::string(what) + " inválido para o nome de um arquivo: \"" +
                           std::string(value) + "\"");
  }
}

void CheckNamePart(std::string_view value, std::string_view what) {
  if (value.empty()) throw base::InputError(std::string(what) + " vazio no nome de um arquivo");
  CheckPathPart(value, what);
}

// The error_code form does not throw, and an existing folder is not an error. The is_directory
// check catches a path that exists as a file.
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
  // close() sets failbit when flushing fails, so a failed open, write or close all reach the
  // throw.
  std::ofstream out(local, std::ios::binary | std::ios::trunc);
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("Não foi possível gravar o arquivo " + local.string());
}

}  // namespace server::uploads
