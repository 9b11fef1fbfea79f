// Placeholder driver: opens and closes the file; statements come with the translator.
#include "db/sqlite/sqlite_connection.h"

namespace db::sqlite {
namespace {
[[noreturn]] void NotYet() {
  throw Error(ErrorCategory::kOther, "statements are not supported by this build yet");
}
}  // namespace

void SqliteConnection::Open(const Account& account) {
  Close();
  std::string path = account.database.substr(std::string_view("sqlite:").size());
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    throw Error(ErrorCategory::kConnection, message);
  }
  db_ = db;
}

void SqliteConnection::Close() noexcept {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  in_transaction_ = false;
}

ResultSet SqliteConnection::Query(std::string_view, const Binds&) { NotYet(); }
int64_t SqliteConnection::Execute(std::string_view, const Binds&) { NotYet(); }
ResultSet SqliteConnection::QueryReadOnly(std::string_view) { NotYet(); }
std::unique_ptr<Procedure> SqliteConnection::PrepareProcedure(std::string_view) { NotYet(); }
void SqliteConnection::Begin() { NotYet(); }
void SqliteConnection::Commit() { NotYet(); }
void SqliteConnection::Rollback() noexcept {}

}  // namespace db::sqlite
