/*
 * Copies an embedded ERP file, and its ".seq" sequence side file when there is one, through the
 * SQLite online backup interface. Any failure throws std::runtime_error naming the source file and
 * the SQLite reason.
 */
#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "erp/demo_database.h"

namespace erp {

namespace {

// Copies one SQLite file through the backup interface, which reads a consistent snapshot.
void CopySqliteFile(const std::string& from, const std::string& to) {
  sqlite3* source = nullptr;
  sqlite3* target = nullptr;
  // Opening without SQLITE_OPEN_CREATE makes a missing source fail instead of creating an empty
  // one.
  int rc = sqlite3_open_v2(from.c_str(), &source, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_open(to.c_str(), &target);
  if (rc == SQLITE_OK) {
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (backup == nullptr) {
      rc = sqlite3_errcode(target);
    } else {
      // A step count of -1 copies every page in one step; a busy or locked source is retried every
      // 10 ms until the step ends.
      while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        sqlite3_sleep(10);
      }
      const int finished = sqlite3_backup_finish(backup);
      // On SQLITE_DONE the result of finish decides, so an error reported when the copy is
      // released still fails the copy.
      if (rc == SQLITE_DONE) rc = finished;
    }
  }
  const std::string reason = sqlite3_errstr(rc);
  sqlite3_close(source);
  sqlite3_close(target);
  if (rc != SQLITE_OK) throw std::runtime_error("copying " + from + ": " + reason);
}

}  // namespace

void CopyDatabase(const std::filesystem::path& from, const std::filesystem::path& to) {
  CopySqliteFile(from.string(), to.string());
  const std::string sequences = from.string() + ".seq";
  if (std::filesystem::exists(sequences)) CopySqliteFile(sequences, to.string() + ".seq");
}

}  // namespace erp
