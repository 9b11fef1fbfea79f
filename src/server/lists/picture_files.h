// Files of the picture lists: the operator's copy folder under "Imagem_Mobile"
// beside the executable, and the mapping of picture paths stored by the ERP
// (often Windows paths) to the local file system. The rule is documented in
// docs/pictures.md.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace server::lists {

// The operator's copy folder: <exe folder>/Imagem_Mobile/<vCd_Operador>. Only
// plain codes name a folder (1 to 64 letters, digits, '_' or '-'); anything
// else throws base::InputError (HTTP 400), so no code reaches a folder outside
// Imagem_Mobile.
std::filesystem::path PastaImagemOperador(const std::string &exe_folder,
                                          const std::string &vCd_Operador);

// Deletes every file in `folder` when it exists (failures ignored, subfolders
// kept), then creates it with any missing parents (the outcome is not examined:
// copying into it fails later, per picture).
void EsvaziaPastaImagem(const std::filesystem::path &folder);

// A picture path from the database as a local path: backslashes become '/', a
// leading drive letter ("C:") is dropped so the rest starts at the root, and a
// relative name is resolved against the executable's folder.
std::filesystem::path CaminhoLocal(std::string_view stored, const std::string &exe_folder);

}  // namespace server::lists
