/*
 * Tests the media image compressor: JPEGs are re-encoded at a given quality and must decode with
 * their size and channel count intact, PNGs are copied byte for byte, and bad, truncated or
 * oversized inputs come back as failed statuses with messages. Pictures are built in memory with
 * libjpeg and libpng from one pixel pattern, written by the fixture into a per-test folder, passed
 * to ComprimirImagem, and the outputs are read back and decoded with libjpeg to check their
 * dimensions. Header checks of JPEG bytes and whole-copy checks of PNG bytes are tested on
 * in-memory data.
 */
#include "media/image_codec.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace media {
namespace {

namespace fs = std::filesystem;

// A picture with detail (a gradient and stripes), so quality changes the
// encoded size.
std::vector<unsigned char> Pixels(int width, int height) {
  // Three bytes per pixel, row after row; the size_t cast keeps width times height from being
  // computed in int.
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char *p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      // Red rises left to right (x=159 of 160 gives 253), green toggles between 0 and 200 every
      // three columns and five rows, blue rises top to bottom.
      p[0] = static_cast<unsigned char>(x * 255 / width);
      p[1] = static_cast<unsigned char>(((x / 3 + y / 5) % 2) * 200);
      p[2] = static_cast<unsigned char>(y * 255 / height);
    }
  }
  return rgb;
}

std::string EncodeJpeg(int width, int height, int quality, bool gray = false) {
  std::vector<unsigned char> rgb = Pixels(width, height);
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char *buffer = nullptr;
  unsigned long size = 0;
  // jpeg_mem_dest allocates the output buffer itself and sets size when compression finishes; the
  // bytes are copied out and the buffer released with std::free.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = gray ? 1 : 3;
  info.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  // TRUE keeps the quantisation tables within baseline limits.
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
  while (info.next_scanline < info.image_height) {
    unsigned char *source = &rgb[static_cast<size_t>(info.next_scanline) * width * 3];
    // For gray output each row is filled from the red byte of every pixel, so the gray picture is
    // the red gradient; row is sized for three channels but only its first width bytes are used
    // then.
    if (gray) {
      for (int x = 0; x < width; ++x) row[x] = source[x * 3];
      source = row.data();
    }
    jpeg_write_scanlines(&info, &source, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<char *>(buffer), size);
  std::free(buffer);
  return bytes;
}

std::string EncodePng(int width, int height) {
  std::vector<unsigned char> rgb = Pixels(width, height);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // The first call, with no buffer, only reports the size needed; the second writes into a buffer
  // of that size, and resize trims to what was written. Row stride 0 means tightly packed rows.
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr));
  std::string bytes(size, '\0');
  EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr));
  bytes.resize(size);
  return bytes;
}

struct Decoded {
  int width = 0, height = 0, components = 0;
};

// Decodes with libjpeg's default error exit (a broken file ends the test
// binary).
Decoded DecodeJpeg(const std::string &bytes) {
  // Every scanline is read into one reused row, so the whole file is decoded, not just its header;
  // output_components is 1 for gray and 3 for colour.
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  std::vector<unsigned char> row(info.output_width * info.output_components);
  while (info.output_scanline < info.output_height) {
    unsigned char *p = row.data();
    jpeg_read_scanlines(&info, &p, 1);
  }
  Decoded decoded{static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                  info.output_components};
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return decoded;
}

std::string ReadAll(const fs::path &file) {
  std::string bytes;
  // Records a test failure when the read does not succeed, so a missing output shows up at the
  // call that needed it.
  EXPECT_TRUE(ReadFileBytes(file, bytes).ok());
  return bytes;
}

class ComprimirImagemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the process id and the test name, so concurrent runs and different
    // tests get separate folders; remove_all first clears anything left under the same name.
    dir_ = fs::temp_directory_path() /
           ("image_codec_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Returns the written path so a case can pass it straight to ComprimirImagem.
  fs::path Write(const std::string &name, const std::string &bytes) {
    EXPECT_TRUE(WriteFileBytes(dir_ / name, bytes).ok());
    return dir_ / name;
  }
  fs::path dir_;
};

