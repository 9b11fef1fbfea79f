// A generated ERP for the list benchmarks: made once per process in a temporary folder of its
// own (removed at exit), which also plays the executable's folder.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "erp/demo_database.h"
#include "infra/data_module.h"

namespace bench {

class GeneratedErp {
 public:
  // `name` names the folder (with the process id); the database is generated with `sizes`,
  // then `prepare` (when given) adjusts it.
  GeneratedErp(std::string_view name, const erp::GeneratorSizes& sizes,
               const std::function<void(const GeneratedErp&)>& prepare = {})
      : folder_(std::filesystem::temp_directory_path() /
                (std::string(name) + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    erp::GenerateDatabase(folder_ / "erp.db", sizes);
    if (prepare) prepare(*this);
  }
  ~GeneratedErp() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  GeneratedErp(const GeneratedErp&) = delete;
  GeneratedErp& operator=(const GeneratedErp&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  // The connection text of the database: "sqlite:<folder>/erp.db".
  std::string database() const { return "sqlite:" + (folder_ / "erp.db").string(); }
  // A data module on the database, its folder as the executable's.
  std::unique_ptr<infra::TDmDados> Dados() const {
    auto dados = std::make_unique<infra::TDmDados>(folder_);
    dados->vDataBase = database();
    return dados;
  }

 private:
  std::filesystem::path folder_;
};

}  // namespace bench
