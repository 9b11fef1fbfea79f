// Crypt: the small reversible cipher of the configuration file.
//
// Format of an enciphered text: two upper-case hexadecimal digits holding a random offset R,
// then two upper-case hexadecimal digits per 16-bit code unit of the plain text. Each unit c is
// turned into v = ((c + R) mod 255) XOR key[i], the key used cyclically from its first
// character, and v becomes R for the next unit. Deciphering gives back every unit whose code
// lies between 1 and 254. Plain texts are UTF-8 here; they are enciphered as the UTF-16 code
// units they spell, so files written by the original server decipher unchanged.
//
// Thread-safe: a Cipher holds only its key and its random source.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace infra {

// The built-in key: 79 upper-case letters, 18 digits and one "[". The setting CHAVE_CIFRA of
// section SERVIDOR replaces it (docs/configuration.md).
inline constexpr std::string_view kDefaultCipherKey =
    "7TKWBU30RIQ60XUE5XI27CQWGVEQI49BOIVZBDYBQAJLXDISUAFEA1QP5R0F1WEEXI3KZDOQVKDQTRZV9VKUYMWL7"
    "[IXRBIE5V";

class Cipher {
 public:
  using RandomByte = std::function<uint8_t()>;

  // REQUIRES: `key` is not empty. `random` defaults to the operating system's random source.
  explicit Cipher(std::string key = std::string(kDefaultCipherKey), RandomByte random = nullptr);

  // Crypt("C", src): a fresh random offset on every call; the empty text stays empty.
  std::string Encipher(std::string_view plain) const;

  // Crypt("D", src): nullopt when `text` is not pairs of hexadecimal digits (a trailing odd
  // character is ignored) or holds no enciphered unit. The empty text gives the empty text.
  [[nodiscard]] std::optional<std::string> Decipher(std::string_view text) const;

  // The original entry point: action "C" enciphers, "D" deciphers (exact, upper case), any
  // other action gives the empty text. Throws std::invalid_argument when "D" fails.
  std::string Crypt(std::string_view action, std::string_view src) const;

  // Whether `plain` comes back unchanged from Encipher and Decipher: valid UTF-8 whose every
  // character has a code from 1 to 254 (ASCII and the Latin-1 letters such as "ç", "ã").
  bool Carries(std::string_view plain) const;

  const std::string& key() const { return key_; }

 private:
  std::string key_;
  RandomByte random_;
};

}  // namespace infra
