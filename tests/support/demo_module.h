// A server module's world on the demo ERP, for the tests of lists, uploads and operations: a
// fresh folder that plays the executable's folder (the module's log is read back from it) and a
// data module pointed at the demo ERP, built once per test binary. A test reads the shared demo
// as it is, or takes its own copy (UseCopy) when it changes what the ERP holds.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "infra/data_module.h"
#include "server/server_methods.h"
#include "support/fake_connection.h"
#include "support/temp_dir.h"

namespace testing_util {

class DemoModuleTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Points the data module at a private copy of the demo ERP in the test's folder and runs
  // `statements` on it. Call before any module is made.
  void UseCopy(const std::vector<std::string>& statements = {});
  // A module connected to the current database, its connection recording what it runs.
  std::unique_ptr<server::TServerMethods1> NewModule();
  // The recording connection of a module NewModule() made.
  static FakeConnection& Recorder(server::TServerMethods1& module);
  // The texts after " - Erro: " of every module line written so far.
  std::vector<std::string> ModuleLines() const;
  // True when some module line equals `line`.
  bool Logged(const std::string& line) const;

  TempDir folder_dir_;
  std::filesystem::path folder_ = folder_dir_.path();
  std::unique_ptr<infra::TDmDados> dados_;
};

}  // namespace testing_util
