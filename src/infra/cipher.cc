/*
 * Enciphers and deciphers the configuration file's values. Plain UTF-8 becomes UTF-16 units, each
 * unit is chained through a running offset and XORed with the key used cyclically, and the results
 * are written as upper-case hexadecimal pairs after a random starting offset. Decipher walks the
 * same chain back from the pairs. Carries tests whether a text survives the round trip, and Crypt
 * chooses between the two directions by its action letter.
 */
#include "infra/cipher.h"

#include <random>
#include <stdexcept>
#include <vector>

#include "text/utf8.h"

namespace infra {
namespace {

// UTF-8 to UTF-16 code units. A byte that does not start a valid sequence stands for itself
// (Latin-1), so legacy ANSI values still encipher.
std::vector<uint16_t> ToUnits(std::string_view plain) {
  std::vector<uint16_t> units;
  units.reserve(plain.size());
  for (size_t i = 0; i < plain.size();) {
    const text::Utf8Char c = text::DecodeUtf8(plain, i);
    i += c.length;
    // Code points past the 16-bit range become a surrogate pair. For U+1F600 the offset is 0xF600,
    // giving 0xD83D (0xD800 + 0x3D) and then 0xDE00 (0xDC00 + 0x200).
    if (c.code_point >= 0x10000) {
      const char32_t offset = c.code_point - 0x10000;
      units.push_back(static_cast<uint16_t>(0xD800 + (offset >> 10)));
      units.push_back(static_cast<uint16_t>(0xDC00 + (offset & 0x3FF)));
    } else {
      units.push_back(static_cast<uint16_t>(c.code_point));
    }
  }
  return units;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<unsigned> HexByte(std::string_view text, size_t at) {
  // Reads two characters, so `at + 1` must lie inside `text`. Decipher's length check and loop
  // bound keep this true.
  int hi = HexValue(text[at]);
  int lo = HexValue(text[at + 1]);
  if (hi < 0 || lo < 0) return std::nullopt;
  return static_cast<unsigned>(hi * 16 + lo);
}

void AppendHex(std::string& out, unsigned value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += kDigits[(value >> 4) & 0xF];
  out += kDigits[value & 0xF];
}

uint8_t SystemRandomByte() {
  thread_local std::random_device device;
  return static_cast<uint8_t>(device() & 0xFF);
}

}  // namespace

Cipher::Cipher(std::string key, RandomByte random)
    : key_(std::move(key)), random_(random ? std::move(random) : RandomByte(SystemRandomByte)) {
  if (key_.empty()) throw std::invalid_argument("empty cipher key");
}

std::string Cipher::Encipher(std::string_view plain) const {
  if (plain.empty()) return {};
  std::vector<uint16_t> units = ToUnits(plain);
  // A byte, so the offset written first is always one hexadecimal pair from 00 to FF.
  unsigned offset = random_();
  std::string out;
  out.reserve(2 + 2 * units.size());
  AppendHex(out, offset);
  size_t key_pos = 0;
  for (uint16_t unit : units) {
    // Worked example: unit 'A' (65), offset 0x10 (16) and key character '7' (55) give (65 + 16) %
    // 255 = 81, then 81 ^ 55 = 102, written "66". That 102 becomes the offset for the next unit.
    // Units of 255 and above wrap here, so their original value is lost.
    unsigned v = (unit + offset) % 255;
    v ^= static_cast<unsigned char>(key_[key_pos]);
    key_pos = (key_pos + 1) % key_.size();
    AppendHex(out, v);
    offset = v;
  }
  return out;
}

std::optional<std::string> Cipher::Decipher(std::string_view text) const {
  if (text.empty()) return std::string();
  // The shortest text holding a unit has four characters: the offset pair and one unit pair.
  if (text.size() < 4) return std::nullopt;
  std::optional<unsigned> offset = HexByte(text, 0);
  if (!offset) return std::nullopt;
  std::string out;
  size_t key_pos = 0;
  for (size_t p = 2; p + 1 < text.size(); p += 2) {
    std::optional<unsigned> v = HexByte(text, p);
    if (!v) return std::nullopt;
    unsigned k = static_cast<unsigned char>(key_[key_pos]);
    key_pos = (key_pos + 1) % key_.size();
    int t = static_cast<int>(*v ^ k);
    // v ^ k gives back (c + R) mod 255. When that is at or below R, the sum wrapped and 255 is
    // added back; continuing the example, 102 ^ 55 = 81 > 16 gives 81 - 16 = 65. A unit of 0 comes
    // back as 255, which is why Carries requires codes from 1 to 254.
    t = t <= static_cast<int>(*offset) ? t - static_cast<int>(*offset) + 255
                                       : t - static_cast<int>(*offset);
    text::AppendUtf8(out, static_cast<char32_t>(t));
    offset = v;
  }
  return out;
}

bool Cipher::Carries(std::string_view plain) const {
  for (uint16_t unit : ToUnits(plain)) {
    // Codes outside 1 to 254 cannot survive the mod-255 chain, so they are refused before the
    // round trip is tried.
    if (unit < 1 || unit > 254) return false;
  }
  // Invalid UTF-8 is enciphered byte by byte and comes back as other bytes.
  return Decipher(Encipher(plain)) == plain;
}

std::string Cipher::Crypt(std::string_view action, std::string_view src) const {
  if (src.empty()) return {};
  if (action == "C") return Encipher(src);
  if (action == "D") {
    std::optional<std::string> plain = Decipher(src);
    // The message quotes the whole input text.
    if (!plain)
      throw std::invalid_argument("'" + std::string(src) + "' is not a valid enciphered value");
    return *plain;
  }
  return {};
}

}  // namespace infra
