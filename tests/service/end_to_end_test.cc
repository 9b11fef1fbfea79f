// Runs the built syncserver the way an operator or systemd does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

#include "db/connection.h"
#include "server_process.h"
#include "support/temp_dir.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using testing_util::FreePort;
using testing_util::ReadFile;
using testing_util::ReadLines;
using testing_util::ServerProcess;
using testing_util::TempDir;

// Runs the binary to completion with 20-second limits, optionally capturing its output, and
// returns its exit code.
int RunToEnd(std::vector<std::string> args, std::string* output = nullptr) {
  ServerProcess process(std::move(args));
  process.WaitForOutput("\x01", std::chrono::seconds(20));  // until the pipe closes
  if (output) *output = process.output();
  return process.Wait(std::chrono::seconds(20));
}

// Collects the lines of every file under LOG, dropping each line's prefix up to and including the
// first " - "; the error_code makes a missing LOG folder give an empty list instead of throwing.
std::vector<std::string> LogTexts(const std::filesystem::path& folder) {
  std::vector<std::string> texts;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "LOG", ec)) {
    for (const std::string& line : ReadLines(entry.path())) {
      texts.push_back(line.substr(line.find(" - ") + 3));
    }
  }
  return texts;
}

TEST(EndToEndTest, DemoStartsWritesItsFilesAndStopsOnSigterm) {
  TempDir dir;
  std::filesystem::path demo = dir.path() / "demo";
  std::string port = std::to_string(FreePort());
  // The demo command runs with only a folder and a port, and creates the folder's configuration
  // and database itself.
  ServerProcess server({"demo", "--dir", demo.string(), "--port", port});
  ASSERT_TRUE(server.WaitForOutput("listening on 127.0.0.1", std::chrono::seconds(30)))
      << server.output();
  // The startup output names the port the REST server uses.
  EXPECT_THAT(server.output(), HasSubstr("HTTP/REST port " + port));

  std::string config = ReadFile(demo / "Tarvilk32.dll");
  EXPECT_THAT(config, HasSubstr("PORTA_SINCRONISMO=" + port));
  EXPECT_EQ(config.find("erp.db"), std::string::npos);  // the account is enciphered
  EXPECT_TRUE(std::filesystem::exists(demo / "erp.db"));
  // Reaching the listening state implies a logged connection success.
  EXPECT_THAT(LogTexts(demo), Contains("Conexão realizada com sucesso"));

  // SIGTERM ends the server with exit code 0 within 60 seconds.
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(std::chrono::seconds(60)), 0) << server.output();
}

TEST(EndToEndTest, HeadlessStartUpThatCannotConnectEndsWithoutWaiting) {
  TempDir dir;
  // The configuration names the database "ORCL", which start-up then tries to reach through the
  // Oracle driver.
  ASSERT_EQ(RunToEnd({"config", "--dir", dir.path().string(), "--user", "u", "--password", "p",
                      "--database", "ORCL"}),
            0);
  std::string output;
  // A headless start that cannot connect exits with 1 and reports the missing driver, instead of
  // waiting.
  EXPECT_EQ(RunToEnd({"--dir", dir.path().string()}, &output), 1);
  EXPECT_THAT(output, HasSubstr("Oracle driver not available"));
  EXPECT_THAT(LogTexts(dir.path()), Contains(HasSubstr("Erro ao conectar: ")));
}

TEST(EndToEndTest, InstallRunsStartUpThenRegistersTheUnit) {
  TempDir dir;
  std::filesystem::path units = dir.path() / "units";
  std::filesystem::create_directories(units);
  std::string db = "sqlite:" + (dir.path() / "erp.db").string();
  // The SQLite database exists before start-up, so the later install can connect.
  db::CreateDatabase(db);
  ASSERT_EQ(RunToEnd({"config", "--dir", dir.path().string(), "--user", "u", "--password", "p",
                      "--database", db, "--port", std::to_string(FreePort())}),
            0);
  std::string output;
  // --install first runs the normal start-up, as the logged connection shows, then writes the unit
  // into --unit-dir.
  ASSERT_EQ(
      RunToEnd({"--dir", dir.path().string(), "--install", "--unit-dir", units.string()}, &output),
      0)
      << output;
  // The unit file name is fixed, and its command line carries --dir with the configured folder.
  std::string unit = ReadFile(units / "SyncServiceQZ.service");
  EXPECT_THAT(unit, HasSubstr("Description=SYNC - ORVA Mobile - QZ"));
  EXPECT_THAT(unit, HasSubstr(" --dir " + dir.path().string()));
  EXPECT_THAT(LogTexts(dir.path()), Contains("Conexão realizada com sucesso"));

  // With --silent, uninstalling prints nothing and removes the unit file.
  ASSERT_EQ(RunToEnd({"--dir", dir.path().string(), "--uninstall", "--silent", "--unit-dir",
                      units.string()},
                     &output),
            0)
      << output;
  EXPECT_EQ(output, "");
  EXPECT_FALSE(std::filesystem::exists(units / "SyncServiceQZ.service"));
}

TEST(EndToEndTest, BadCommandLinesAreRefused) {
  // Each of these exits with 2 and prints usage: an unknown option, install with uninstall, config
  // without its required options, --dir without a value, and a --listen value of localhost.
  for (std::vector<std::string> args :
       std::vector<std::vector<std::string>>{{"--bogus"},
                                             {"--install", "--uninstall"},
                                             {"config", "--user", "u"},
                                             {"demo", "--dir"},
                                             {"demo", "--listen", "localhost"}}) {
    std::string output;
    EXPECT_EQ(RunToEnd(args, &output), 2) << args[0];
    EXPECT_THAT(output, HasSubstr("usage:"));
  }
}

}  // namespace
