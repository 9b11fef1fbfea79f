// UTF-8 as the whole server reads it. A character is a well-formed sequence in Unicode's sense:
// one to four bytes, no overlong form, no surrogate (U+D800..U+DFFF), nothing above U+10FFFF.
// Any other byte is invalid on its own: readers step over it one byte at a time, so a stray or
// truncated lead byte never swallows the characters that follow it. What an invalid byte
// becomes is the caller's choice (U+FFFD in JSON, '?' in a PDF, a Latin-1 character in the
// cipher, itself in the SQL functions); this unit only says where characters start and end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace text {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;
// U+FFFD as UTF-8.
inline constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// Length of the character starting at p[0]: 1 for an ASCII byte, 2 to 4 for a well-formed
// multi-byte sequence within the `left` bytes available, 0 when p[0] starts no character.
// REQUIRES: left > 0.
inline size_t Utf8SequenceLength(const unsigned char* p, size_t left) {
  const unsigned char c = p[0];
  if (c < 0x80) return 1;
  size_t length;
  // The second byte's range rules out overlong forms (E0, F0), surrogates (ED) and code
  // points above U+10FFFF (F4); later bytes are plain continuation bytes.
  unsigned char low = 0x80, high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (left < length || p[1] < low || p[1] > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if (p[k] < 0x80 || p[k] > 0xBF) return 0;
  }
  return length;
}

// One decoded character. An invalid byte comes back as itself: `code_point` is the byte's
// value, `length` 1 and `valid` false.
struct Utf8Char {
  char32_t code_point;
  size_t length;
  bool valid;
};

// The character starting at text[at]. REQUIRES: at < text.size().
Utf8Char DecodeUtf8(std::string_view text, size_t at);

// True when all of `text` is well-formed UTF-8.
bool IsUtf8(std::string_view text);

// The characters of `text` in order, each invalid byte a character of its own.
std::vector<std::string_view> Utf8Characters(std::string_view text);

// The number of characters of `text`, each invalid byte counting as one.
size_t Utf8CharacterCount(std::string_view text);

// Appends `code_point` as UTF-8. REQUIRES: code_point <= 0x10FFFF.
void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace text
