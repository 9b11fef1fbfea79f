/*
 * Pure helpers for rounding, hour texts, accent folding and a hex cipher, with no shared state
 * between calls. RoundAbnt works on the magnitude and restores the sign at the end. FullTimeToStr
 * and FullTimeToStrTrim share SplitHours, which rounds to whole seconds before either one formats.
 * RemoveSpecialCharacters decodes UTF-8 one code point at a time and folds Latin-1 letters through
 * a lookup table. Decript reverses Cript by cycling the key with the same byte index.
 */
#include "erp/functions/pure_functions.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "text/utf8.h"

namespace erp {

double RoundAbnt(double value, int places, bool abnt) {
  if (!std::isfinite(value)) return value;
  // Places are clamped to 0..12, so a negative count rounds to whole units and the power of ten
  // stays small.
  if (places < 0) places = 0;
  if (places > 12) places = 12;
  const long double scale = std::pow(10.0L, places);
  const long double scaled = std::fabs(static_cast<long double>(value)) * scale;
  long double whole = std::floor(scaled);
  const long double fraction = scaled - whole;
  // Binary doubles rarely hold a decimal half exactly: treat anything within a few ulps of
  // one half as the half the decimal text meant.
  const long double tolerance = 1e-9L * (whole > 1 ? whole : 1);
  if (fraction > 0.5L + tolerance) {
    whole += 1;
  } else if (fraction >= 0.5L - tolerance) {
    // Tie case, for example RoundAbnt(2.345, 2): the stored double is just below 2.345, so scaled
    // is about 234.49999, which falls inside the tolerance. 234 is even, so ABNT keeps 2.34, and
    // abnt false carries to 2.35. For 2.355, 235 is odd and both modes give 2.36.
    if (!abnt || std::fmod(whole, 2.0L) != 0) whole += 1;
  }
  const double result = static_cast<double>(whole / scale);
  // Rounding the magnitude makes halves symmetric, so -2.5 at 0 places becomes -2.
  return value < 0 ? -result : result;
}

namespace {

// Splits |hours| into whole hours, minutes and seconds, rounding to the nearest second.
void SplitHours(double hours, int64_t* h, int* m, int* s) {
  // Example: 1.5 hours gives 5400 seconds, which splits into 1 h, 30 m and 0 s. Callers add the
  // sign, because the total is taken from the absolute value.
  const int64_t total = std::llround(std::fabs(hours) * 3600.0);
  *h = total / 3600;
  *m = static_cast<int>((total / 60) % 60);
  *s = static_cast<int>(total % 60);
}

}  // namespace

std::string FullTimeToStr(double hours) {
  int64_t h;
  int m, s;
  SplitHours(hours, &h, &m, &s);
  char buffer[48];
  // The minus is printed only when something nonzero is shown, so -0.0001 prints "00:00:00" and
  // not "-00:00:00".
  std::snprintf(buffer, sizeof buffer, "%s%02lld:%02d:%02d", hours < 0 && (h || m || s) ? "-" : "",
                static_cast<long long>(h), m, s);
  return buffer;
}

std::string FullTimeToStrTrim(double hours) {
  int64_t h;
  int m, s;
  SplitHours(hours, &h, &m, &s);
  if (s >= 30) {  // minutes are the finest unit shown
    // Half a minute or more carries into the minutes, and from there into the hours: 1 h 59 m 30 s
    // becomes "2:00".
    if (++m == 60) {
      m = 0;
      ++h;
    }
  }
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%s%lld:%02d", hours < 0 && (h || m) ? "-" : "",
                static_cast<long long>(h), m);
  return buffer;
}

std::string NumberToHour(double hours) { return FullTimeToStr(hours); }

namespace {

// Base letter of a Latin-1 supplement code point (U+00C0..U+00FF), or 0 when it has none.
char FoldLatin1(unsigned code) {
  static const char kFold[64 + 1] =
      "AAAAAAACEEEEIIII"   // C0-CF
      "DNOOOOO*OUUUUYTs"   // D0-DF
      "aaaaaaaceeeeiiii"   // E0-EF
      "dnooooo/ouuuuyty";  // F0-FF
  if (code < 0xC0 || code > 0xFF) return 0;
  const char c = kFold[code - 0xC0];
  // Table entries '*' and '/' mark code points with no base letter, so those characters are
  // dropped.
  return (c == '*' || c == '/') ? 0 : c;
}

}  // namespace

std::string RemoveSpecialCharacters(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    // Invalid bytes are dropped one at a time.
    const text::Utf8Char c = text::DecodeUtf8(utf8, i);
    i += c.length;
    if (!c.valid) continue;
    if (c.code_point < 0x80) {
      if (std::isalnum(static_cast<int>(c.code_point)) || c.code_point == ' ') {
        out += static_cast<char>(c.code_point);
      }
    } else if (const char folded = FoldLatin1(c.code_point)) {
      out += folded;
    }
  }
  return out;
}

std::string Cript(std::string_view text, std::string_view key) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    // The key repeats every key.size() bytes. The emptiness check keeps the modulo from dividing
    // by zero.
    if (!key.empty()) byte ^= static_cast<unsigned char>(key[i % key.size()]);
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
  }
  return out;
}

std::optional<std::string> Decript(std::string_view cipher, std::string_view key) {
  // An odd length cannot hold whole bytes. Rejecting it here also makes the read at i + 1 below
  // stay in range.
  if (cipher.size() % 2 != 0) return std::nullopt;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  out.reserve(cipher.size() / 2);
  for (size_t i = 0; i < cipher.size(); i += 2) {
    const int high = nibble(cipher[i]);
    const int low = nibble(cipher[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    unsigned char byte = static_cast<unsigned char>(high << 4 | low);
    // i / 2 is the byte position that Cript used for this byte, so the same key byte is XOR-ed
    // back.
    const size_t index = i / 2;
    if (!key.empty()) byte ^= static_cast<unsigned char>(key[index % key.size()]);
    out += static_cast<char>(byte);
  }
  return out;
}

}  // namespace erp
