// `syncserver account` and a server started with authentication on (the real binary).
#include <gtest/gtest.h>

#include <fstream>

#include "infra/ini_file.h"
#include "remote/client.h"
#include "remote/password_hash.h"
#include "service/server_process.h"
#include "support/temp_dir.h"

namespace service {
namespace {

using testing_util::FreePort;
using testing_util::ReadFile;
using testing_util::ServerProcess;
using testing_util::TempDir;

// Starts the real binary, lets it run until its output ends, optionally copies all it printed, and
// returns its exit code, allowing 30 seconds for each wait.
int RunCommand(std::vector<std::string> args, std::string* output = nullptr) {
  ServerProcess process(std::move(args));
  process.WaitForOutput("\x01", std::chrono::seconds(30));  // until the pipe closes
  if (output) *output = process.output();
  return process.Wait(std::chrono::seconds(30));
}

std::string StoredHash(const std::filesystem::path& folder, const std::string& user) {
  // The stored value is the CONTAS entry under the user name in the folder's Tarvilk32.dll.
  return infra::IniFile(folder / "Tarvilk32.dll").ReadString("CONTAS", user);
}

TEST(AccountCommandTest, AddsAndChangesAnAccountAsAHashOnly) {
  TempDir dir;
  const std::string folder = dir.path().string();
  ASSERT_EQ(
      RunCommand({"account", "--dir", folder, "--user", "ana", "--password", "primeira-senha"}), 0);
  std::string first = StoredHash(dir.path(), "ana");
  // What is stored is a hash that VerifyPassword accepts, not the password text.
  EXPECT_TRUE(remote::VerifyPassword("primeira-senha", first));
  ASSERT_EQ(
      RunCommand({"account", "--dir", folder, "--user", "ana", "--password", "segunda-senha"}), 0);
  EXPECT_TRUE(remote::VerifyPassword("segunda-senha", StoredHash(dir.path(), "ana")));
  // The raw file holds no trace of the plain password after the change.
  EXPECT_EQ(ReadFile(dir.path() / "Tarvilk32.dll").find("segunda"), std::string::npos);

  std::string output;
  // A user name containing ':' is refused with exit code 1 and a message saying why.
  EXPECT_EQ(RunCommand({"account", "--dir", folder, "--user", "ana:x", "--password", "p"}, &output),
            1);
  EXPECT_NE(output.find("not a valid account name"), std::string::npos) << output;
  // "curta-123" is 9 characters, one short of the 10 required, so it is refused with exit code 1.
  EXPECT_EQ(
      RunCommand({"account", "--dir", folder, "--user", "ana", "--password", "curta-123"}, &output),
      1);
  EXPECT_NE(output.find("shorter than 10 characters"), std::string::npos) << output;
  // Both refused runs left the earlier hash untouched.
  EXPECT_TRUE(remote::VerifyPassword("segunda-senha", StoredHash(dir.path(), "ana")));
  // Leaving out --user is a usage error and exits with 2, not the 1 of a refused value.
  EXPECT_EQ(RunCommand({"account", "--dir", folder, "--password", "p"}), 2);
}

TEST(AccountCommandTest, ServerWithAuthenticationOnAsksForTheAccount) {
  TempDir dir;
  std::filesystem::path demo = dir.path() / "demo";
  ASSERT_EQ(
      RunCommand({"account", "--dir", demo.string(), "--user", "ana", "--password", "certa-longa"}),
      0);
  // Appending a SERVIDOR section with AUTENTICACAO=SIM to the file the account command wrote
  // switches authentication on for the next start.
  std::ofstream(demo / "Tarvilk32.dll", std::ios::app) << "[SERVIDOR]\r\nAUTENTICACAO=SIM\r\n";
  uint16_t port = static_cast<uint16_t>(FreePort());
  ServerProcess server({"demo", "--dir", demo.string(), "--port", std::to_string(port)});
  ASSERT_TRUE(server.WaitForOutput("listening on 127.0.0.1", std::chrono::seconds(60)))
      << server.output();
  const std::string echo = remote::RestTarget("EchoString", {"abc"});
  // With no credentials the call is refused with 401, the right account gets 200, and a wrong
  // password gets 401 again.
  EXPECT_EQ(remote::HttpClient("127.0.0.1", port).Send("GET", echo).status, 401);
  remote::ClientOptions right{.user = "ana", .password = "certa-longa"};
  EXPECT_EQ(remote::HttpClient("127.0.0.1", port, right).Send("GET", echo).status, 200);
  remote::ClientOptions wrong{.user = "ana", .password = "errada"};
  EXPECT_EQ(remote::HttpClient("127.0.0.1", port, wrong).Send("GET", echo).status, 401);
  // The refusal is in the server's log, without the password.
  std::string log;
  // Every file under LOG is read, since the test does not fix the log file's name.
  for (const auto& entry : std::filesystem::directory_iterator(demo / "LOG")) {
    log += ReadFile(entry.path());
  }
  EXPECT_NE(log.find("Autenticação recusada: usuário 'ana', endereço 127.0.0.1"),
            std::string::npos);
  EXPECT_EQ(log.find("errada"), std::string::npos);
}

}  // namespace
}  // namespace service
