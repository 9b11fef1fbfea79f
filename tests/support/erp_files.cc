#include "support/erp_files.h"

#include <sqlite3.h>

#include <mutex>
#include <stdexcept>

#include "erp/demo_database.h"
#include "erp/routines.h"

namespace testing_util {

TempErp::TempErp() { db::CreateDatabase(Database()); }

TempErp::TempErp(const std::filesystem::path& original) { CopyErp(original, dir() / "erp.db"); }

namespace {

// Copies one SQLite file through the backup interface, which reads a consistent snapshot.
void CopySqliteFile(const std::string& from, const std::string& to) {
  sqlite3* source = nullptr;
  sqlite3* target = nullptr;
  int rc = sqlite3_open_v2(from.c_str(), &source, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_open(to.c_str(), &target);
  if (rc == SQLITE_OK) {
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (backup == nullptr) {
      rc = sqlite3_errcode(target);
    } else {
      while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        sqlite3_sleep(10);
      }
      const int finished = sqlite3_backup_finish(backup);
      if (rc == SQLITE_DONE) rc = finished;
    }
  }
  const std::string reason = sqlite3_errstr(rc);
  sqlite3_close(source);
  sqlite3_close(target);
  if (rc != SQLITE_OK) throw std::runtime_error("copying " + from + ": " + reason);
}

}  // namespace

void CopyErp(const std::filesystem::path& from, const std::filesystem::path& to) {
  CopySqliteFile(from.string(), to.string());
  const std::string sequences = from.string() + ".seq";
  if (std::filesystem::exists(sequences)) CopySqliteFile(sequences, to.string() + ".seq");
}

const std::filesystem::path& DemoDatabase() {
  static TempDir folder;
  static std::filesystem::path path;
  static std::once_flag once;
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
  if (rows.Empty()) return "<no row>";
  return rows.Text(0, 0);
}

}  // namespace testing_util
