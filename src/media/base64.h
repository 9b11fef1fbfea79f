// Base64 (RFC 4648 alphabet, "=" padding). The encoder can break its output into lines of a
// fixed length separated by CR LF, as MIME does (76 characters); the decoder skips line breaks
// and blanks anywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace media {

inline constexpr size_t kMimeLineLength = 76;

// Encodes `data`; when `line_length` is not 0 a CR LF follows every `line_length` characters
// except at the very end. REQUIRES: line_length is 0 or a multiple of 4.
std::string EncodeBase64(std::string_view data, size_t line_length = 0);
// Appends the encoding to `out`.
void AppendBase64(std::string& out, std::string_view data, size_t line_length = 0);

// Base64 in 76-character lines separated by CR LF.
inline std::string EncodeBase64Mime(std::string_view data) {
  return EncodeBase64(data, kMimeLineLength);
}

// The bytes of `text`, or nothing when it holds a character outside the alphabet, a misplaced
// "=" or a length that no encoding has. Padding may be left out; CR, LF, tab and space are
// skipped.
[[nodiscard]] std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace media
