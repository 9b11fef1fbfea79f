// Case-insensitive comparison of ASCII words (protocol keywords, path segments, query keys):
// only 'A'-'Z' fold to 'a'-'z'; every other byte, UTF-8 included, must match exactly.
#pragma once

#include <cstddef>
#include <string_view>

namespace text {

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

}  // namespace text
