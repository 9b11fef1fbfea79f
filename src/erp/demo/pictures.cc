/*
 * Draws small pictures that depend only on a hash of a text, encodes them to memory with libjpeg
 * or libpng's simplified API, and writes the bytes to a file. DrawPicture fills an RGB buffer and
 * WriteJpeg or WritePng encodes it; both report failure through a bool and a message.
 * WriteDemoPictures creates the folder tree, draws one picture per listed file, and picks the
 * encoder by each file's extension. It stops and throws at the first file that cannot be written.
 */
#include "erp/demo/pictures.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace erp::demo {

namespace {

// Has no random seed, so a given kind always gives the same colours and shape.
uint32_t Hash(const std::string& text) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
  return hash;
}

// libjpeg reports errors through a callback that must not return; it jumps back to the one
// setjmp below, which lives in a function holding no C++ objects.
struct JpegError {
  // The manager must be the first member, because OnJpegError casts the library's error pointer
  // back to the whole JpegError.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Formats libjpeg's message into the buffer before jumping, because the jump leaves this callback
// and it never returns.
void OnJpegError(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

// Compresses into a malloc'ed buffer; returns false with `message` filled on failure.
bool CompressJpeg(const uint8_t* rgb, int width, int height, unsigned char** out,
                  unsigned long* size, char* message) {
  jpeg_compress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  // setjmp answers nonzero only when OnJpegError jumps back here; the compressor is then destroyed
  // and the message is copied out.
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", error.message);
    return false;
  }
  jpeg_create_compress(&info);
  // With `*out` null, libjpeg allocates the output buffer with malloc and grows it as needed;
  // WriteJpeg frees it.
  jpeg_mem_dest(&info, out, size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // Quality 85, with TRUE keeping the quantization tables within baseline JPEG limits.
  jpeg_set_quality(&info, 85, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // The row offset is computed in size_t so that width times row does not overflow int; libjpeg
    // takes a non-const row pointer but only reads from it.
    JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<size_t>(info.next_scanline) * width * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

bool WriteBytes(const std::filesystem::path& file, const void* data, size_t size,
                std::string* error) {
  // The stream is closed before it is checked, so a failed final flush is reported as well as a
  // failed write.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  if (!out) {
    *error = "não foi possível gravar " + file.string();
    return false;
  }
  return true;
}

}  // namespace

Picture DrawPicture(const std::string& kind, int width, int height) {
  Picture picture{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
  const uint32_t hash = Hash(kind);
  // Seven bits of the hash per channel keep each channel between 90 and 217, so no shape is near
  // black or white.
  const uint8_t base[3] = {static_cast<uint8_t>(90 + (hash & 0x7F)),
                           static_cast<uint8_t>(90 + ((hash >> 8) & 0x7F)),
                           static_cast<uint8_t>(90 + ((hash >> 16) & 0x7F))};
  // The top byte of the hash picks one of three shapes.
  const int shape = static_cast<int>((hash >> 24) % 3);
  // At the default 160 by 160: centre (80, 80) and r = 53.
  const int cx = width / 2, cy = height / 2, r = std::min(width, height) / 3;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* pixel = &picture.rgb[(static_cast<size_t>(y) * width + x) * 3];
      // A light vertical gradient as the backdrop.
      const int shade = 255 - (y * 40) / height;
      pixel[0] = pixel[1] = pixel[2] = static_cast<uint8_t>(shade);
      const int dx = x - cx, dy = y - cy;
      bool inside = false;
      switch (shape) {
        case 0:
          inside = dx * dx + dy * dy <= r * r;
          break;  // a round item
        case 1:
          inside = std::abs(dx) <= r && std::abs(dy) <= r * 2 / 3;
          break;  // a box
        default:
          inside = std::abs(dx) + std::abs(dy) <= r;
          break;  // a tag
      }
      if (inside) {
        // With r = 53 the divisor is 107. A pixel at dx + dy = -106 gets 60 + 59 = 119 added, the
        // centre gets 60, and dx + dy = 106 gets 1. The sum is then clamped to 255.
        const int light = 60 - ((dx + dy) * 60) / (2 * r + 1);  // lit from the top left
        for (int c = 0; c < 3; ++c) {
          pixel[c] = static_cast<uint8_t>(std::clamp(base[c] + light, 0, 255));
        }
      } else if (y > cy + r && y < cy + r + 6 && std::abs(dx) < r) {  // its shadow
        pixel[0] = pixel[1] = pixel[2] = 150;
      }
    }
  }
  return picture;
}

bool WriteJpeg(const Picture& picture, const std::filesystem::path& file, std::string* error) {
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  char message[JMSG_LENGTH_MAX] = {};
  const bool compressed =
      CompressJpeg(picture.rgb.data(), picture.width, picture.height, &buffer, &size, message);
  bool written = false;
  if (compressed) {
    written = WriteBytes(file, buffer, size, error);
  } else {
    *error = message;
  }
  // The buffer is freed on every path, including a failed compression after libjpeg has allocated
  // it; free on null does nothing.
  std::free(buffer);
  return compressed && written;
}

bool WritePng(const Picture& picture, const std::filesystem::path& file, std::string* error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // The first call passes a null buffer, so libpng only reports the encoded size. The second call
  // encodes into a buffer of that size.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.rgb.data(), 0, nullptr)) {
    *error = image.message;
    return false;
  }
  std::vector<uint8_t> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.rgb.data(), 0, nullptr)) {
    *error = image.message;
    png_image_free(&image);
    return false;
  }
  return WriteBytes(file, bytes.data(), size, error);
}

void WriteDemoPictures(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  // The upload folders are created even though no picture is written into them.
  const fs::path images = folder / "Imagens";
  for (const char* sub : {"Produtos", "Grupos", "Servicos", "Logistica", "Operadores"}) {
    fs::create_directories(images / sub);
  }
  fs::create_directories(folder / "Documentos");
  fs::create_directories(images / "Servicos" / "Apropriacoes" / "Assinatura");
  struct File {
    const char* path;  // below Imagens
    const char* kind;
  };
  // The files IMAGEM_PRODUTO, GRUPO, EMPRESA and APRO_SERV_ORC name in the demo data.
  static const File kFiles[] = {
      {"Produtos/1001.jpg", "1001"},
      {"Produtos/1003.png", "1003"},
      {"Produtos/1006.jpg", "1006"},
      {"Produtos/1013.jpg", "1013"},
      {"Produtos/1015.png", "1015"},
      {"Produtos/1016.jpg", "1016"},
      {"Produtos/1016_antiga.jpg", "1016-old"},
      {"Produtos/3001.png", "3001"},
      {"Produtos/3005.jpg", "3005"},
      {"Produtos/3006.jpg", "3006"},
      {"Produtos/2001.jpg", "2001"},
      {"Grupos/bebidas.png", "bebidas"},
      {"Grupos/pratos.jpg", "pratos"},
      {"logotipo.png", "Orva"},
      {"Servicos/Apropriacoes/Assinatura/AssinaturaOS_12.jpg", "assinatura"},
      {"Servicos/Apropriacoes/Assinatura/AssinaturaOS_13.jpg", "assinatura-13"},
  };
  for (const File& file : kFiles) {
    const fs::path target = images / file.path;
    const Picture picture = DrawPicture(file.kind);
    std::string error;
    // An extension other than exactly ".png" is written as JPEG.
    const bool ok = target.extension() == ".png" ? WritePng(picture, target, &error)
                                                 : WriteJpeg(picture, target, &error);
    if (!ok) throw std::runtime_error("Erro ao gravar imagem " + target.string() + ": " + error);
  }
}

}  // namespace erp::demo
