#include "media/image_codec.h"

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <png.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace media {

namespace {

// Everything the libjpeg seam touches lives here, owned by the caller, so
// nothing in the seam's own frame needs a destructor or survives a longjmp in a
// register.
struct JpegJob {
  enum class Kind { kHeader, kRecompress };
  Kind kind = Kind::kHeader;
  const unsigned char *input = nullptr;
  unsigned long input_size = 0;
  int quality = 75;
  uint64_t max_pixels = kDefaultMaxPixels;
  unsigned char *output = nullptr;  // malloc'ed by libjpeg's memory destination
  unsigned long output_size = 0;

  jpeg_decompress_struct decoder;
  jpeg_compress_struct encoder;
  struct ErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
  } error;
  char message[JMSG_LENGTH_MAX];
};

// Messages are not printed: the server has no console.
void OnJpegMessage(j_common_ptr) {}

void OnJpegError(j_common_ptr info) {
  auto *error = reinterpret_cast<JpegJob::ErrorManager *>(info->err);
  std::longjmp(error->jump, 1);
}

// Warnings leave a picture libjpeg could finish, except one: data that ends before the picture
// does, which libjpeg pads with grey. That is a failure to load.
void OnJpegWarning(j_common_ptr info, int msg_level) {
  if (msg_level >= 0) return;  // trace messages
  if (info->err->msg_code == JWRN_JPEG_EOF) OnJpegError(info);
  info->err->num_warnings++;
}

bool Exceeds(uint64_t width, uint64_t height, uint64_t max_pixels) {
  return width * height > max_pixels;
}

// The seam: runs `job` with libjpeg and returns false with job->message filled
// when libjpeg gave up. Holds no C++ object with a destructor between setjmp
// and the last libjpeg call.
bool RunJpegJob(JpegJob *job) {
  std::memset(&job->decoder, 0, sizeof job->decoder);
  std::memset(&job->encoder, 0, sizeof job->encoder);
  job->decoder.err = jpeg_std_error(&job->error.manager);
  job->encoder.err = &job->error.manager;
  job->error.manager.error_exit = OnJpegError;
  job->error.manager.output_message = OnJpegMessage;
  job->error.manager.emit_message = OnJpegWarning;
  if (setjmp(job->error.jump)) {
    // The failing struct is the one whose err last fired; either may be
    // mid-way, and jpeg_destroy on a struct never created (mem still null) does
    // nothing.
    (*job->error.manager.format_message)(reinterpret_cast<j_common_ptr>(&job->decoder),
                                         job->message);
    jpeg_destroy_compress(&job->encoder);
    jpeg_destroy_decompress(&job->decoder);
    return false;
  }
  jpeg_create_decompress(&job->decoder);
  jpeg_mem_src(&job->decoder, job->input, job->input_size);
  jpeg_read_header(&job->decoder, TRUE);
  if (Exceeds(job->decoder.image_width, job->decoder.image_height, job->max_pixels)) {
    std::snprintf(job->message, sizeof job->message,
                  "Imagem grande demais: %ux%u pixels (limite %llu)",
                  static_cast<unsigned>(job->decoder.image_width),
                  static_cast<unsigned>(job->decoder.image_height),
                  static_cast<unsigned long long>(job->max_pixels));
    jpeg_destroy_decompress(&job->decoder);
    return false;
  }
  if (job->kind == JpegJob::Kind::kHeader) {
    jpeg_destroy_decompress(&job->decoder);
    return true;
  }

  jpeg_decompress_struct &in = job->decoder;
  // Colour data already in YCbCr stays there: no round trip through RGB.
  if (in.jpeg_color_space == JCS_YCbCr) in.out_color_space = JCS_YCbCr;
  jpeg_start_decompress(&in);

  jpeg_compress_struct &out = job->encoder;
  jpeg_create_compress(&out);
  jpeg_mem_dest(&out, &job->output, &job->output_size);
  out.image_width = in.output_width;
  out.image_height = in.output_height;
  out.input_components = in.output_components;
  out.in_color_space = in.out_color_space;
  jpeg_set_defaults(&out);
  jpeg_set_quality(&out, job->quality, TRUE);
  out.density_unit = in.density_unit;
  out.X_density = in.X_density;
  out.Y_density = in.Y_density;
  jpeg_start_compress(&out, TRUE);

  const JDIMENSION stride = in.output_width * static_cast<JDIMENSION>(in.output_components);
  const int rows = std::max(1, in.rec_outbuf_height);
  JSAMPARRAY buffer = (*in.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&in), JPOOL_IMAGE,
                                              stride, static_cast<JDIMENSION>(rows));
  while (in.output_scanline < in.output_height) {
    const JDIMENSION read = jpeg_read_scanlines(&in, buffer, static_cast<JDIMENSION>(rows));
    jpeg_write_scanlines(&out, buffer, read);
  }
  jpeg_finish_compress(&out);
  jpeg_finish_decompress(&in);
  jpeg_destroy_compress(&out);
  jpeg_destroy_decompress(&in);
  return true;
}

