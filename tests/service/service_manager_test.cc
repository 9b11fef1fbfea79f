// The server as systemd runs a Type=notify unit with a watchdog: the notifications arrive on
// the socket named in NOTIFY_SOCKET, and the health path answers from the real database.
#include "service/service_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>

#include "remote/client.h"
#include "server_process.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing_util::FreePort;
using testing_util::ServerProcess;
using testing_util::TempDir;

// The service manager's end of the notification socket.
class NotifySocket {
 public:
  explicit NotifySocket(const std::filesystem::path& path) : path_(path) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  ~NotifySocket() { ::close(fd_); }

  // Reads datagrams until one holds `text` or `timeout` passes.
  bool WaitFor(std::string_view text, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd p{fd_, POLLIN, 0};
      // With no time left, what is already queued is still read (and dropped).
      if (::poll(&p, 1, static_cast<int>(std::max<int64_t>(0, left.count()))) <= 0) return false;
      char buffer[512];
      ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      std::string message(buffer, static_cast<size_t>(n));
      received_ += message + "|";
      if (message.find(text) != std::string::npos) return true;
    }
  }
  const std::string& received() const { return received_; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  std::string received_;
};

TEST(ServiceManagerTest, ReadyWatchdogAndStoppingReachTheServiceManager) {
  TempDir dir;
  NotifySocket manager(dir.path() / "notify");
  const int port = FreePort();
  ::setenv("NOTIFY_SOCKET", (dir.path() / "notify").c_str(), 1);
  ::setenv("WATCHDOG_USEC", "400000", 1);
  ServerProcess server(
      {"demo", "--dir", (dir.path() / "demo").string(), "--port", std::to_string(port)});
  ::unsetenv("NOTIFY_SOCKET");
  ::unsetenv("WATCHDOG_USEC");

  ASSERT_TRUE(manager.WaitFor("READY=1", 60s)) << server.output();
  EXPECT_THAT(manager.received(), HasSubstr("STATUS=HTTP/REST port " + std::to_string(port)));
  remote::HttpReply health =
      remote::HttpClient("127.0.0.1", static_cast<uint16_t>(port)).Send("GET", "/ready");
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.body, R"({"status":"ok","database":"ok"})");
  // Beats every 200 ms while the transports answer.
  for (int beat = 0; beat < 3; ++beat) {
    EXPECT_TRUE(manager.WaitFor("WATCHDOG=1", 5s)) << manager.received();
  }

  server.Signal(SIGTERM);
  EXPECT_TRUE(manager.WaitFor("STOPPING=1", 30s)) << manager.received();
  EXPECT_EQ(server.Wait(60s), 0) << server.output();
}

TEST(ServiceManagerTest, AServerWhoseTransportsAreStuckStopsBeating) {
  TempDir dir;
  NotifySocket manager(dir.path() / "notify");
  ::setenv("NOTIFY_SOCKET", (dir.path() / "notify").c_str(), 1);
  ::setenv("WATCHDOG_USEC", "100000", 1);
  std::atomic<bool> responsive{true};
  {
    service::Watchdog watchdog([&](std::chrono::milliseconds) { return responsive.load(); });
    EXPECT_TRUE(manager.WaitFor("WATCHDOG=1", 2s));
    responsive = false;
    std::this_thread::sleep_for(60ms);  // a beat already under way may still be sent
    manager.WaitFor("nothing", 0ms);
    EXPECT_FALSE(manager.WaitFor("WATCHDOG=1", 400ms)) << manager.received();
  }
  ::unsetenv("NOTIFY_SOCKET");
  ::unsetenv("WATCHDOG_USEC");
}

}  // namespace
