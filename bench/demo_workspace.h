// A server module on its own copy of the demo ERP, for the upload benchmarks: the demo is built
// once per process in a temporary folder (removed at exit), and each workspace copies it into a
// folder of its own (removed with the workspace), which also plays the executable's folder.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "erp/demo_database.h"
#include "erp/routines.h"
#include "infra/data_module.h"
#include "server/server_methods.h"

namespace bench {

inline const std::filesystem::path& DemoTemplate() {
  struct Template {
    Template() {
      folder =
          std::filesystem::temp_directory_path() / ("upload_bench_" + std::to_string(getpid()));
      std::filesystem::remove_all(folder);
      erp::EnsureDemoDatabase(folder / "erp.db");
      database = folder / "erp.db";
    }
    ~Template() {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder, database;
  };
  static const Template demo;
  return demo.database;
}

struct DemoWorkspace {
  DemoWorkspace() {
    erp::EnsureRoutinesRegistered();
    std::string pattern = (std::filesystem::temp_directory_path() / "upload_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    folder = pattern;
    erp::CopyDatabase(DemoTemplate(), folder / "erp.db");
    dados = std::make_unique<infra::TDmDados>(folder);
    dados->vDataBase = "sqlite:" + (folder / "erp.db").string();
    module = std::make_unique<server::TServerMethods1>(*dados);
    module->DSServerModuleCreate();
  }
  ~DemoWorkspace() {
    module.reset();
    dados.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  DemoWorkspace(const DemoWorkspace&) = delete;
  DemoWorkspace& operator=(const DemoWorkspace&) = delete;

  std::filesystem::path folder;
  std::unique_ptr<infra::TDmDados> dados;
  std::unique_ptr<server::TServerMethods1> module;
};

}  // namespace bench