ImageStatus RunJpeg(JpegJob &job) {
  job.message[0] = '\0';
  const bool ok = RunJpegJob(&job);
  if (!ok) {
    std::free(job.output);
    job.output = nullptr;
    return ImageStatus::Failure(job.message);
  }
  return ImageStatus::Ok();
}

}  // namespace

bool IsPngName(std::string_view name) {
  static constexpr std::string_view kPng = ".PNG";
  if (name.size() < kPng.size()) return false;
  for (size_t i = 0; i + kPng.size() <= name.size(); ++i) {
    size_t k = 0;
    while (k < kPng.size() && std::toupper(static_cast<unsigned char>(name[i + k])) == kPng[k]) {
      ++k;
    }
    if (k == kPng.size()) return true;
  }
  return false;
}

ImageStatus RecompressJpeg(std::string_view jpeg, int quality, std::string &out,
                           uint64_t max_pixels) {
  auto job = std::make_unique<JpegJob>();
  job->max_pixels = max_pixels;
  job->kind = JpegJob::Kind::kRecompress;
  job->input = reinterpret_cast<const unsigned char *>(jpeg.data());
  job->input_size = static_cast<unsigned long>(jpeg.size());
  job->quality = std::clamp(quality, 1, 100);
  ImageStatus status = RunJpeg(*job);
  if (status.ok()) {
    out.assign(reinterpret_cast<const char *>(job->output), job->output_size);
    std::free(job->output);
  }
  return status;
}

ImageStatus CheckJpeg(std::string_view jpeg, uint64_t max_pixels) {
  auto job = std::make_unique<JpegJob>();
  job->max_pixels = max_pixels;
  job->input = reinterpret_cast<const unsigned char *>(jpeg.data());
  job->input_size = static_cast<unsigned long>(jpeg.size());
  return RunJpeg(*job);
}

ImageStatus CheckPng(std::string_view png, uint64_t max_pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    return ImageStatus::Failure(image.message);
  }
  if (Exceeds(image.width, image.height, max_pixels)) {
    png_image_free(&image);
    return ImageStatus::Failure("Imagem grande demais: " + std::to_string(image.width) + "x" +
                                std::to_string(image.height) + " pixels (limite " +
                                std::to_string(max_pixels) + ")");
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    return ImageStatus::Failure(std::move(message));
  }
  return ImageStatus::Ok();
}

ImageStatus CheckPngFrame(std::string_view png) {
  static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  static constexpr std::string_view kEnd("\0\0\0\0IEND\xae\x42\x60\x82", 12);
  // Some writers append bytes after IEND, which decoders ignore: the chunk need not end the file.
  if (png.size() < kSignature.size() + kEnd.size() || !png.starts_with(kSignature) ||
      png.rfind(kEnd) == std::string_view::npos) {
    return ImageStatus::Failure("Arquivo PNG inválido ou incompleto");
  }
  return ImageStatus::Ok();
}

ImageStatus ReadFileBytes(const std::filesystem::path &file, std::string &out) {
  // A folder opens as a stream too, and its "size" is no size at all.
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    return ImageStatus::Failure("Não foi possível abrir o arquivo " + file.string());
  }
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return ImageStatus::Failure("Não foi possível abrir o arquivo " + file.string());
  const std::streamoff size = in.tellg();
  if (size < 0) return ImageStatus::Failure("Não foi possível ler o arquivo " + file.string());
  in.seekg(0);
  out.resize(size > 0 ? static_cast<size_t>(size) : 0);
  in.read(out.data(), static_cast<std::streamsize>(out.size()));
  if (in.gcount() != static_cast<std::streamsize>(out.size()) || in.bad()) {
    return ImageStatus::Failure("Não foi possível ler o arquivo " + file.string());
  }
  return ImageStatus::Ok();
}

ImageStatus WriteFileBytes(const std::filesystem::path &file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return ImageStatus::Failure("Não foi possível gravar o arquivo " + file.string());
  return ImageStatus::Ok();
}

ImageStatus ComprimirImagem(int vProporcao, const std::filesystem::path &vCaminhoOrigem,
                            const std::filesystem::path &vCaminhoDestino, uint64_t max_pixels,
                            std::string *written) {
  std::string source;
  if (ImageStatus read = ReadFileBytes(vCaminhoOrigem, source); !read.ok()) return read;
  std::string copy;
  if (IsPngName(vCaminhoOrigem.string())) {
    if (ImageStatus png = CheckPng(source, max_pixels); !png.ok()) return png;
    copy = std::move(source);
  } else {
    // |INT_MIN| does not exist; anything past 100 is clamped anyway.
    const int quality = vProporcao < 0 ? (vProporcao < -100 ? 100 : -vProporcao) : vProporcao;
    if (ImageStatus jpeg = RecompressJpeg(source, quality, copy, max_pixels); !jpeg.ok()) {
      return jpeg;
    }
  }
  ImageStatus status = WriteFileBytes(vCaminhoDestino, copy);
  if (status.ok() && written != nullptr) *written = std::move(copy);
  return status;
}

}  // namespace media
