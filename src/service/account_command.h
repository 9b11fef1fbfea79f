// `syncserver account`: adds or changes an account that may call the server when
// authentication is on. The password is stored as a hash (remote/password_hash.h) in section
// CONTAS of the configuration file, never in the clear.
#pragma once

#include <filesystem>
#include <string>

namespace service {

// Shortest password an account may get: the hashes sit in the configuration file, and a short
// password falls to an offline search of its hash.
inline constexpr size_t kMinAccountPassword = 10;

// Writes `user` = hash of `password` into `folder`/Tarvilk32.dll (created when missing),
// replacing the user's earlier hash. Empty on success, else why nothing was written (a bad name,
// a password shorter than kMinAccountPassword, a file that cannot be written).
[[nodiscard]] std::string WriteAccount(const std::filesystem::path& folder, const std::string& user,
                                       const std::string& password);

}  // namespace service
