// Files of the picture lists: the operator's copy folder under "Imagem_Mobile"
// beside the executable (stored picture paths map to local ones through
// server/erp_path.h).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace server::lists {

// The operator's copy folder: <exe folder>/Imagem_Mobile/<vCd_Operador>. Only
// plain codes name a folder (1 to 64 letters, digits, '_' or '-'); anything
// else throws base::InputError (HTTP 400), so no code reaches a folder outside
// Imagem_Mobile.
std::filesystem::path OperatorPictureFolder(const std::string &exe_folder,
                                            const std::string &vCd_Operador);

// Deletes every file in `folder` when it exists (failures ignored, subfolders
// kept), then creates it with any missing parents (the outcome is not examined:
// copying into it fails later, per picture).
void EmptyPictureFolder(const std::filesystem::path &folder);

}  // namespace server::lists
