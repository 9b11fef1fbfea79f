/*
 * Gives tests their ERP files: a TempErp owns an empty or copied "erp.db" in its own folder, while
 * one demo ERP is shared by the whole binary. OpenDemo connects to that demo, and Scalar reads a
 * single value back for assertions.
 */
#include "support/erp_files.h"

#include <mutex>

#include "erp/demo_database.h"
#include "erp/routines.h"

namespace testing_util {

TempErp::TempErp() { db::CreateDatabase(Database()); }

TempErp::TempErp(const std::filesystem::path& original) {
  erp::CopyDatabase(original, dir() / "erp.db");
}

const std::filesystem::path& DemoDatabase() {
  static TempDir folder;
  static std::filesystem::path path;
  static std::once_flag once;
  // The folder and path are function statics, so the demo is built on the first call only. It is
  // removed when the folder's destructor runs at program exit, and every caller gets the same
  // path.
  std::call_once(once, [] {
    path = folder.path() / "erp.db";
    erp::EnsureDemoDatabase(path);
  });
  return path;
}

std::unique_ptr<db::Connection> OpenDemo() {
  erp::EnsureRoutinesRegistered();
  auto connection = db::NewConnection();
  connection->Open({"", "", "sqlite:" + DemoDatabase().string()});
  return connection;
}

std::string Scalar(db::Connection& connection, const std::string& sql, const db::Binds& binds) {
  const db::ResultSet rows = connection.Query(sql, binds);
  // Only the first column of the first row is read; any further rows or columns are ignored.
  if (rows.Empty()) return "<no row>";
  return rows.Text(0, 0);
}

}  // namespace testing_util
