/*
 * Holds one demo ERP per process. DemoDatabase builds it once, in a temporary folder named after
 * the process id that a static object removes when the binary exits. OpenDemo registers the
 * routines and opens a new sqlite connection to that file, and Scalar reads one cell.
 */
#include "erp_fixture.h"

#include <unistd.h>

#include <mutex>

#include "erp/demo_database.h"
#include "erp/routines.h"

namespace erp::testing {

namespace {

// Removes the demo's folder when the test binary ends.
struct DemoFolder {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("erp_test_" + std::to_string(::getpid()));
  ~DemoFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

}  // namespace

const std::filesystem::path& DemoDatabase() {
  static DemoFolder demo;
  static std::filesystem::path path;
  static std::once_flag once;
  // call_once builds the file only once, even when tests ask for it from several threads.
  std::call_once(once, [] {
    // Clears leftovers from an earlier process that had the same id before the file is built.
    std::filesystem::remove_all(demo.folder);
    path = demo.folder / "erp.db";
    EnsureDemoDatabase(path);
  });
  return path;
}

std::unique_ptr<db::Connection> OpenDemo() {
  // The routines are registered before any statement on the connection can call them.
  EnsureRoutinesRegistered();
  auto connection = db::NewConnection();
  connection->Open({"", "", "sqlite:" + DemoDatabase().string()});
  return connection;
}

std::string Scalar(db::Connection& connection, const std::string& sql, const db::Binds& binds) {
  const db::ResultSet rows = connection.Query(sql, binds);
  // An empty result gives "<no row>" instead of throwing, so a missing row shows up as a failed
  // comparison.
  if (rows.Empty()) return "<no row>";
  return rows.Text(0, 0);
}

}  // namespace erp::testing
