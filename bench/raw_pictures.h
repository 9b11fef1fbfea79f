// The raw side of the picture-list benchmarks: what the lists' picture work costs with plain
// libjpeg and libpng calls and nothing else (default error exits: the benchmark's files are
// sound).
#pragma once

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bench {

inline std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Plain libjpeg: decode to RGB, encode at quality 30 (default error exit: the demo files are
// sound).
inline std::string RawRecompress(const std::string& bytes) {
  jpeg_decompress_struct in;
  jpeg_error_mgr in_error;
  in.err = jpeg_std_error(&in_error);
  jpeg_create_decompress(&in);
  jpeg_mem_src(&in, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&in, TRUE);
  jpeg_start_decompress(&in);
  jpeg_compress_struct out;
  jpeg_error_mgr out_error;
  out.err = jpeg_std_error(&out_error);
  jpeg_create_compress(&out);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&out, &buffer, &size);
  out.image_width = in.output_width;
  out.image_height = in.output_height;
  out.input_components = in.output_components;
  out.in_color_space = in.out_color_space;
  jpeg_set_defaults(&out);
  jpeg_set_quality(&out, 30, TRUE);
  jpeg_start_compress(&out, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(in.output_width) * in.output_components);
  while (in.output_scanline < in.output_height) {
    unsigned char* p = row.data();
    jpeg_read_scanlines(&in, &p, 1);
    jpeg_write_scanlines(&out, &p, 1);
  }
  jpeg_finish_compress(&out);
  jpeg_finish_decompress(&in);
  jpeg_destroy_compress(&out);
  jpeg_destroy_decompress(&in);
  std::string result(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return result;
}

// Plain libpng: the whole picture decoded, as loading it does.
inline void RawDecodePng(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
  benchmark::DoNotOptimize(pixels.data());
}

// Every file read; JPEG names recompressed at quality 30, PNG names decoded and kept as they are
// (as the lists load them); each copy written under its own name into folder `out`, as a new
// file like the lists' copies (rewriting a truncated file would make ext4 flush it on close).
inline void RawCopyAll(const std::vector<std::filesystem::path>& files,
                       const std::filesystem::path& out) {
  std::filesystem::create_directories(out);
  for (const auto& file : files) {
    std::string bytes = ReadAll(file);
    std::string name = file.filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool png = name.find(".PNG") != std::string::npos;
    if (png) RawDecodePng(bytes);
    std::string copy = png ? bytes : RawRecompress(bytes);
    const std::filesystem::path target = out / file.filename();
    std::error_code ignored;
    std::filesystem::remove(target, ignored);
    std::ofstream(target, std::ios::binary) << copy;
    benchmark::DoNotOptimize(copy);
  }
}

}  // namespace bench