// The name check is expected to find ".png" in any case anywhere in the string; "png" without the
// dot and the empty name do not count.
TEST(IsPngNameTest, AnyCaseAnywhere) {
  EXPECT_TRUE(IsPngName("a.png"));
  EXPECT_TRUE(IsPngName("C:\\X\\A.PnG"));
  EXPECT_TRUE(IsPngName("foto.png.jpg"));  // contains ".PNG": the lists treat it as PNG
  EXPECT_FALSE(IsPngName("a.jpg"));
  EXPECT_FALSE(IsPngName("png"));
  EXPECT_FALSE(IsPngName(""));
}

TEST_F(ComprimirImagemTest, JpegRecompressedAtAbsoluteQualityAndDecodes) {
  const std::string original = EncodeJpeg(160, 120, 95);
  const fs::path source = Write("foto.jpg", original);
  ASSERT_TRUE(ComprimirImagem(30, source, dir_ / "q30.jpg").ok());
  // A negative quality is expected to give byte-identical output to its positive value.
  ASSERT_TRUE(ComprimirImagem(-30, source, dir_ / "m30.jpg").ok());
  const std::string q30 = ReadAll(dir_ / "q30.jpg");
  EXPECT_EQ(q30, ReadAll(dir_ / "m30.jpg"));  // -30 compresses as 30
  EXPECT_LT(q30.size(), original.size());
  const Decoded decoded = DecodeJpeg(q30);
  EXPECT_EQ(decoded.width, 160);
  EXPECT_EQ(decoded.height, 120);
  EXPECT_EQ(decoded.components, 3);
}

TEST_F(ComprimirImagemTest, GrayJpegStaysGray) {
  // 33 by 17 is not a multiple of the JPEG block size, so partial edge blocks are covered while
  // checking that one channel survives.
  const fs::path source = Write("cinza.jpeg", EncodeJpeg(33, 17, 90, /*gray=*/true));
  ASSERT_TRUE(ComprimirImagem(30, source, dir_ / "out.jpeg").ok());
  const Decoded decoded = DecodeJpeg(ReadAll(dir_ / "out.jpeg"));
  EXPECT_EQ(decoded.width, 33);
  EXPECT_EQ(decoded.height, 17);
  EXPECT_EQ(decoded.components, 1);
}

TEST_F(ComprimirImagemTest, PngInAnyCaseCopiedUnchanged) {
  const std::string png = EncodePng(40, 30);
  // Only the case of the extension differs; each copy must equal the source bytes exactly.
  for (const std::string name : {"a.png", "B.PNG", "c.Png"}) {
    const fs::path source = Write(name, png);
    ASSERT_TRUE(ComprimirImagem(30, source, dir_ / ("copia_" + name)).ok()) << name;
    EXPECT_EQ(ReadAll(dir_ / ("copia_" + name)), png) << name;
  }
}

TEST_F(ComprimirImagemTest, FailuresComeBackAsMessages) {
  const std::string jpeg = EncodeJpeg(64, 64, 90);
  const std::string png = EncodePng(16, 16);
  struct Case {
    const char *name;
    std::string bytes;
  } cases[] = {
      {"texto.jpg", "isto não é uma imagem"},
      {"vazio.jpg", ""},
      {"png_como.jpg", png},    // a PNG under a JPEG name
      {"jpeg_como.png", jpeg},  // and the other way round
      {"cortado.png", png.substr(0, png.size() / 2)},
      {"cabecalho.jpg", jpeg.substr(0, 20)},
  };
  // Each bad input must fail with a non-empty message instead of ending the process; in two cases
  // the contents and the name disagree.
  for (const Case &c : cases) {
    const fs::path source = Write(c.name, c.bytes);
    const ImageStatus status = ComprimirImagem(30, source, dir_ / "saida");
    EXPECT_FALSE(status.ok()) << c.name;
    EXPECT_FALSE(status.message().empty()) << c.name;
  }
  // A missing source is expected to name the file in its message, and writing into a folder that
  // does not exist must fail too.
  const ImageStatus missing = ComprimirImagem(30, dir_ / "nao_existe.jpg", dir_ / "saida");
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.message().find("nao_existe.jpg"), std::string::npos);
  const ImageStatus unwritable =
      ComprimirImagem(30, Write("ok.jpg", jpeg), dir_ / "sem_pasta" / "x.jpg");
  EXPECT_FALSE(unwritable.ok());
}

