#include "text/json_string.h"

#include <cstdint>
#include <cstring>

#include "text/utf8.h"

namespace text {
namespace {

// Every reply of every list passes through here, so plain text is copied in runs: eight bytes
// are checked at a time, then byte by byte through a class table.

// 0: copied as it stands; 1: escaped; 2: starts a multi-byte character (or is invalid).
constexpr unsigned char ByteClass(unsigned char c) {
  if (c < 0x20 || c == '"' || c == '\\') return 1;
  if (c >= 0x80) return 2;
  return 0;
}

struct ByteTable {
  unsigned char cls[256];
  constexpr ByteTable() : cls() {
    for (int i = 0; i < 256; ++i) cls[i] = ByteClass(static_cast<unsigned char>(i));
  }
};
constexpr ByteTable kBytes;

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// True when none of the eight bytes of `word` needs a look: all ASCII, none a control
// character, quote or backslash. Each term sets a byte's high bit for a byte that does (the
// lowest such byte is always flagged, which is all a yes/no answer needs).
inline bool IsPlainWord(uint64_t word) {
  const uint64_t control = (word - kOnes * 0x20) & ~word;
  const uint64_t quote = word ^ (kOnes * '"');
  const uint64_t backslash = word ^ (kOnes * '\\');
  const uint64_t special =
      word | control | ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash);
  return (special & kHighBits) == 0;
}

void AppendEscape(std::string& out, unsigned char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default: {
      static constexpr char kHex[] = "0123456789abcdef";
      const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
      out.append(escape, sizeof escape);
    }
  }
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  out.push_back('"');
  size_t run = 0;  // start of the pending run of bytes copied unchanged
  size_t i = 0;
  while (i < n) {
    uint64_t word;
    while (i + sizeof word <= n) {
      std::memcpy(&word, s + i, sizeof word);
      if (!IsPlainWord(word)) break;
      i += sizeof word;
    }
    while (i < n && kBytes.cls[s[i]] == 0) ++i;
    if (i >= n) break;
    const unsigned char cls = kBytes.cls[s[i]];
    if (cls == 2) {
      const size_t length = Utf8SequenceLength(s + i, n - i);
      if (length != 0) {
        i += length;
        continue;
      }
    }
    out.append(text.data() + run, i - run);
    if (cls == 1) {
      AppendEscape(out, s[i]);
    } else {
      out += kReplacementUtf8;
    }
    ++i;
    run = i;
  }
  out.append(text.data() + run, n - run);
  out.push_back('"');
}

}  // namespace text
