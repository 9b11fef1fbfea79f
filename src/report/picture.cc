/*
 * Checks logo pictures before they reach the PDF writer. Both formats first need their signature
 * bytes. PNG is decoded with libpng's simplified API into packed 8-bit RGB, refusing empty images
 * and any above kMaxPicturePixels. JPEG is fully decoded with libjpeg, whose fatal errors longjmp
 * back into IsSoundJpeg so that it can return false.
 */
#include "report/picture.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace report {
namespace {

// libjpeg's error exit must not return; it jumps back to IsSoundJpeg's setjmp. Nothing between
// the two has a destructor, so the jump skips no C++ clean-up.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// The cast from err to JpegErrors relies on manager being the struct's first member, which is
// where info.err points.
[[noreturn]] void JpegErrorExit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// Swallows every message libjpeg would otherwise print.
void JpegSilence(j_common_ptr, int) {}

}  // namespace

bool LooksLikePng(std::string_view bytes) { return bytes.starts_with("\x89PNG\r\n\x1a\n"); }
bool LooksLikeJpeg(std::string_view bytes) { return bytes.starts_with("\xFF\xD8\xFF"); }

std::optional<RgbPicture> DecodePng(std::string_view bytes) {
  if (!LooksLikePng(bytes)) return std::nullopt;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  // The product is taken in 64 bits so that two large 32-bit sides cannot wrap; 5000 by 4000 is
  // 20,000,000 pixels, above 16,777,216, and is refused.
  if (image.width == 0 || image.height == 0 ||
      static_cast<uint64_t>(image.width) * image.height > kMaxPicturePixels) {
    png_image_free(&image);
    return std::nullopt;
  }
  // Asking for RGB makes libpng drop alpha by compositing over the background passed to
  // finish_read, here white.
  image.format = PNG_FORMAT_RGB;
  RgbPicture picture;
  picture.width = image.width;
  picture.height = image.height;
  // PNG_IMAGE_SIZE follows the format set above, giving width × height × 3 bytes; a row stride of
  // 0 below means packed rows, top first.
  picture.pixels.resize(PNG_IMAGE_SIZE(image));
  png_color white{255, 255, 255};
  if (!png_image_finish_read(&image, &white, picture.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

bool IsSoundJpeg(std::string_view bytes) {
  if (!LooksLikeJpeg(bytes)) return false;
  jpeg_decompress_struct info;
  JpegErrors errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegErrorExit;
  errors.manager.emit_message = JpegSilence;
  jpeg_create_decompress(&info);
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  // The size is checked after the header is read and before decoding allocates any pixel memory.
  if (static_cast<uint64_t>(info.image_width) * info.image_height > kMaxPicturePixels) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  // A single row buffer from the image pool, freed with the decompressor; each scanline overwrites
  // it, since only a complete decode matters.
  JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                             info.output_width * info.output_components, 1);
  while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, row, 1);
  jpeg_finish_decompress(&info);
  // A truncated file decodes with a warning (libjpeg pads it); count that as unsound.
  bool sound = info.err->num_warnings == 0;
  jpeg_destroy_decompress(&info);
  return sound;
}

}  // namespace report
