/*
 * Hands out sequence values from a SQLite file of its own, the database path plus ".seq", or from
 * an in-memory database when the main one is in memory. Open only records the path. The handle is
 * opened lazily by the first Create or Next through EnsureOpen, and an open that fails is tried
 * again on the next use. Next runs one upsert, prepared once and kept, that starts a missing
 * sequence at 1 and otherwise adds its increment. Close forgets the path, so later use throws
 * until Open is called again.
 */
#include "db/sqlite/sequence_store.h"

#include "db/error.h"
#include "db/sqlite/writer_gate.h"

namespace db::sqlite {

void SequenceStore::Open(const std::string& database_path) {
  Close();
  path_ = database_path;
  opened_ = true;
}

void SequenceStore::EnsureOpen() {
  if (db_) return;
  // Reached when Open was never called, or Close came after it.
  if (!opened_) throw Error(ErrorCategory::kConnection, "sequence file is not open");
  bool memory = path_.empty() || path_ == ":memory:" || path_.starts_with("file::memory:");
  std::string path = memory ? ":memory:" : path_ + ".seq";
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // A failed open may still leave a handle holding the error text. A null handle means
    // allocation failed, and CloseHandle releases whichever exists.
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    CloseHandle();
    throw Error(ErrorCategory::kConnection, "sequence file " + path + ": " + message);
  }
  // When the file is locked by another writer, SQLite calls BusyWait instead of failing the step
  // at once.
  sqlite3_busy_handler(db_, BusyWait, nullptr);
  try {
    // One fsync per value handed out (WAL, synchronous FULL): a value is never handed out twice,
    // not even after a power failure.
    if (!memory) {
      // Skipped for an in-memory database, which has no file to journal or sync.
      Exec("PRAGMA journal_mode=WAL");
      Exec("PRAGMA synchronous=FULL");
    }
    Exec(
        "CREATE TABLE IF NOT EXISTS SEQUENCES (NAME TEXT PRIMARY KEY, "
        "LAST_VALUE INTEGER NOT NULL, INCREMENT INTEGER NOT NULL)");
    // One statement both creates a missing row and increments it; it commits on its own.
    if (sqlite3_prepare_v3(db_,
                           "INSERT INTO SEQUENCES VALUES (?1, 1, 1) ON CONFLICT(NAME) DO UPDATE "
                           "SET LAST_VALUE = LAST_VALUE + INCREMENT RETURNING LAST_VALUE",
                           -1, SQLITE_PREPARE_PERSISTENT, &next_, nullptr) != SQLITE_OK) {
      throw Error(ErrorCategory::kConnection, std::string("sequence file: ") + sqlite3_errmsg(db_));
    }
  } catch (...) {
    CloseHandle();  // the next use tries again
    throw;
  }
}

void SequenceStore::Close() noexcept {
  opened_ = false;
  CloseHandle();
}

void SequenceStore::CloseHandle() noexcept {
  if (next_) sqlite3_finalize(next_);
  next_ = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void SequenceStore::Exec(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    throw Error(ErrorCategory::kConnection, std::string("sequence file: ") + sqlite3_errmsg(db_));
  }
}

void SequenceStore::Create(std::string_view name, int64_t start, int64_t increment) {
  EnsureOpen();
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, "INSERT OR IGNORE INTO SEQUENCES VALUES (?1, ?2, ?3)", -1, &stmt,
                         nullptr) != SQLITE_OK) {
    throw Error(ErrorCategory::kConnection, std::string("sequence file: ") + sqlite3_errmsg(db_));
  }
  sqlite3_bind_text(stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  // With start 10 and increment 5 the row stores 5, and the upsert's first step returns 10. OR
  // IGNORE leaves an existing sequence unchanged.
  sqlite3_bind_int64(stmt, 2, start - increment);  // the first Next() gives `start`
  sqlite3_bind_int64(stmt, 3, increment == 0 ? 1 : increment);
  int rc = sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) {
    throw Error(ErrorCategory::kConnection, std::string("sequence file: ") + sqlite3_errmsg(db_));
  }
}

int64_t SequenceStore::Next(std::string_view name) {
  EnsureOpen();
  sqlite3_reset(next_);
  sqlite3_bind_text(next_, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(next_);
  // A name never created does not fail here: the upsert inserts it with value 1 and increment 1.
  if (rc != SQLITE_ROW) {
    std::string message = sqlite3_errmsg(db_);
    sqlite3_reset(next_);
    // Step failures are reported as kOther, unlike the kConnection errors raised while opening.
    throw Error(ErrorCategory::kOther, "sequence " + std::string(name) + ": " + message);
  }
  int64_t value = sqlite3_column_int64(next_, 0);
  // Stepping to the end commits the increment before the value is handed out.
  while (rc == SQLITE_ROW) rc = sqlite3_step(next_);
  sqlite3_reset(next_);
  if (rc != SQLITE_DONE) {
    throw Error(ErrorCategory::kOther,
                "sequence " + std::string(name) + ": " + sqlite3_errmsg(db_));
  }
  return value;
}

}  // namespace db::sqlite
