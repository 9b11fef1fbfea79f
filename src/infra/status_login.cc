/*
 * Builds, parses and checks the LOGIN_STATUS text. MakeStatusLogin draws a random salt, derives a
 * PBKDF2-HMAC-SHA256 key from the password, and joins user, scheme, iteration count and the hex of
 * salt and key with colons. ParseStatusLogin splits that text back into a StatusLogin.
 * CheckStatusLogin derives again with the stored salt and iterations and compares the keys.
 * RandomBytes and Derive throw std::runtime_error when OpenSSL reports a failure, so no half-made
 * value is ever returned.
 */
#include "infra/status_login.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <stdexcept>
#include <vector>

namespace infra {
namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr int kIterations = 200'000;
constexpr size_t kSaltBytes = 16;
constexpr size_t kKeyBytes = 32;

// Writes two lowercase hex digits per byte, high nibble first: the byte 0xA7 becomes "a7", so the
// text is always twice the byte count.
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 0xF];
  }
  return out;
}

// Empty or odd-length text is refused, so a parsed salt is never empty. Each pair must be exactly
// two hex digits: if from_chars stops early, the end check fails.
std::optional<std::string> Unhex(std::string_view hex) {
  if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
    if (ec != std::errc() || end != hex.data() + i + 2) return std::nullopt;
    out += static_cast<char>(value);
  }
  return out;
}

// Rejects space, control characters, DEL and every byte above it, and ':', which would shift the
// fields ParseStatusLogin splits on; an empty user fails too.
bool IsUser(std::string_view user) {
  for (char c : user) {
    if (c <= ' ' || c > '~' || c == ':') return false;
  }
  return !user.empty();
}

std::string RandomBytes(size_t n) {
  std::string bytes(n, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(n)) != 1) {
    throw std::runtime_error("no random bytes for the status login");
  }
  return bytes;
}

std::string Derive(std::string_view password, std::string_view salt, int iterations) {
  std::string key(kKeyBytes, '\0');
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(),
                        static_cast<int>(key.size()),
                        reinterpret_cast<unsigned char*>(key.data())) != 1) {
    throw std::runtime_error("the status login's key derivation failed");
  }
  return key;
}

}  // namespace

std::optional<StatusLogin> ParseStatusLogin(std::string_view text) {
  std::vector<std::string_view> parts;
  // Splits at every colon and keeps empty fields: "a::b" gives three parts and a trailing colon
  // adds an empty last one, so exactly four colons are needed for the five parts.
  for (size_t start = 0;;) {
    size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (parts.size() != 5 || !IsUser(parts[0]) || parts[1] != kScheme) return std::nullopt;
  StatusLogin login;
  login.user = parts[0];
  auto [end, ec] =
      std::from_chars(parts[2].data(), parts[2].data() + parts[2].size(), login.iterations);
  // Counts outside 1,000 to 10,000,000 are refused, which bounds how long one CheckStatusLogin
  // derivation can run.
  if (ec != std::errc() || end != parts[2].data() + parts[2].size() || login.iterations < 1000 ||
      login.iterations > 10'000'000) {
    return std::nullopt;
  }
  std::optional<std::string> salt = Unhex(parts[3]);
  std::optional<std::string> key = Unhex(parts[4]);
  // The key must be the 32 bytes Derive yields; the salt may be any non-empty length.
  if (!salt || !key || key->size() != kKeyBytes) return std::nullopt;
  login.salt = std::move(*salt);
  login.key = std::move(*key);
  return login;
}

std::string MakeStatusLogin(std::string_view user, std::string_view password) {
  if (!IsUser(user)) throw std::invalid_argument("a status login user is printable, without ':'");
  std::string salt = RandomBytes(kSaltBytes);
  // For user "ops" the text reads ops:pbkdf2-sha256:200000: followed by 32 hex digits of salt, a
  // colon and 64 hex digits of key.
  return std::string(user) + ":" + std::string(kScheme) + ":" + std::to_string(kIterations) + ":" +
         Hex(salt) + ":" + Hex(Derive(password, salt, kIterations));
}

bool CheckStatusLogin(const StatusLogin& login, std::string_view user, std::string_view password) {
  // The derivation runs also for a wrong user, so the answer takes as long either way.
  std::string key = Derive(password, login.salt, login.iterations);
  bool user_matches = user == login.user;
  // CRYPTO_memcmp reads kKeyBytes from both keys, which relies on the 32-byte key that
  // ParseStatusLogin guarantees. The user comparison is combined only after the key comparison, so
  // both always run.
  return CRYPTO_memcmp(key.data(), login.key.data(), kKeyBytes) == 0 && user_matches;
}

std::string RandomPassword() {
  // The alphabet leaves out l, I, O, 0 and 1; each of the 20 random bytes picks one character by
  // its remainder.
  static constexpr std::string_view kAlphabet =
      "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string password;
  for (unsigned char c : RandomBytes(20)) password += kAlphabet[c % kAlphabet.size()];
  return password;
}

}  // namespace infra
