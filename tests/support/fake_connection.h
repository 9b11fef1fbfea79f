// The one fake database connection of the tests. It records every statement it is asked to run
// (text and binds) and every procedure call, and answers from a script: queued answers in order,
// then a standing answer. Made around a real connection, it forwards whatever the script does not
// answer, so a test can watch what a module sends to the demo ERP.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "db/connection.h"

namespace testing_util {

class FakeConnection : public db::Connection {
 public:
  // Rows to answer, or an error to throw.
  using Answer = std::variant<db::ResultSet, db::Error>;

  enum class Kind { kQuery, kReadOnly, kExecute, kProcedure };
  struct Sent {
    Kind kind;
    std::string text;  // the statement, or the procedure's name
    db::Binds binds;   // for a procedure: the positions set, named by their number
  };

  // Stand-alone: connected, answering only from the script.
  FakeConnection() = default;
  // Forwarding what the script does not answer to `real`, which also keeps the session state.
  explicit FakeConnection(std::unique_ptr<db::Connection> real) : real_(std::move(real)) {}

  void Open(const db::Account& account) override;
  void Close() noexcept override;
  bool IsConnected() const noexcept override;
  db::ResultSet Query(std::string_view sql, const db::Binds& binds = {}) override;
  int64_t Execute(std::string_view sql, const db::Binds& binds = {}) override;
  db::ResultSet QueryReadOnly(std::string_view sql, const db::Binds& binds = {}) override;
  std::unique_ptr<db::Procedure> PrepareProcedure(std::string_view name) override;
  void Begin() override;
  void Commit() override;
  void Rollback() noexcept override;
  bool InTransaction() const noexcept override;

  // The texts of the statements of one kind, in order.
  std::vector<std::string> Texts(Kind kind) const;

  // The answers for the next statements and procedure calls, in order.
  std::deque<Answer> script;
  // What a stand-alone connection answers once the script is spent.
  Answer otherwise = db::ResultSet{};

  std::vector<Sent> sent;               // everything run, in order
  std::vector<std::string> statements;  // the texts of the statements in `sent` (no procedures)
  int rollbacks = 0;

 private:
  class RecordedProcedure;
  // The next scripted answer; nothing when the real connection is to answer. Throws a scripted
  // error.
  std::optional<db::ResultSet> Scripted();
  void Record(Kind kind, std::string_view text, const db::Binds& binds);

  std::unique_ptr<db::Connection> real_;
  bool open_ = true;
  bool in_transaction_ = false;
};

}  // namespace testing_util
