/*
 * Encodes and decodes standard Base64 with a 256-entry table built at compile time from the
 * alphabet: each byte maps to its sextet, to kSkip for CR, LF, tab and space, or to kInvalid. The
 * encoder writes whole four-character groups straight into output sized in advance. The decoder
 * gathers sextets into a 24-bit accumulator and flushes three bytes for every four sextets.
 */
#include "media/base64.h"

#include <array>

namespace media {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int8_t kSkip = -2;
constexpr int8_t kInvalid = -1;

constexpr std::array<int8_t, 256> MakeDecodeTable() {
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = kInvalid;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  t['\r'] = t['\n'] = t['\t'] = t[' '] = kSkip;
  return t;
}
constexpr auto kDecode = MakeDecodeTable();

}  // namespace

void AppendBase64(std::string& out, std::string_view data, size_t line_length) {
  const auto* s = reinterpret_cast<const unsigned char*>(data.data());
  const size_t n = data.size();
  // Every started three-byte group yields four characters: 100 bytes give 34 groups and 136
  // characters, and with lines of 76 there is one break, (136 − 1) / 76, so the string grows by
  // 138.
  const size_t chars = (n + 2) / 3 * 4;
  const size_t breaks = (line_length != 0 && chars != 0) ? (chars - 1) / line_length : 0;
  // Written straight into the grown string: pictures of megabytes go through here.
  const size_t start = out.size();
  out.resize(start + chars + 2 * breaks);
  char* p = out.data() + start;
  size_t column = 0;
  auto put4 = [&](char a, char b, char c, char d) {
    // A break goes before a group only once a full line has been written, so the output never ends
    // in CR LF; column hits line_length exactly only because line_length is a multiple of 4.
    if (line_length != 0 && column == line_length) {
      *p++ = '\r';
      *p++ = '\n';
      column = 0;
    }
    p[0] = a;
    p[1] = b;
    p[2] = c;
    p[3] = d;
    p += 4;
    column += 4;
  };
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    uint32_t v = (uint32_t{s[i]} << 16) | (uint32_t{s[i + 1]} << 8) | s[i + 2];
    put4(kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63],
         kAlphabet[v & 63]);
  }
  // One leftover byte gives two characters and "==", two leftover bytes give three characters and
  // "=".
  if (n - i == 1) {
    uint32_t v = uint32_t{s[i]} << 16;
    put4(kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], '=', '=');
  } else if (n - i == 2) {
    uint32_t v = (uint32_t{s[i]} << 16) | (uint32_t{s[i + 1]} << 8);
    put4(kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], '=');
  }
}

std::string EncodeBase64(std::string_view data, size_t line_length) {
  std::string out;
  AppendBase64(out, data, line_length);
  return out;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 3);
  uint32_t acc = 0;
  int have = 0;     // sextets in `acc`
  int padding = 0;  // "=" seen
  for (unsigned char c : text) {
    int8_t v = kDecode[c];
    if (v == kSkip) continue;
    // '=' is kInvalid in the table, so it must be caught here first; any data character after it
    // fails the padding test below.
    if (c == '=') {
      ++padding;
      continue;
    }
    if (v == kInvalid || padding != 0) return std::nullopt;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    if (++have == 4) {
      out.push_back(static_cast<char>(acc >> 16));
      out.push_back(static_cast<char>(acc >> 8));
      out.push_back(static_cast<char>(acc));
      acc = 0;
      have = 0;
    }
  }
  // A final group of 2 or 3 sextets carries 1 or 2 bytes; padding, when present, must
  // complete it to 4.
  if (have == 1) return std::nullopt;
  // "QQ=" fails here because 2 + 1 ≠ 4, while "QQ" and "QQ==" both pass.
  if (padding != 0 && (have == 0 || have + padding != 4)) return std::nullopt;
  // Two sextets hold 12 bits and the byte is their top 8; three hold 18 bits and the two bytes are
  // bits 17–10 and 9–2. For example, "QQ" gives acc 1040, and 1040 >> 4 is 65, 'A'.
  if (have == 2) {
    out.push_back(static_cast<char>(acc >> 4));
  } else if (have == 3) {
    out.push_back(static_cast<char>(acc >> 10));
    out.push_back(static_cast<char>(acc >> 2));
  }
  return out;
}

}  // namespace media
