// Runs the built syncserver the way an operator or systemd does.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "db/connection.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using testing_util::ReadFile;
using testing_util::ReadLines;
using testing_util::TempDir;

// The server as a child process: standard input from /dev/null (no terminal, as under
// systemd), standard output and error into one pipe.
class ServerProcess {
 public:
  explicit ServerProcess(std::vector<std::string> args) {
    args.insert(args.begin(), SYNC_SERVER_BINARY);
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }

  // Reads output until `text` appears or `timeout` passes.
  bool WaitForOutput(std::string_view text, std::chrono::seconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (output_.find(text) == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char buffer[4096];
      ssize_t n = ::read(out_, buffer, sizeof buffer);
      if (n <= 0) return false;
      output_.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }

  // The exit status, or -1 when the process is still running after `timeout`.
  int Wait(std::chrono::seconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

  void Signal(int signal) { ::kill(pid_, signal); }
  const std::string& output() {
    WaitForOutput("\x01", std::chrono::seconds(0));
    return output_;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string output_;
};

int RunToEnd(std::vector<std::string> args, std::string* output = nullptr) {
  ServerProcess process(std::move(args));
  process.WaitForOutput("\x01", std::chrono::seconds(20));  // until the pipe closes
  if (output) *output = process.output();
  return process.Wait(std::chrono::seconds(20));
}

int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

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
  ServerProcess server({"demo", "--dir", demo.string(), "--port", port});
  ASSERT_TRUE(server.WaitForOutput("listening on 127.0.0.1", std::chrono::seconds(30)))
      << server.output();
  EXPECT_THAT(server.output(), HasSubstr("HTTP/REST port " + port));

  std::string config = ReadFile(demo / "Tarvilk32.dll");
  EXPECT_THAT(config, HasSubstr("PORTA_SINCRONISMO=" + port));
  EXPECT_EQ(config.find("erp.db"), std::string::npos);  // the account is enciphered
  EXPECT_TRUE(std::filesystem::exists(demo / "erp.db"));
  EXPECT_THAT(LogTexts(demo), Contains("Conexão realizada com sucesso"));

  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(std::chrono::seconds(60)), 0) << server.output();
}

TEST(EndToEndTest, HeadlessStartUpThatCannotConnectEndsWithoutWaiting) {
  TempDir dir;
  ASSERT_EQ(RunToEnd({"config", "--dir", dir.path().string(), "--user", "u", "--password", "p",
                      "--database", "ORCL"}),
            0);
  std::string output;
  EXPECT_EQ(RunToEnd({"--dir", dir.path().string()}, &output), 1);
  EXPECT_THAT(output, HasSubstr("Oracle driver not available"));
  EXPECT_THAT(LogTexts(dir.path()), Contains(HasSubstr("Erro ao conectar: ")));
}

TEST(EndToEndTest, InstallRunsStartUpThenRegistersTheUnit) {
  TempDir dir;
  std::filesystem::path units = dir.path() / "units";
  std::filesystem::create_directories(units);
  std::string db = "sqlite:" + (dir.path() / "erp.db").string();
  db::CreateDatabase(db);
  ASSERT_EQ(RunToEnd({"config", "--dir", dir.path().string(), "--user", "u", "--password", "p",
                      "--database", db, "--port", std::to_string(FreePort())}),
            0);
  std::string output;
  ASSERT_EQ(
      RunToEnd({"--dir", dir.path().string(), "--install", "--unit-dir", units.string()}, &output),
      0)
      << output;
  std::string unit = ReadFile(units / "SyncServiceQZ.service");
  EXPECT_THAT(unit, HasSubstr("Description=SYNC - ORVA Mobile - QZ"));
  EXPECT_THAT(unit, HasSubstr(" --dir " + dir.path().string()));
  EXPECT_THAT(LogTexts(dir.path()), Contains("Conexão realizada com sucesso"));

  ASSERT_EQ(RunToEnd({"--dir", dir.path().string(), "--uninstall", "--silent", "--unit-dir",
                      units.string()},
                     &output),
            0)
      << output;
  EXPECT_EQ(output, "");
  EXPECT_FALSE(std::filesystem::exists(units / "SyncServiceQZ.service"));
}

TEST(EndToEndTest, BadCommandLinesAreRefused) {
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
