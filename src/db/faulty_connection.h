// A connection that fails on purpose, for tests of what a caller leaves behind when the database
// fails midway. It forwards everything to another connection and makes the N-th step throw
// db::Error before the step reaches the database. A step is every call that goes to the
// database and may fail: Begin, Commit, each statement (Query, Execute, QueryReadOnly), each
// procedure's preparation and each of its executions. Rollback and Close never fail: they are
// the way out.
//
// Running the same work with N = 1, 2, ... until no step fails walks a failure through every
// point of it. Used by one thread at a time, like any connection.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"

namespace db {

struct FaultPlan {
  size_t fail_at = 0;  // the step that fails, counted from 1; 0: none does
  ErrorCategory category = ErrorCategory::kOther;
  // Every step reached so far, the failing one included: "Begin", "Query", "Execute",
  // "QueryReadOnly", "Prepare <name>", "Execute <name>", "Commit".
  std::vector<std::string> steps;
};

class FaultyConnection final : public Connection {
 public:
  FaultyConnection(std::unique_ptr<Connection> inner, std::shared_ptr<FaultPlan> plan);

  void Open(const Account& account) override { inner_->Open(account); }
  void Close() noexcept override { inner_->Close(); }
  bool IsConnected() const noexcept override { return inner_->IsConnected(); }

  ResultSet Query(std::string_view sql, const Binds& binds) override;
  int64_t Execute(std::string_view sql, const Binds& binds) override;
  ResultSet QueryReadOnly(std::string_view sql, const Binds& binds = {}) override;
  std::unique_ptr<Procedure> PrepareProcedure(std::string_view name) override;

  void Begin() override;
  void Commit() override;
  void Rollback() noexcept override { inner_->Rollback(); }
  bool InTransaction() const noexcept override { return inner_->InTransaction(); }

 private:
  std::unique_ptr<Connection> inner_;
  std::shared_ptr<FaultPlan> plan_;
};

// Records `step` in `plan` and throws when it is the one that fails.
void FaultStep(FaultPlan& plan, std::string step);

}  // namespace db
