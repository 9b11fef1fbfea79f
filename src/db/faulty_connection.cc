/*
 * Wraps a connection so that each call defined here first records a named step in a shared
 * FaultPlan and fails with the plan's category when the step count reaches fail_at. Prepared
 * procedures are wrapped too and share the same plan, so one count runs across a connection's
 * statements and its procedures' executions.
 */
#include "db/faulty_connection.h"

#include <utility>

namespace db {
namespace {

class FaultyProcedure final : public Procedure {
 public:
  FaultyProcedure(std::unique_ptr<Procedure> inner, std::string name,
                  std::shared_ptr<FaultPlan> plan)
      : inner_(std::move(inner)), name_(std::move(name)), plan_(std::move(plan)) {}

  size_t ParamCount() const override { return inner_->ParamCount(); }
  void Set(size_t position, Value value) override { inner_->Set(position, std::move(value)); }
  const Value& Get(size_t position) const override { return inner_->Get(position); }
  // The step is recorded before the inner call, so an injected failure leaves the inner procedure
  // unexecuted.
  void Execute() override {
    FaultStep(*plan_, "Execute " + name_);
    inner_->Execute();
  }

 private:
  std::unique_ptr<Procedure> inner_;
  std::string name_;
  std::shared_ptr<FaultPlan> plan_;
};

}  // namespace

// Steps count from 1 and the step is appended before the check: with fail_at 3 the third call
// throws and plan.steps ends with it. The count only grows, so it throws once; a fail_at of 0
// never matches.
void FaultStep(FaultPlan& plan, std::string step) {
  plan.steps.push_back(std::move(step));
  if (plan.steps.size() == plan.fail_at) {
    throw Error(plan.category, "Falha injetada na etapa " + std::to_string(plan.fail_at) + " (" +
                                   plan.steps.back() + ")");
  }
}

FaultyConnection::FaultyConnection(std::unique_ptr<Connection> inner,
                                   std::shared_ptr<FaultPlan> plan)
    : inner_(std::move(inner)), plan_(std::move(plan)) {}

ResultSet FaultyConnection::Query(std::string_view sql, const Binds& binds) {
  FaultStep(*plan_, "Query");
  return inner_->Query(sql, binds);
}

int64_t FaultyConnection::Execute(std::string_view sql, const Binds& binds) {
  FaultStep(*plan_, "Execute");
  return inner_->Execute(sql, binds);
}

ResultSet FaultyConnection::QueryReadOnly(std::string_view sql, const Binds& binds) {
  FaultStep(*plan_, "QueryReadOnly");
  return inner_->QueryReadOnly(sql, binds);
}

std::unique_ptr<Procedure> FaultyConnection::PrepareProcedure(std::string_view name) {
  // The step carries the procedure's name, and failing here prepares nothing on the inner
  // connection.
  FaultStep(*plan_, "Prepare " + std::string(name));
  return std::make_unique<FaultyProcedure>(inner_->PrepareProcedure(name), std::string(name),
                                           plan_);
}

void FaultyConnection::Begin() {
  FaultStep(*plan_, "Begin");
  inner_->Begin();
}

void FaultyConnection::Commit() {
  FaultStep(*plan_, "Commit");
  inner_->Commit();
}

}  // namespace db
