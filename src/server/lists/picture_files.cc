/*
 * Maps an operator code to its copy folder under Imagem_Mobile, refusing any code that is not
 * plain, and clears such a folder of its files before recreating it. Bad codes throw; file-system
 * errors are swallowed.
 */
#include "server/lists/picture_files.h"

#include <cctype>
#include <system_error>

#include "base/input_error.h"

namespace server::lists {

namespace fs = std::filesystem;

fs::path OperatorPictureFolder(const std::string &exe_folder, const std::string &vCd_Operador) {
  // Once plain turns false it stays false, so a code like "a/b" fails at '/'.
  bool plain = !vCd_Operador.empty() && vCd_Operador.size() <= 64;
  for (unsigned char c : vCd_Operador) {
    plain = plain && (std::isalnum(c) || c == '_' || c == '-');
  }
  if (!plain) {
    throw base::InputError("Código do operador inválido para a pasta de imagens: \"" +
                           vCd_Operador + "\"");
  }
  return fs::path(exe_folder) / "Imagem_Mobile" / vCd_Operador;
}

void EmptyPictureFolder(const fs::path &folder) {
  std::error_code error;
  if (fs::is_directory(folder, error)) {
    // An error at opening or at any step ends the walk early; files already removed stay removed.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      std::error_code ignored;
      if (!it->is_directory(ignored)) fs::remove(it->path(), ignored);
    }
  }
  error.clear();
  fs::create_directories(folder, error);
}

}  // namespace server::lists
