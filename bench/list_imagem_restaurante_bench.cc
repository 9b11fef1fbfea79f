// The restaurant's product picture list against plain libjpeg on the same files, both sides
// alternated call by call (alternate.h). A generated ERP with a menu of 100 dishes, each with a
// JPEG picture (erp generate's restaurant), for the waiter, operator 4:
//
//   BM_ImagemRestaurante   GetListaImagemProduto_Restaurante("", "4", "I", 1, 1000) on a module:
//                          the statement, the operator's folder lock, the folder emptied, each
//                          picture recompressed at quality 30 into it, read back, checked and
//                          Base64-encoded; counter `ratio` = list / raw
//   (raw side)             the same files read, decoded to RGB and encoded at quality 30 with
//                          plain libjpeg calls, and written
//
// Target: ratio <= 1.2.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "alternate.h"
#include "db/connection.h"
#include "entities/ut_imagem_produto.h"
#include "erp/demo_database.h"
#include "generated_erp.h"
#include "infra/data_module.h"
#include "media/image_codec.h"
#include "raw_pictures.h"
#include "server/catalogue.h"
#include "server/erp_path.h"
#include "server/lists/restaurante_statements.h"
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
  const fs::path& folder() const { return erp_.folder(); }

 private:
  static erp::GeneratorSizes Sizes() {
    erp::GeneratorSizes sizes;
    sizes.customers = 1;
    sizes.products = 1;
    sizes.documents = 1;
    sizes.restaurant_menu = 100;
    sizes.restaurant_tabs = 10;
    return sizes;
  }
  Fixture() {
    dados_ = erp_.Dados();
    dados_->vUsuario = "MOBILE";
    dados_->vSenha = "x";
    server::TServerMethods1 module(*dados_);
    module.DSServerModuleCreate();
    // The pictures the list sends: its own select, products with a picture file.
    db::ResultSet rows = module.FDConnection->Query(
        server::lists::ImagemProdutoRestauranteSelect({.vCd_Operador = "4"}));
    for (size_t i = 0; i < rows.RowCount(); ++i) {
      const std::string imagem = rows.Text(i, "IMAGEM");
      if (imagem.empty()) continue;
      fs::path file = server::LocalPath(imagem, dados_->RetornaCaminhoEXE());
      if (fs::exists(file)) files_.push_back(file);
    }
  }
  bench::GeneratedErp erp_{"list_imagem_rest_bench", Sizes()};
  std::unique_ptr<infra::TDmDados> dados_;
  std::vector<fs::path> files_;
};

void BM_ImagemRestaurante(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  server::TServerMethods1 module(fixture.dados());
  module.DSServerModuleCreate();
  const fs::path out = fixture.folder() / "raw_copy";
  size_t pictures = 0;
  bench::Alternate(
      state,
      [&] {
        auto list = server::Call<std::unique_ptr<entities::TListaImagem_Produto>>(
            module, "GetListaImagemProduto_Restaurante", "", "4", "I", 1, 1000);
        pictures = list ? list->FListaImagem_Produto.size() : 0;
        benchmark::DoNotOptimize(list);
        module.EndCall();
      },
      [&] { bench::RawCopyAll(fixture.files(), out); });
  state.counters["pictures"] = static_cast<double>(pictures);
  state.counters["files"] = static_cast<double>(fixture.files().size());
}
BENCHMARK(BM_ImagemRestaurante)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
