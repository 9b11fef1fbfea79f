#include "server/lists/picture_files.h"

#include <cctype>
#include <system_error>

#include "base/input_error.h"

namespace server::lists {

namespace fs = std::filesystem;

fs::path PastaImagemOperador(const std::string &exe_folder, const std::string &vCd_Operador) {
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

void EsvaziaPastaImagem(const fs::path &folder) {
  std::error_code error;
  if (fs::is_directory(folder, error)) {
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      std::error_code ignored;
      if (!it->is_directory(ignored)) fs::remove(it->path(), ignored);
    }
  }
  error.clear();
  fs::create_directories(folder, error);
}

fs::path CaminhoLocal(std::string_view stored, const std::string &exe_folder) {
  std::string path(stored);
  for (char &c : path) {
    if (c == '\\') c = '/';
  }
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
    path.erase(0, 2);
    if (path.empty() || path[0] != '/') path.insert(path.begin(), '/');
  }
  fs::path local(path);
  if (local.is_relative()) local = fs::path(exe_folder) / local;
  return local;
}

}  // namespace server::lists
