// The list tests' names for the shared demo-ERP module fixture (support/demo_module.h): the
// demo ERP built once per test binary, a private copy for a test that changes it, modules whose
// connection records the statements it runs.
#pragma once

#include "support/demo_module.h"
#include "support/fake_connection.h"

namespace server::lists::testing {

using RecordingConnection = testing_util::FakeConnection;

class ListsErpTest : public testing_util::DemoModuleTest {
 protected:
  // Points the data module at a private copy of the demo ERP and runs `statements` on it
  // (before any module is made).
  void UseChangedCopy(const std::vector<std::string>& statements) { UseCopy(statements); }
};

}  // namespace server::lists::testing
