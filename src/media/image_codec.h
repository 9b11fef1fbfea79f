// Picture recompression for the picture lists: JPEG files are decoded and
// encoded again at a given quality with libjpeg; PNG files travel unchanged.
// libjpeg reports failures through a callback that must not return; that
// callback jumps back to one seam in image_codec.cc that holds no C++ objects,
// and the failure comes out of these functions as an ImageStatus, never as a
// jump or an exception across C++ frames.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace media {

// The outcome of a picture operation: ok, or the failure's message (libjpeg's
// or libpng's own text, or the file that could not be read or written).
class [[nodiscard]] ImageStatus {
 public:
  static ImageStatus Ok() { return ImageStatus(); }
  static ImageStatus Failure(std::string message) { return ImageStatus(std::move(message)); }
  bool ok() const { return !failed_; }
  const std::string &message() const { return message_; }

 private:
  ImageStatus() = default;
  explicit ImageStatus(std::string message) : failed_(true), message_(std::move(message)) {}
  bool failed_ = false;
  std::string message_;
};

// The largest picture the codec decodes, in pixels (width times height). A header that claims
// more is refused before any pixel is decoded: a few hundred bytes could otherwise claim a
// picture of gigabytes.
inline constexpr uint64_t kDefaultMaxPixels = 50'000'000;

// True when the upper-cased `name` contains ".PNG" (anywhere, as the picture
// lists decide).
bool IsPngName(std::string_view name);

// Re-encodes the JPEG picture `jpeg` at `quality` (clamped to 1..100) into
// `out`, keeping its size and colour components. Baseline, standard tables, as
// a plain encoder writes. Data that ends before the picture does fails (libjpeg would pad it).
ImageStatus RecompressJpeg(std::string_view jpeg, int quality, std::string &out,
                           uint64_t max_pixels = kDefaultMaxPixels);

// Decodes the header of `jpeg` (what loading a JPEG picture checks before it is
// drawn).
ImageStatus CheckJpeg(std::string_view jpeg, uint64_t max_pixels = kDefaultMaxPixels);
// Decodes `png` whole (what loading a PNG picture does).
ImageStatus CheckPng(std::string_view png, uint64_t max_pixels = kDefaultMaxPixels);
// Checks that `png` opens with the PNG signature and holds the closing IEND chunk: enough for a
// copy of a picture that CheckPng passed when the copy was made (a short or foreign file fails).
ImageStatus CheckPngFrame(std::string_view png);

// Reads the whole regular file into `out` (a folder or a device fails).
ImageStatus ReadFileBytes(const std::filesystem::path &file, std::string &out);
// Writes `bytes` as the whole content of `file`, replacing it.
ImageStatus WriteFileBytes(const std::filesystem::path &file, std::string_view bytes);

// Copies the picture at `origem` to `destino`: when the upper-cased origin path
// contains ".PNG" it must be a PNG picture and is copied unchanged; otherwise
// it must be a JPEG picture and is recompressed at quality |vProporcao| (1 to
// 100). Missing, unreadable, malformed or truncated files fail, and so do pictures of more than
// `max_pixels` pixels. With `written`, the bytes the copy was written with are handed back too
// (what reading the new file back would give, without reading it).
ImageStatus ComprimirImagem(int vProporcao, const std::filesystem::path &vCaminhoOrigem,
                            const std::filesystem::path &vCaminhoDestino,
                            uint64_t max_pixels = kDefaultMaxPixels,
                            std::string *written = nullptr);

}  // namespace media
