/*
 * Converts decimal and date text to and from Oracle's SQLT_VNU and SQLT_DAT byte forms, and binds
 * decoded numbers to SQLite parameters. EncodeNumber and DecodeNumber undo each other for values
 * of up to 20 base-100 groups, and EncodeDate and DecodeDate do the same for dates. BindNumber
 * works from DecodeNumber's text to choose an integer or a real binding. Calls share no state.
 */
#include "stand_in_number.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace stand_in {

// out must hold 22 bytes: a length, an exponent and up to 20 digit bytes. For "-12.5" the groups
// are 12 and 50 with exponent 0, giving the bytes 4, 62, 89, 51, 102.
void EncodeNumber(const std::string& decimal, uint8_t* out) {
  std::memset(out, 0, 22);
  bool negative = !decimal.empty() && decimal[0] == '-';
  std::string text =
      negative || (!decimal.empty() && decimal[0] == '+') ? decimal.substr(1) : decimal;
  size_t dot = text.find('.');
  std::string integer = dot == std::string::npos ? text : text.substr(0, dot);
  std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
  while (!integer.empty() && integer[0] == '0') integer.erase(0, 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  // Empty, sign-only and all-zero text, "-0" included, all become the single unsigned zero form:
  // length 1, exponent 0x80.
  if (integer.empty() && fraction.empty()) {
    out[0] = 1;
    out[1] = 0x80;
    return;
  }
  // Base-100 groups of the integer part, from the point leftwards; of the fraction, rightwards.
  if (integer.size() % 2) integer = "0" + integer;
  if (fraction.size() % 2) fraction += "0";
  std::vector<int> groups;
  for (size_t i = 0; i < integer.size(); i += 2) groups.push_back(std::stoi(integer.substr(i, 2)));
  // The exponent is the power of 100 of the first group. "0.0005" starts at -1 with the groups 0
  // and 5, and dropping the leading 0 below makes it -2.
  int exponent = static_cast<int>(integer.size() / 2) - 1;
  for (size_t i = 0; i < fraction.size(); i += 2)
    groups.push_back(std::stoi(fraction.substr(i, 2)));
  while (!groups.empty() && groups.front() == 0) {
    groups.erase(groups.begin());
    --exponent;
  }
  while (!groups.empty() && groups.back() == 0) groups.pop_back();
  if (groups.size() > 20) groups.resize(20);  // the stand-in truncates; tests stay within 38 digits
  int n = 0;
  out[1] = static_cast<uint8_t>(negative ? 62 - exponent : 193 + exponent);
  for (int g : groups) out[2 + n++] = static_cast<uint8_t>(negative ? 101 - g : g + 1);
  // A negative number ends with the byte 102 unless all 20 digit bytes are used.
  if (negative && n < 20) out[2 + n++] = 102;
  out[0] = static_cast<uint8_t>(n + 1);
}

std::string DecodeNumber(const uint8_t* vnu) {
  if (vnu[0] == 1 && vnu[1] == 0x80) return "0";
  // Positive numbers have the high bit of the exponent byte set.
  bool negative = !(vnu[1] & 0x80);
  int exponent = negative ? 62 - vnu[1] : vnu[1] - 193;
  std::vector<int> groups;  // groups[i] is worth 100^(exponent - i)
  for (int i = 0; i < vnu[0] - 1; ++i) {
    int byte = vnu[2 + i];
    if (negative && byte == 102) break;
    groups.push_back(negative ? 101 - byte : byte - 1);
  }
  int k = static_cast<int>(groups.size());
  auto pair = [&](int i) {
    char text[3];
    std::snprintf(text, sizeof text, "%02d", i >= 0 && i < k ? groups[i] : 0);
    return std::string(text);
  };
  std::string integer, fraction;
  // The integer pairs cover the powers from exponent down to 0. The fraction pairs cover -1 down
  // to the last group's power. pair fills "00" outside the groups, so {12} at exponent 1 gives
  // "1200" and {5} at -2 gives ".0005".
  for (int w = exponent; w >= 0; --w) integer += pair(exponent - w);
  for (int w = -1; w >= exponent - k + 1; --w) fraction += pair(exponent - w);
  while (!integer.empty() && integer[0] == '0') integer.erase(0, 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  std::string out = negative ? "-" : "";
  out += integer.empty() ? "0" : integer;
  if (!fraction.empty()) out += "." + fraction;
  return out;
}

void BindNumber(sqlite3_stmt* stmt, int index, const uint8_t* vnu) {
  std::string text = DecodeNumber(vnu);
  // A whole text of fewer than 19 characters, sign included, fits in int64. Longer or fractional
  // texts go through double.
  if (text.find('.') == std::string::npos && text.size() < 19) {
    sqlite3_bind_int64(stmt, index, std::strtoll(text.c_str(), nullptr, 10));
  } else {
    sqlite3_bind_double(stmt, index, std::strtod(text.c_str(), nullptr));
  }
}

void EncodeDate(const std::string& text, uint8_t* out) {
  int y = 1900, mo = 1, d = 1, h = 0, mi = 0, s = 0;
  // sscanf stops at the first mismatch, so "2024-03-15" keeps the default midnight. 2024-03-15
  // 10:20:30 encodes as 120, 124, 3, 15, 11, 21, 31.
  std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
  out[0] = static_cast<uint8_t>(y / 100 + 100);
  out[1] = static_cast<uint8_t>(y % 100 + 100);
  out[2] = static_cast<uint8_t>(mo);
  out[3] = static_cast<uint8_t>(d);
  out[4] = static_cast<uint8_t>(h + 1);
  out[5] = static_cast<uint8_t>(mi + 1);
  out[6] = static_cast<uint8_t>(s + 1);
}

std::string DecodeDate(const uint8_t* b) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", (b[0] - 100) * 100 + b[1] - 100,
                b[2], b[3], b[4] - 1, b[5] - 1, b[6] - 1);
  return text;
}

}  // namespace stand_in
