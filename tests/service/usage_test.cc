// Every subcommand answers --help with its usage, and a wrong argument with its own usage, in
// the same form.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace service {
namespace {

// Exit status and the merged standard output and error of one syncserver run.
struct Outcome {
  int status;
  std::string out;
};

// Runs the built binary through the shell with 2>&1, so error text lands in out too. The arguments
// are pasted in unquoted and split by the shell.
Outcome Syncserver(const std::string& arguments) {
  std::string command = std::string(SYNC_SERVER_BINARY) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  // status stays -1 when popen fails or when the child did not exit normally, for example when a
  // signal ended it.
  Outcome run{-1, {}};
  if (!pipe) return run;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(UsageTest, EverySubcommandAnswersHelp) {
  for (std::string command : {"demo", "config", "status-login", "sql", "call", "erp"}) {
    SCOPED_TRACE(command);
    Outcome run = Syncserver(command + " --help");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("usage: syncserver " + command + " ")) << run.out;
  }
  Outcome all = Syncserver("--help");
  EXPECT_EQ(all.status, 0);
  EXPECT_TRUE(all.out.starts_with("usage: syncserver [--dir DIR]")) << all.out;
  // The top-level help lists each subcommand's form on a continuation line indented to align under
  // "usage: ". The erp generate form is checked as one of them.
  EXPECT_NE(all.out.find("\n       syncserver erp generate --dir DIR --scale N\n"),
            std::string::npos)
      << all.out;
}

TEST(UsageTest, AWrongArgumentPrintsTheSubcommandsUsage) {
  for (std::string command : {"demo", "config", "status-login", "erp"}) {
    SCOPED_TRACE(command);
    Outcome run = Syncserver(command + " --bogus");
    // A wrong argument exits with 2, unlike the 0 of --help.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("usage: syncserver " + command + " "), std::string::npos) << run.out;
  }
  // --dir given without its value must also print the erp usage, and that usage includes the erp
  // demo line.
  Outcome erp = Syncserver("erp generate --dir");
  EXPECT_NE(erp.out.find("usage: syncserver erp demo --dir DIR\n"), std::string::npos) << erp.out;
}

}  // namespace
}  // namespace service
