/*
 * Decodes, validates, splits and counts UTF-8, all through Utf8SequenceLength, which returns the
 * byte length of the well-formed character at a position, or 0. Invalid bytes are taken one at a
 * time: DecodeUtf8 returns the byte itself with a false flag, and Utf8Characters and
 * Utf8CharacterCount step over each such byte as one character. The count therefore equals the
 * number of pieces Utf8Characters returns. AppendUtf8 encodes in the other direction.
 */
#include "text/utf8.h"

namespace text {

Utf8Char DecodeUtf8(std::string_view text, size_t at) {
  // `at` must be below text.size(), since even the invalid case reads p[0].
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
  const size_t length = Utf8SequenceLength(p, text.size() - at);
  switch (length) {
    case 1:
      return {p[0], 1, true};
    case 2:
      // Each case keeps the payload bits of the lead byte and six bits per continuation byte. "é"
      // is C3 A9: (0x03 << 6) | 0x29 = 0xE9.
      return {(char32_t{p[0] & 0x1Fu} << 6) | (p[1] & 0x3Fu), 2, true};
    case 3:
      return {(char32_t{p[0] & 0x0Fu} << 12) | (char32_t{p[1] & 0x3Fu} << 6) | (p[2] & 0x3Fu), 3,
              true};
    case 4:
      return {(char32_t{p[0] & 0x07u} << 18) | (char32_t{p[1] & 0x3Fu} << 12) |
                  (char32_t{p[2] & 0x3Fu} << 6) | (p[3] & 0x3Fu),
              4, true};
    default:
      return {p[0], 1, false};
  }
}

bool IsUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    const size_t length = Utf8SequenceLength(p + i, text.size() - i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::vector<std::string_view> Utf8Characters(std::string_view text) {
  std::vector<std::string_view> characters;
  // Every piece has at least one byte, so the byte count bounds the number of pieces.
  characters.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    const size_t length = Utf8SequenceLength(p + i, text.size() - i);
    // An invalid byte becomes a one-byte piece, so the loop always advances.
    const size_t step = length == 0 ? 1 : length;
    characters.push_back(text.substr(i, step));
    i += step;
  }
  return characters;
}

size_t Utf8CharacterCount(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++count) {
    const size_t length = Utf8SequenceLength(p + i, text.size() - i);
    // Steps exactly as Utf8Characters does, so both agree on the count.
    i += length == 0 ? 1 : length;
  }
  return count;
}

// The byte count is chosen by range: below 0x80 one byte, below 0x800 two, below 0x10000 three,
// otherwise four. It expects a Unicode scalar value.
void AppendUtf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    const char bytes[] = {static_cast<char>(0xC0 | (code_point >> 6)),
                          static_cast<char>(0x80 | (code_point & 0x3F))};
    out.append(bytes, sizeof bytes);
  } else if (code_point < 0x10000) {
    const char bytes[] = {static_cast<char>(0xE0 | (code_point >> 12)),
                          static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)),
                          static_cast<char>(0x80 | (code_point & 0x3F))};
    out.append(bytes, sizeof bytes);
  } else {
    // U+1F600 encodes as F0 9F 98 80: 0x1F600 >> 18 is 0, >> 12 leaves 0x1F, >> 6 leaves 0x18, and
    // the low six bits are 0.
    const char bytes[] = {static_cast<char>(0xF0 | (code_point >> 18)),
                          static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)),
                          static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)),
                          static_cast<char>(0x80 | (code_point & 0x3F))};
    out.append(bytes, sizeof bytes);
  }
}

}  // namespace text
