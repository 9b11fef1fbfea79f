// Pictures for the document, checked before the PDF writer sees them: the writer hands PNG data
// to libpng in a way that aborts the process on a corrupt file, so PNG is decoded here (libpng's
// simplified API, which reports errors instead of jumping) and handed over as raw pixels, and
// JPEG is decoded once with libjpeg to prove it sound before its bytes are embedded as they are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace report {

// Pictures larger than this many pixels are refused (a logo never is).
inline constexpr uint64_t kMaxPicturePixels = 16u * 1024 * 1024;

// 8-bit RGB pixels, rows top to bottom.
struct RgbPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::string pixels;
};

bool LooksLikePng(std::string_view bytes);
bool LooksLikeJpeg(std::string_view bytes);

// The picture as RGB, transparency laid over white; nullopt for anything that does not decode.
std::optional<RgbPicture> DecodePng(std::string_view bytes);

// True when `bytes` decode completely as a JPEG within kMaxPicturePixels.
bool IsSoundJpeg(std::string_view bytes);

}  // namespace report
