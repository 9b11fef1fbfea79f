// Sequences of an embedded ERP file, kept outside every caller's transaction: values come from a
// sidecar SQLite file ("<file>.seq") through its own connection, each increment committed on its
// own, so a rollback of the caller never gives a value back. The sidecar is shared by every
// connection and process that opens the same ERP file (SQLite's file locks keep increments
// unique); an in-memory ERP gets a private in-memory sidecar.
//
// A sequence the catalog knows but the sidecar does not (the ERP file was copied without its
// sidecar) starts again at 1.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace db::sqlite {

class SequenceStore {
 public:
  SequenceStore() = default;
  ~SequenceStore() { Close(); }
  SequenceStore(const SequenceStore&) = delete;
  SequenceStore& operator=(const SequenceStore&) = delete;

  // `database_path` is the ERP file's path, ":memory:" or "" for a private store. The sidecar
  // is opened (and created) on first use, so files without sequences get none.
  void Open(const std::string& database_path);
  void Close() noexcept;

  // Creates the sequence unless it exists.
  void Create(std::string_view name, int64_t start, int64_t increment);
  // The next value, committed before it is returned.
  int64_t Next(std::string_view name);

 private:
  void Exec(const char* sql);
  void EnsureOpen();  // throws db::Error
  void CloseHandle() noexcept;
  std::string path_;
  bool opened_ = false;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* next_ = nullptr;
};

}  // namespace db::sqlite
