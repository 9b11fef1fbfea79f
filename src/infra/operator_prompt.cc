/*
 * Asks the operator at the terminal, or answers No when nobody is there. TerminalPrompt writes
 * each question to standard error and reads each answer as one line of standard input; a password
 * is read with terminal echo turned off and restored right after. NewOperatorPrompt picks the
 * terminal form only when standard input is a terminal.
 */
#include "infra/operator_prompt.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace infra {
namespace {

class TerminalPrompt final : public OperatorPrompt {
 public:
  bool AskReconnect(std::string_view message) override {
    std::string text(message);
    // The message breaks its lines with CR, which a terminal would show by returning the cursor
    // over the text, so each CR is printed as a newline.
    for (char& c : text) {
      if (c == '\r') c = '\n';
    }
    std::cerr << "\n== Assistente ==\n" << text << " [s/N] " << std::flush;
    std::string answer;
    // End of input counts as No, so a closed standard input never blocks start-up.
    if (!std::getline(std::cin, answer)) return false;
    // Only these exact answers mean Yes; an empty answer or anything else is No.
    return answer == "s" || answer == "S" || answer == "sim" || answer == "Sim" || answer == "y" ||
           answer == "Y" || answer == "yes";
  }

  std::optional<db::Account> AskAccount(const db::Account& current) override {
    std::cerr << "\n== Assistente de Banco de Dados ==\n";
    db::Account account;
    // Reaching end of input at any of the three questions cancels the whole dialog. The password
    // offers nothing, so an empty answer leaves it empty.
    if (!ReadLine("User_Name", current.user, account.user, true)) return std::nullopt;
    if (!ReadLine("Password", {}, account.password, false)) return std::nullopt;
    if (!ReadLine("Database", current.database, account.database, true)) return std::nullopt;
    return account;
  }

 private:
  // Reads one line; an empty answer takes `offered`. False at the end of input.
  static bool ReadLine(std::string_view label, const std::string& offered, std::string& out,
                       bool echo) {
    std::cerr << label;
    if (!offered.empty()) std::cerr << " [" << offered << "]";
    std::cerr << ": " << std::flush;
    termios saved{};
    // Echo is hidden only when the terminal settings can be read; otherwise the password is read
    // with echo on.
    bool hide = !echo && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hide) {
      termios quiet = saved;
      quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    bool ok = static_cast<bool>(std::getline(std::cin, out));
    if (hide) {
      tcsetattr(STDIN_FILENO, TCSANOW, &saved);
      // The Enter key was not echoed either, so the cursor is moved to the next line here.
      std::cerr << "\n";
    }
    // An empty answer takes the offered value: with `offered` "abc", pressing Enter alone gives
    // "abc".
    if (ok && out.empty()) out = offered;
    return ok;
  }
};

}  // namespace

std::unique_ptr<OperatorPrompt> NewOperatorPrompt() {
  if (isatty(STDIN_FILENO)) return std::make_unique<TerminalPrompt>();
  return std::make_unique<HeadlessPrompt>();
}

}  // namespace infra
