// Two servers on one embedded ERP file behind nginx, configured by the balancer file the
// package ships: a device keeps its session on the server that began it, both servers write the
// file at once, and once one server stops, new sessions go to the other.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/json/parse.hpp>
#include <chrono>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "erp/demo_database.h"
#include "remote/client.h"
#include "server/uploads/pedido_builders.h"
#include "server_process.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing_util::FreePort;
using testing_util::ReadFile;
using testing_util::ServerProcess;
using testing_util::TempDir;

constexpr const char* kNginx = "/usr/sbin/nginx";
const std::string kEcho = "/datasnap/rest/TServerMethods1/EchoString/ola";
// A call that reads the shared ERP.
const std::string kCount =
    remote::RestTarget("GetJSONListaCliente", {"01/01/2000 00:00:00", "1", "T", "0", "0"});

void Replace(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

// The route of the session in a reply's Pragma header ("a", "b"), empty without one.
std::string RouteOf(const remote::HttpReply& reply) {
  std::smatch m;
  static const std::regex kPattern("dssession=[0-9A-F]{32}\\.([a-z]+),dssessionexpires=[0-9]+");
  return std::regex_match(reply.pragma, m, kPattern) ? m[1].str() : std::string();
}

bool Accepts(int port) {
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket(io);
  boost::system::error_code ec;
  socket.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port)}, ec);
  return !ec;
}

class BalancerTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kNginx)) GTEST_SKIP() << "nginx is not installed (deps.sh)";
    erp_ = dir_.path() / "erp.db";
    erp::EnsureDemoDatabase(erp_);
  }

  // A server named `route` on the shared ERP, listening on loopback at `port`.
  std::unique_ptr<ServerProcess> StartServer(const std::string& route, int port) {
    std::filesystem::path folder = dir_.path() / route;
    std::filesystem::create_directories(folder);
    ServerProcess config({"config", "--dir", folder.string(), "--user", "demo", "--password",
                          "demo", "--database", "sqlite:" + erp_.string(), "--port",
                          std::to_string(port)});
    EXPECT_EQ(config.Wait(30s), 0) << config.output();
    std::ofstream(folder / "Tarvilk32.dll", std::ios::app)
        << "[SERVIDOR]\r\nENDERECO_ESCUTA=127.0.0.1\r\nROTA_SESSAO=" << route << "\r\n";
    auto server =
        std::make_unique<ServerProcess>(std::vector<std::string>{"--dir", folder.string()});
    EXPECT_TRUE(server->WaitForOutput("listening on", 60s)) << server->output();
    return server;
  }

  // nginx as this user, with the shipped balancer file pointed at the two servers.
  std::unique_ptr<ServerProcess> StartBalancer(int port, int port_a, int port_b) {
    std::filesystem::path folder = dir_.path() / "nginx";
    std::filesystem::create_directories(folder);
    std::string site = ReadFile(std::filesystem::path(SYNC_TEST_DATA) / "../../packaging" /
                                "nginx-syncserver.conf");
    Replace(site, "10.0.0.11:211", "127.0.0.1:" + std::to_string(port_a));
    Replace(site, "10.0.0.12:211", "127.0.0.1:" + std::to_string(port_b));
    Replace(site, "listen 211;", "listen 127.0.0.1:" + std::to_string(port) + ";");
    std::ofstream(folder / "syncserver.conf") << site;
    const std::string f = folder.string() + "/";
    std::ofstream(folder / "nginx.conf")
        << "daemon off;\nmaster_process off;\npid " << f << "nginx.pid;\nerror_log " << f
        << "error.log;\nevents { worker_connections 64; }\nhttp {\n  access_log off;\n"
        << "  client_body_temp_path " << f << "body;\n  proxy_temp_path " << f << "proxy;\n"
        << "  fastcgi_temp_path " << f << "fastcgi;\n  uwsgi_temp_path " << f << "uwsgi;\n"
        << "  scgi_temp_path " << f << "scgi;\n  include " << f << "syncserver.conf;\n}\n";
    auto nginx = std::make_unique<ServerProcess>(
        std::vector<std::string>{"-p", f, "-e", f + "error.log", "-c", f + "nginx.conf"}, kNginx);
    for (int i = 0; i < 500 && !Accepts(port); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(Accepts(port)) << nginx->output() << ReadFile(folder / "error.log");
    return nginx;
  }

  TempDir dir_;
  std::filesystem::path erp_;
};

