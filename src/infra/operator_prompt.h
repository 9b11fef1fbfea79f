// The person who may answer at start-up: the reconnect question and the login dialog. A
// service has nobody to ask, so the headless form answers No at once and never blocks.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "db/connection.h"

namespace infra {

class OperatorPrompt {
 public:
  virtual ~OperatorPrompt() = default;

  // The yes/no question titled "Assistente"; `message` uses CR as its line break. True on Yes.
  virtual bool AskReconnect(std::string_view message) = 0;

  // The login dialog "Assistente de Banco de Dados" (User_Name, Password, Database), offered
  // with `current`; nullopt when it is cancelled.
  virtual std::optional<db::Account> AskAccount(const db::Account& current) = 0;
};

// Answers No to every question.
class HeadlessPrompt final : public OperatorPrompt {
 public:
  bool AskReconnect(std::string_view) override { return false; }
  std::optional<db::Account> AskAccount(const db::Account&) override { return std::nullopt; }
};

// The terminal on standard input when there is one (the password is read without echo),
// else HeadlessPrompt.
std::unique_ptr<OperatorPrompt> NewOperatorPrompt();

}  // namespace infra
