// The embedded engine: a SQLite file holding the ERP, reached through the Oracle-dialect
// translator. The database text is "sqlite:<path>".
#pragma once

#include <sqlite3.h>

#include "db/connection.h"

namespace db::sqlite {

class SqliteConnection final : public Connection {
 public:
  SqliteConnection() = default;
  ~SqliteConnection() override { Close(); }

  void Open(const Account& account) override;
  void Close() noexcept override;
  bool IsConnected() const noexcept override { return db_ != nullptr; }

  ResultSet Query(std::string_view sql, const Binds& binds) override;
  int64_t Execute(std::string_view sql, const Binds& binds) override;
  ResultSet QueryReadOnly(std::string_view sql) override;
  std::unique_ptr<Procedure> PrepareProcedure(std::string_view name) override;
  void Begin() override;
  void Commit() override;
  void Rollback() noexcept override;
  bool InTransaction() const noexcept override { return in_transaction_; }

 private:
  sqlite3* db_ = nullptr;
  bool in_transaction_ = false;
};

}  // namespace db::sqlite