TEST_F(BalancerTest, SessionsStayOnTheirServerAndMoveWhenItStops) {
  const int port_a = FreePort(), port_b = FreePort(), port = FreePort();
  std::map<std::string, std::unique_ptr<ServerProcess>> servers;
  servers["a"] = StartServer("a", port_a);
  servers["b"] = StartServer("b", port_b);
  auto nginx = StartBalancer(port, port_a, port_b);

  // New devices land on both servers, and each keeps its session across calls, reading the
  // one ERP whichever server holds it.
  std::map<std::string, std::string> pragma_on;  // route -> a device's session header
  for (int device = 0; device < 8 && pragma_on.size() < 2; ++device) {
    remote::HttpClient client("127.0.0.1", port);
    remote::HttpReply first = client.Send("GET", kEcho);
    ASSERT_EQ(first.status, 200) << first.body;
    const std::string route = RouteOf(first);
    ASSERT_NE(route, "") << first.pragma;
    for (int call = 0; call < 4; ++call) {
      remote::HttpReply next = client.Send("GET", call % 2 ? kEcho : kCount, {}, first.pragma);
      EXPECT_EQ(next.status, 200) << next.body;
      EXPECT_EQ(RouteOf(next), route);
      EXPECT_EQ(next.pragma.substr(0, 45), first.pragma.substr(0, 45));  // the same session
    }
    pragma_on[route] = first.pragma;
  }
  ASSERT_EQ(pragma_on.size(), 2u) << "new sessions all went to one server";
  EXPECT_EQ(remote::HttpClient("127.0.0.1", port).Send("GET", kCount, {}, pragma_on["a"]).body,
            remote::HttpClient("127.0.0.1", port).Send("GET", kCount, {}, pragma_on["b"]).body);

  // Both servers write the one ERP file at once: every quote is stored, each under its own
  // number (the sequence side file is shared too).
  std::map<std::string, std::vector<int64_t>> codes;
  std::vector<std::thread> writers;
  for (const auto& [route, pragma] : pragma_on) {
    writers.emplace_back([&, pragma = pragma, mine = &codes[route]] {
      remote::HttpClient client("127.0.0.1", port);
      for (int n = 0; n < 5; ++n) {
        const std::string body = R"({"_parameters":[)" +
                                 server::testing::EnvelopeOf({server::testing::Novo("C")}) + ",0]}";
        remote::HttpReply reply = client.Send(
            "POST", "/datasnap/rest/TServerMethods1/%22SincronizarPedido%22", body, pragma);
        const boost::json::array result = boost::json::parse(reply.body).at("result").as_array();
        if (result.at(0).as_bool()) mine->push_back(result.at(1).to_number<int64_t>());
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  std::set<int64_t> distinct(codes["a"].begin(), codes["a"].end());
  distinct.insert(codes["b"].begin(), codes["b"].end());
  EXPECT_EQ(codes["a"].size(), 5u);
  EXPECT_EQ(codes["b"].size(), 5u);
  EXPECT_EQ(distinct.size(), 10u);

  servers["a"]->Signal(SIGTERM);
  ASSERT_EQ(servers["a"]->Wait(60s), 0) << servers["a"]->output();

  std::set<std::string> routes;
  for (int device = 0; device < 4; ++device) {
    remote::HttpReply reply = remote::HttpClient("127.0.0.1", port).Send("GET", kEcho);
    EXPECT_EQ(reply.status, 200) << reply.body;
    routes.insert(RouteOf(reply));
  }
  EXPECT_EQ(routes, std::set<std::string>{"b"});
  // A device whose server stopped is told its session has expired, and begins a new one.
  remote::HttpReply orphan =
      remote::HttpClient("127.0.0.1", port).Send("GET", kEcho, {}, pragma_on["a"]);
  EXPECT_THAT(orphan.body, HasSubstr("Session has expired"));
  // The other server's devices are untouched.
  remote::HttpReply kept =
      remote::HttpClient("127.0.0.1", port).Send("GET", kEcho, {}, pragma_on["b"]);
  EXPECT_EQ(kept.status, 200);
  EXPECT_EQ(RouteOf(kept), "b");
}

}  // namespace
