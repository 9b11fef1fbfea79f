// A server module on a fresh copy of the demo ERP, for the tests of uploads and operations.
// The demo database is built once per test binary; every test works on its own copy in its own
// folder (which plays the executable's folder) and reads back what the ERP ends up holding.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "infra/data_module.h"
#include "server/server_methods.h"

namespace server::testing {

class ErpModuleTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The first column of the first row as text, "<no row>" when there is none.
  std::string Scalar(const std::string& sql);
  // The texts after " - Erro: " of every module line written so far.
  std::vector<std::string> ModuleLines();
  // True when some module line equals `line`.
  bool Logged(const std::string& line);

  std::filesystem::path folder_;
  std::unique_ptr<infra::TDmDados> dados_;
  std::unique_ptr<TServerMethods1> module_;
};

}  // namespace server::testing
