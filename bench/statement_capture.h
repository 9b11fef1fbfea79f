// A connection for the benchmarks' raw baselines: it runs the queries of one module call on the
// embedded ERP and records their texts, so the baseline can replay exactly what the call sent.
// Writes and procedures are not recorded (the lists only read).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "db/sqlite/sqlite_connection.h"

namespace bench {

struct StatementCapture : db::Connection {
  db::sqlite::SqliteConnection inner;
  std::vector<std::string> sent;

  void Open(const db::Account& a) override { inner.Open(a); }
  void Close() noexcept override {}
  bool IsConnected() const noexcept override { return true; }
  db::ResultSet Query(std::string_view sql, const db::Binds& b) override {
    sent.emplace_back(sql);
    return inner.Query(sql, b);
  }
  int64_t Execute(std::string_view, const db::Binds&) override { return 0; }
  db::ResultSet QueryReadOnly(std::string_view sql, const db::Binds& b) override {
    return Query(sql, b);
  }
  std::unique_ptr<db::Procedure> PrepareProcedure(std::string_view) override { return {}; }
  void Begin() override {}
  void Commit() override {}
  void Rollback() noexcept override {}
  bool InTransaction() const noexcept override { return false; }
};

}  // namespace bench
