// The product picture list against raw libjpeg on the same files. The demo ERP's pictures of
// operator 1 (JPEG and PNG):
//
//   BM_ImagemLista     GetListaImagem_Produto("1", "I", 1, 1000) on a module: the statement,
//                      the folder emptied, each picture recompressed at quality 30 into the
//                      folder, read back, checked and Base64-encoded
//   BM_ImagemRawJpeg   the same files read and, for JPEG names, decoded to RGB and encoded at
//                      quality 30 with plain libjpeg calls; PNG names decoded with plain libpng
//                      (loading a PNG picture decodes it, which is how a broken one is found)
//                      and written back unchanged
//
// Target: BM_ImagemLista <= 1.2 x BM_ImagemRawJpeg.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "db/connection.h"
#include "erp/demo_database.h"
#include "infra/data_module.h"
#include "media/image_codec.h"
#include "server/lists/picture_files.h"
#include "server/lists/produto_statements.h"
#include "server/server_methods.h"

namespace {

namespace fs = std::filesystem;

class Fixture {
 public:
  static Fixture& Get() {
    static Fixture fixture;
    return fixture;
  }
  infra::TDmDados& dados() { return *dados_; }
  const std::vector<fs::path>& files() const { return files_; }
  const fs::path& folder() const { return folder_; }

 private:
  Fixture() {
    folder_ = fs::temp_directory_path() / ("list_imagem_bench_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    erp::EnsureDemoDatabase(folder_ / "erp.db");
    dados_ = std::make_unique<infra::TDmDados>(folder_);
    dados_->vUsuario = "MOBILE";
    dados_->vSenha = "x";
    dados_->vDataBase = "sqlite:" + (folder_ / "erp.db").string();
    server::TServerMethods1 module(*dados_);
    module.DSServerModuleCreate();
    // The pictures the list sends: its own select, all rows, products with a picture.
    db::ResultSet rows =
        module.FDConnection->Query(server::lists::ImagemProdutoSelect({.vCd_Operador = "1"}));
    for (size_t i = 0; i < rows.RowCount(); ++i) {
      const std::string imagem = rows.Text(i, "IMAGEM");
      if (imagem.empty()) continue;
      fs::path file = server::lists::CaminhoLocal(imagem, dados_->RetornaCaminhoEXE());
      if (fs::exists(file)) files_.push_back(file);
    }
  }
  ~Fixture() { fs::remove_all(folder_); }
  fs::path folder_;
  std::unique_ptr<infra::TDmDados> dados_;
  std::vector<fs::path> files_;
};

void BM_ImagemLista(benchmark::State& state) {
  server::TServerMethods1 module(Fixture::Get().dados());
  module.DSServerModuleCreate();
  size_t pictures = 0;
  for (auto _ : state) {
    auto list = module.GetListaImagem_Produto("1", "I", 1, 1000);
    pictures = list ? list->FListaImagem_Produto.size() : 0;
    benchmark::DoNotOptimize(list);
  }
  state.counters["pictures"] = static_cast<double>(pictures);
}
BENCHMARK(BM_ImagemLista)->Unit(benchmark::kMillisecond);

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Plain libjpeg: decode to RGB, encode at quality 30 (default error exit: the demo files are
// sound).
std::string RawRecompress(const std::string& bytes) {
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
void RawDecodePng(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
  benchmark::DoNotOptimize(pixels.data());
}

void BM_ImagemRawJpeg(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  const fs::path out = fixture.folder() / "raw_copy";
  for (auto _ : state) {
    for (const auto& file : fixture.files()) {
      std::string bytes = ReadAll(file);
      const bool png = media::IsPngName(file.string());
      if (png) RawDecodePng(bytes);
      std::string copy = png ? bytes : RawRecompress(bytes);
      std::ofstream(out, std::ios::binary | std::ios::trunc) << copy;
      benchmark::DoNotOptimize(copy);
    }
  }
  state.counters["pictures"] = static_cast<double>(fixture.files().size());
}
BENCHMARK(BM_ImagemRawJpeg)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
