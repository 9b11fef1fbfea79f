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
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "db/connection.h"
#include "entities/ut_imagem_produto.h"
#include "erp/demo_database.h"
#include "infra/data_module.h"
#include "media/image_codec.h"
#include "raw_pictures.h"
#include "server/catalogue.h"
#include "server/erp_path.h"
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
      fs::path file = server::LocalPath(imagem, dados_->RetornaCaminhoEXE());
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
    auto list = server::Call<std::unique_ptr<entities::TListaImagem_Produto>>(
        module, "GetListaImagem_Produto", "1", "I", 1, 1000);
    pictures = list ? list->FListaImagem_Produto.size() : 0;
    benchmark::DoNotOptimize(list);
  }
  state.counters["pictures"] = static_cast<double>(pictures);
}
BENCHMARK(BM_ImagemLista)->Unit(benchmark::kMillisecond);

void BM_ImagemRawJpeg(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  const fs::path out = fixture.folder() / "raw_copy";
  for (auto _ : state) {
    bench::RawCopyAll(fixture.files(), out);
  }
  state.counters["pictures"] = static_cast<double>(fixture.files().size());
}
BENCHMARK(BM_ImagemRawJpeg)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
