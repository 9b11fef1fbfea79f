// Folders named by ERP parameters and the files uploads write below them. Rows keep the paths
// in the form the ERP's other programs read (Windows, "\" separators); on disk they are mapped
// to the local file system as the picture lists map them (docs/pictures.md).
//
// A folder parameter names the same folder with or without its trailing "\": every piece is
// joined with exactly one "\". Device values that become part of a path (codes, kinds) are
// checked first, so nothing a device sends can move a file out of its folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace server::uploads {

inline constexpr char kWindowsSeparator = '\\';

// `folder` followed by "\" and `name`; one trailing "\" of `folder` is dropped first, so
// "C:\Fotos" and "C:\Fotos\" give the same path.
std::string InFolder(std::string_view folder, std::string_view name);

// Refuses (base::InputError naming `what`) a device value that would change where a file goes
// when placed in a path, or how its name reads: one holding "\", "/", ":", a control character
// (C0, C1, DEL) or a bidirectional or line-separating mark (a right-to-left override shows
// "gpj.exe" as "exe.jpg"), or "." or "..". An empty value passes: it adds no folder.
void CheckPathPart(std::string_view value, std::string_view what);
// CheckPathPart for a value that is the only variable part of a file name: empty is refused too.
void CheckNamePart(std::string_view value, std::string_view what);

// Creates the local folder of `windows_folder` (server/erp_path.h) with any missing parents. Throws
// std::runtime_error when it cannot be made.
void CreateFolder(std::string_view windows_folder, const std::string& exe_folder);

// Writes `bytes` to `local`, replacing a file of that name. Throws std::runtime_error when the
// file cannot be written.
void WriteFile(const std::filesystem::path& local, std::string_view bytes);

}  // namespace server::uploads
