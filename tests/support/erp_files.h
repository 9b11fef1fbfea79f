// The embedded ERP files tests run on: an empty ERP in a folder of its own (a test builds its
// tables with a script), and the demo company, built once per test binary because building it
// takes a while. A test that changes the demo works on a copy of it (TempErp(DemoDatabase())) or
// rolls back its transaction.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "db/connection.h"
#include "support/temp_dir.h"

namespace testing_util {

// An ERP file "erp.db" in a fresh folder removed at the end.
class TempErp {
 public:
  // A new, empty ERP.
  TempErp();
  // A copy of the embedded ERP at `original` (see erp::CopyDatabase).
  explicit TempErp(const std::filesystem::path& original);
  std::string Database() const { return "sqlite:" + (folder_.path() / "erp.db").string(); }
  db::Account MakeAccount() const { return db::Account{"erp", "erp", Database()}; }
  const std::filesystem::path& dir() const { return folder_.path(); }

 private:
  TempDir folder_;
};

// The demo ERP's file, created on first use and removed when the test binary ends.
// Thread-safe.
const std::filesystem::path& DemoDatabase();

// A new connection to the demo ERP (the ERP's routines registered).
std::unique_ptr<db::Connection> OpenDemo();

// The one value of a one-row, one-column query, rendered; "<no row>" when there is no row.
std::string Scalar(db::Connection& connection, const std::string& sql, const db::Binds& binds = {});

}  // namespace testing_util