// A folder is no picture file; a JPEG cut short is a failure, not a picture padded with grey;
// a picture above the pixel limit is refused before it is decoded, also when the rest of the
// file is missing.
TEST_F(ComprimirImagemTest, FoldersTruncationAndGiantsFail) {
  const std::string jpeg = EncodeJpeg(64, 64, 90);
  std::string giant = jpeg;
  // After the SOF0 marker come two length bytes and one precision byte, so offset 5 starts the
  // big-endian height and then width; 0x3E80 is 16000 for both.
  const size_t sof = giant.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  giant.replace(sof + 5, 4, "\x3E\x80\x3E\x80");  // 16000 x 16000
  fs::create_directory(dir_ / "pasta.jpg");
  // Each case pairs a source with a pixel limit and a fragment its message must contain; the giant
  // file keeps only its first 673 bytes, so its reported size can only come from the header, and
  // limits one below 64x64=4096 and 40x30=1200 must refuse.
  struct Case {
    const char *what;
    fs::path source;
    uint64_t limit;
    const char *message;
  } cases[] = {
      {"folder", dir_ / "pasta.jpg", kDefaultMaxPixels, "Não foi possível abrir o arquivo"},
      {"truncated", Write("cortado.jpg", jpeg.substr(0, jpeg.size() * 2 / 3)), kDefaultMaxPixels,
       "Premature end of JPEG file"},
      {"giant header", Write("gigante.jpg", giant.substr(0, 673)), kDefaultMaxPixels,
       "Imagem grande demais: 16000x16000 pixels"},
      {"jpeg over the limit", Write("grande.jpg", jpeg), 64 * 64 - 1, "Imagem grande demais"},
      {"png over the limit", Write("grande.png", EncodePng(40, 30)), 1199, "Imagem grande demais"},
  };
  for (const Case &c : cases) {
    const ImageStatus status = ComprimirImagem(30, c.source, dir_ / "saida", c.limit);
    EXPECT_FALSE(status.ok()) << c.what;
    EXPECT_NE(status.message().find(c.message), std::string::npos)
        << c.what << ": " << status.message();
  }
  // The same files pass at exactly 4096 and 1200 pixels, so a picture whose pixel count equals the
  // limit is admitted.
  EXPECT_TRUE(ComprimirImagem(30, dir_ / "grande.jpg", dir_ / "saida", 64 * 64).ok());
  EXPECT_TRUE(ComprimirImagem(30, dir_ / "grande.png", dir_ / "saida", 1200).ok());
  std::string bytes;
  // Reading a folder as a file is expected to fail, matching the folder case above.
  EXPECT_FALSE(ReadFileBytes(dir_, bytes).ok());
}

TEST(CheckJpegTest, HeaderOnly) {
  // An 8x8 JPEG passes; GIF bytes fail with a message that mentions JPEG.
  EXPECT_TRUE(CheckJpeg(EncodeJpeg(8, 8, 50)).ok());
  const ImageStatus bad = CheckJpeg("GIF89a");
  EXPECT_FALSE(bad.ok());
  EXPECT_NE(bad.message().find("JPEG"), std::string::npos) << bad.message();
}

TEST(CheckPngFrameTest, WholeCopiesOnly) {
  const std::string png = EncodePng(8, 8);
  // Bytes after a complete PNG are accepted, while losing the last byte, the first byte, or all of
  // them is refused.
  EXPECT_TRUE(CheckPngFrame(png).ok());
  EXPECT_TRUE(CheckPngFrame(png + "trailing bytes some writers add").ok());
  const std::string bad_copies[] = {png.substr(0, png.size() - 1), png.substr(1), "GIF89a", ""};
  for (const std::string &bad : bad_copies) {
    EXPECT_FALSE(CheckPngFrame(bad).ok()) << bad.size();
  }
}

}  // namespace
}  // namespace media
