// The demo ERP for the list tests: built once per test binary, copied when a test changes it.
// A module's connection can be wrapped to record the statements it runs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"
#include "infra/data_module.h"
#include "server/server_methods.h"

namespace server::lists::testing {

// Forwards to another connection and records the text of every query.
class RecordingConnection : public db::Connection {
 public:
  explicit RecordingConnection(std::unique_ptr<db::Connection> inner) : inner_(std::move(inner)) {}
  void Open(const db::Account& account) override { inner_->Open(account); }
  void Close() noexcept override { inner_->Close(); }
  bool IsConnected() const noexcept override { return inner_->IsConnected(); }
  db::ResultSet Query(std::string_view sql, const db::Binds& binds) override {
    statements.emplace_back(sql);
    return inner_->Query(sql, binds);
  }
  int64_t Execute(std::string_view sql, const db::Binds& binds) override {
    return inner_->Execute(sql, binds);
  }
  db::ResultSet QueryReadOnly(std::string_view sql) override {
    statements.emplace_back(sql);
    return inner_->QueryReadOnly(sql);
  }
  std::unique_ptr<db::Procedure> PrepareProcedure(std::string_view name) override {
    return inner_->PrepareProcedure(name);
  }
  void Begin() override { inner_->Begin(); }
  void Commit() override { inner_->Commit(); }
  void Rollback() noexcept override { inner_->Rollback(); }
  bool InTransaction() const noexcept override { return inner_->InTransaction(); }

  std::vector<std::string> statements;

 private:
  std::unique_ptr<db::Connection> inner_;
};

class ListsErpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Points the data module at a private copy of the demo ERP and runs `statements` on it
  // (before any module is made).
  void UseChangedCopy(const std::vector<std::string>& statements);
  // A module connected to the current database, its connection recording.
  std::unique_ptr<TServerMethods1> NewModule();
  RecordingConnection& Recorder(TServerMethods1& module);
  // The texts after " - Erro: " of every module line written so far.
  std::vector<std::string> ModuleLines() const;

  static std::filesystem::path suite_folder_;
  std::filesystem::path folder_;
  std::unique_ptr<infra::TDmDados> dados_;
};

}  // namespace server::lists::testing
