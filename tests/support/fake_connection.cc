/*
 * Implements the recording fake: each statement or procedure call is appended to sent before
 * anything answers it. Then Scripted takes the next queued answer from one queue shared by
 * queries, executes, read-only queries and procedure calls. Stand-alone, an empty queue falls back
 * to otherwise; around a real connection, the real one answers instead. Open, close and
 * transaction calls go to the real connection when there is one, else only flip local flags.
 */
#include "support/fake_connection.h"

#include <utility>

namespace testing_util {

// Records what is set and run; forwards to the real procedure when there is one, else keeps the
// values set and answers from the connection's script.
class FakeConnection::RecordedProcedure final : public db::Procedure {
 public:
  RecordedProcedure(FakeConnection& connection, std::string_view name,
                    std::unique_ptr<db::Procedure> real)
      : connection_(connection), name_(name), real_(std::move(real)) {}

  // Stand-alone, the count is one past the highest position set so far: setting only position 3
  // gives 4.
  size_t ParamCount() const override { return real_ ? real_->ParamCount() : values_.size(); }
  void Set(size_t position, db::Value value) override {
    // Each set is recorded, even when forwarded, with its position as the bind's name; Execute
    // hands this list to Record.
    set_.push_back({std::to_string(position), value});
    if (real_) return real_->Set(position, std::move(value));
    if (values_.size() <= position) values_.resize(position + 1);
    values_[position] = std::move(value);
  }
  const db::Value& Get(size_t position) const override {
    if (real_) return real_->Get(position);
    static const db::Value kNull;
    return position < values_.size() ? values_[position] : kNull;
  }
  void Execute() override {
    // A scripted answer to a procedure call only matters when it is an error, which Scripted
    // throws; scripted rows are consumed and dropped, and the real procedure does not run.
    connection_.Record(Kind::kProcedure, name_, set_);
    if (!connection_.Scripted()) real_->Execute();  // unscripted only with a real connection
  }

 private:
  FakeConnection& connection_;
  std::string name_;
  std::unique_ptr<db::Procedure> real_;
  std::vector<db::Value> values_;
  db::Binds set_;
};

void FakeConnection::Open(const db::Account& account) {
  if (real_) return real_->Open(account);
  open_ = true;
}

void FakeConnection::Close() noexcept {
  if (real_) return real_->Close();
  open_ = false;
}

bool FakeConnection::IsConnected() const noexcept { return real_ ? real_->IsConnected() : open_; }

db::ResultSet FakeConnection::Query(std::string_view sql, const db::Binds& binds) {
  Record(Kind::kQuery, sql, binds);
  if (auto rows = Scripted()) return std::move(*rows);
  return real_->Query(sql, binds);
}

int64_t FakeConnection::Execute(std::string_view sql, const db::Binds& binds) {
  Record(Kind::kExecute, sql, binds);
  // The scripted rows' count stands in as the affected count: scripting two rows makes Execute
  // return 2.
  if (auto rows = Scripted()) return static_cast<int64_t>(rows->RowCount());
  return real_->Execute(sql, binds);
}

db::ResultSet FakeConnection::QueryReadOnly(std::string_view sql, const db::Binds& binds) {
  Record(Kind::kReadOnly, sql, binds);
  if (auto rows = Scripted()) return std::move(*rows);
  return real_->QueryReadOnly(sql, binds);
}

std::unique_ptr<db::Procedure> FakeConnection::PrepareProcedure(std::string_view name) {
  return std::make_unique<RecordedProcedure>(*this, name,
                                             real_ ? real_->PrepareProcedure(name) : nullptr);
}

void FakeConnection::Begin() {
  if (real_) return real_->Begin();
  in_transaction_ = true;
}

void FakeConnection::Commit() {
  if (real_) return real_->Commit();
  in_transaction_ = false;
}

void FakeConnection::Rollback() noexcept {
  // Counted before forwarding, so rollbacks made on a real connection are counted too.
  ++rollbacks;
  if (real_) return real_->Rollback();
  in_transaction_ = false;
}

bool FakeConnection::InTransaction() const noexcept {
  return real_ ? real_->InTransaction() : in_transaction_;
}

std::vector<std::string> FakeConnection::Texts(Kind kind) const {
  std::vector<std::string> texts;
  for (const Sent& one : sent) {
    if (one.kind == kind) texts.push_back(one.text);
  }
  return texts;
}

std::optional<db::ResultSet> FakeConnection::Scripted() {
  Answer answer;
  // A queued answer wins even over a real connection; the real connection answers only once the
  // queue is empty.
  if (!script.empty()) {
    answer = std::move(script.front());
    script.pop_front();
  } else if (real_) {
    return std::nullopt;
  } else {
    answer = otherwise;
  }
  // The error is thrown only after the caller has recorded the call, so sent still shows the
  // failing statement.
  if (auto* error = std::get_if<db::Error>(&answer)) throw *error;
  return std::get<db::ResultSet>(std::move(answer));
}

void FakeConnection::Record(Kind kind, std::string_view text, const db::Binds& binds) {
  sent.push_back(Sent{kind, std::string(text), binds});
  // Procedure calls go to sent only, so statements keeps SQL texts alone.
  if (kind != Kind::kProcedure) statements.emplace_back(text);
}

}  // namespace testing_util
