// A server module on a fresh copy of the demo ERP, for the tests of uploads and operations (the
// shared demo-ERP module fixture, support/demo_module.h): every test works on its own copy in its
// own folder (which plays the executable's folder) and reads back what the ERP ends up holding.
#pragma once

#include "support/demo_module.h"
#include "support/erp_files.h"

namespace server::testing {

class ErpModuleTest : public testing_util::DemoModuleTest {
 protected:
  void SetUp() override {
    DemoModuleTest::SetUp();
    UseCopy();
    module_ = std::make_unique<TServerMethods1>(*dados_);
    module_->DSServerModuleCreate();
    ASSERT_TRUE(module_->FDConnection->IsConnected());
  }
  void TearDown() override {
    module_.reset();
    DemoModuleTest::TearDown();
  }

  // The first column of the first row as text (through the module's connection), "<no row>"
  // when there is none.
  std::string Scalar(const std::string& sql) {
    return testing_util::Scalar(*module_->FDConnection, sql);
  }

  std::unique_ptr<TServerMethods1> module_;
};

}  // namespace server::testing
