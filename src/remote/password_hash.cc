/*
 * Stores and checks passwords as scrypt hashes in the text "scrypt$logN$r$p$salt$key", with salt
 * and key in lowercase hex. HashPassword derives a 32-byte key from a random 16-byte salt and
 * writes every parameter into that text. VerifyPassword parses the text back, refusing any other
 * form or out-of-range cost, then rederives the key with those parameters and compares.
 */
#include "remote/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <optional>
#include <stdexcept>
#include <vector>

namespace remote {
namespace {

constexpr std::string_view kScheme = "scrypt";
constexpr int kDefaultR = 8;
constexpr int kDefaultP = 1;
constexpr size_t kSaltBytes = 16;
constexpr size_t kKeyBytes = 32;
// Bounds on what a stored hash may ask for, so a damaged setting cannot exhaust memory.
constexpr int kMaxLogN = 20;
constexpr int kMaxR = 32;
constexpr int kMaxP = 16;
// Memory ceiling handed to scrypt, 2^31 bytes; a derivation needing more fails instead of
// allocating.
constexpr uint64_t kMaxMemory = uint64_t{1} << 31;

struct Parsed {
  int log_n = 0;
  int r = 0;
  int p = 0;
  std::vector<unsigned char> salt;
  std::vector<unsigned char> key;
};

std::string Hex(const unsigned char* data, size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    // High nibble first: byte 0xA7 (167) gives 'a', then '7'.
    text += kDigits[data[i] >> 4];
    text += kDigits[data[i] & 0xF];
  }
  return text;
}

std::optional<std::vector<unsigned char>> Unhex(std::string_view text) {
  if (text.empty() || text.size() % 2 != 0) return std::nullopt;
  std::vector<unsigned char> bytes(text.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, value, 16);
    // Each pair must be two hex digits: in "7g" only "7" parses, so end stops short and the hash
    // is refused.
    if (ec != std::errc() || end != text.data() + 2 * i + 2) return std::nullopt;
    bytes[i] = static_cast<unsigned char>(value);
  }
  return bytes;
}

std::optional<int> SmallNumber(std::string_view text, int min, int max) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing characters or values outside [min, max] fail, so "8x", or "0" for r, yields nothing.
  if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    return std::nullopt;
  }
  return value;
}

std::optional<Parsed> Parse(std::string_view stored) {
  std::vector<std::string_view> parts;
  // Splits on every '$' and keeps empty parts: "a$$b" gives "a", "", "b". The last part runs to
  // the end of the text.
  for (size_t start = 0;;) {
    size_t end = stored.find('$', start);
    parts.push_back(stored.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // Exactly six parts with the scheme first; a seventh '$' or another scheme rejects the text.
  if (parts.size() != 6 || parts[0] != kScheme) return std::nullopt;
  auto log_n = SmallNumber(parts[1], 1, kMaxLogN);
  auto r = SmallNumber(parts[2], 1, kMaxR);
  auto p = SmallNumber(parts[3], 1, kMaxP);
  auto salt = Unhex(parts[4]);
  auto key = Unhex(parts[5]);
  if (!log_n || !r || !p || !salt || !key) return std::nullopt;
  return Parsed{*log_n, *r, *p, std::move(*salt), std::move(*key)};
}

bool Derive(std::string_view password, const Parsed& parameters, unsigned char* out, size_t size) {
  // N is 2^log_n, so log_n 14 gives N 16384. The result is true only when OpenSSL returns 1.
  return EVP_PBE_scrypt(password.data(), password.size(), parameters.salt.data(),
                        parameters.salt.size(), uint64_t{1} << parameters.log_n,
                        static_cast<uint64_t>(parameters.r), static_cast<uint64_t>(parameters.p),
                        kMaxMemory, out, size) == 1;
}

}  // namespace

std::string HashPassword(std::string_view password, int log_n) {
  if (log_n < 1 || log_n > kMaxLogN) throw std::invalid_argument("scrypt cost out of range");
  // r and p are fixed at 8 and 1; only the cost varies from hash to hash.
  Parsed parameters{log_n, kDefaultR, kDefaultP, std::vector<unsigned char>(kSaltBytes), {}};
  if (RAND_bytes(parameters.salt.data(), static_cast<int>(kSaltBytes)) != 1) {
    throw std::runtime_error("no random bytes for the password's salt");
  }
  unsigned char key[kKeyBytes];
  if (!Derive(password, parameters, key, sizeof key)) {
    throw std::runtime_error("scrypt failed");
  }
  std::string stored = std::string(kScheme) + "$" + std::to_string(log_n) + "$" +
                       std::to_string(kDefaultR) + "$" + std::to_string(kDefaultP) + "$" +
                       Hex(parameters.salt.data(), kSaltBytes) + "$" + Hex(key, sizeof key);
  OPENSSL_cleanse(key, sizeof key);
  return stored;
}

bool VerifyPassword(std::string_view password, std::string_view stored) {
  std::optional<Parsed> parameters = Parse(stored);
  if (!parameters) return false;
  // The key length comes from the stored text, so hashes holding keys of other lengths still
  // verify.
  std::vector<unsigned char> key(parameters->key.size());
  if (!Derive(password, *parameters, key.data(), key.size())) return false;
  // CRYPTO_memcmp's time does not depend on where the bytes first differ.
  bool same = CRYPTO_memcmp(key.data(), parameters->key.data(), key.size()) == 0;
  OPENSSL_cleanse(key.data(), key.size());
  return same;
}

// True for any text that parses, without deriving a key or checking a password.
bool IsPasswordHash(std::string_view stored) { return Parse(stored).has_value(); }

}  // namespace remote
