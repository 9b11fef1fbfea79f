/*
 * Checks an account name and the password's length, then stores the password's hash under the
 * user's key in the accounts section of the configuration file. Any failure comes back as a
 * message instead of an exception.
 */
#include "service/account_command.h"

#include <exception>

#include "infra/config_file.h"
#include "infra/ini_file.h"
#include "infra/settings.h"
#include "remote/password_hash.h"

namespace service {

std::string WriteAccount(const std::filesystem::path& folder, const std::string& user,
                         const std::string& password) {
  if (!infra::IsAccountName(user)) {
    return "--user: '" + user + "' is not a valid account name (1 to 64 letters, digits, . _ @ -)";
  }
  if (password.size() < kMinAccountPassword) {
    return "the password is shorter than " + std::to_string(kMinAccountPassword) + " characters";
  }
  // Errors from creating the folder, opening the file or hashing all become the returned message.
  try {
    std::filesystem::create_directories(folder);
    infra::IniFile ini(folder / infra::kConfigFileName);
    ini.WriteString(infra::kAccountsSection, user, remote::HashPassword(password));
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

}  // namespace service
