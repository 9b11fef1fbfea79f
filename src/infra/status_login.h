// The login of the status page, kept in the setting LOGIN_STATUS as
//   <user>:pbkdf2-sha256:<iterations>:<salt, hex>:<derived key, hex>
// so the configuration file never holds the password itself. The user is printable ASCII
// without ':' or spaces.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace infra {

struct StatusLogin {
  std::string user;
  int iterations = 0;
  std::string salt;  // raw bytes
  std::string key;   // raw bytes, the PBKDF2-HMAC-SHA256 of the password
};

// nullopt when `text` is not in the form above.
[[nodiscard]] std::optional<StatusLogin> ParseStatusLogin(std::string_view text);

// The setting's text for `user` and `password`, with a fresh random salt. Throws
// std::runtime_error when the random source or the derivation fails.
std::string MakeStatusLogin(std::string_view user, std::string_view password);

// Whether `user` and `password` are the login's; compares in constant time.
bool CheckStatusLogin(const StatusLogin& login, std::string_view user, std::string_view password);

// A random password of 20 letters and digits (what `syncserver demo` hands out).
std::string RandomPassword();

}  // namespace infra
