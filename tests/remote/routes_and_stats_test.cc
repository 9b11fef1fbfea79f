// The table of non-method paths and the call statistics, over real sockets on 127.0.0.1.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <thread>

#include "base/call_outcome.h"
#include "remote/client.h"
#include "remote/method_table.h"
#include "remote/password_hash.h"
#include "remote/server.h"

namespace remote {
namespace {

using namespace std::chrono_literals;

// Each method exercises a different path through the stats: a plain result, an exception, no
// result at all, and a false result that is marked failed but still answered with HTTP 200.
struct Module {
  std::string EchoString(const std::string& value) { return value; }
  std::string Fail(const std::string& message) { throw std::runtime_error(message); }
  // Never called in these tests; it is there so the method list shows four parameter kinds,
  // including an in/out integer from the int64_t reference.
  void Flags(bool, int32_t, const boost::json::value&, int64_t&) {}
  // As an upload that rolled back: the device gets false with HTTP 200.
  bool Refuse(const std::string&) {
    // Marks the call failed for the statistics and the call log, while the reply still carries the
    // false result.
    base::MarkCallFailed();
    return false;
  }
};

// The order of this table is the order that Methods() and the stats report, and the stats tests
// index it by position.
const MethodEntry<Module> kEntries[] = {
    {"EchoString", &Module::EchoString, Blocking::kCannotBlock},
    {"Fail", &Module::Fail},
    {"Flags", &Module::Flags},
    {"Refuse", &Module::Refuse},
};

std::string Target(const std::string& rest) { return "/datasnap/rest/TServerMethods1/" + rest; }

class RoutesAndStatsTest : public testing::Test {
 protected:
  // The member order matters: stats_ is built from *dispatcher_, so dispatcher_ must be declared
  // first, as it is below.
  RoutesAndStatsTest()
      : dispatcher_(std::make_shared<MethodTable<Module>>(
            kEntries, [] { return std::make_unique<Module>(); })),
        stats_(std::make_shared<CallStats>(*dispatcher_)),
        server_(Settings{}, dispatcher_) {}
  // Stop is given one second to drain before the fixture is destroyed.
  void TearDown() override { server_.Stop(1s); }

  // A route that echoes what it was handed, and on which thread it ran.
  static HttpRoute Echoing(std::string path, bool subpaths, bool may_block) {
    // The body packs method, path, query, request body and cookie so that each case can check what
    // the route was handed; the 201 status and the X-Route header tell a routed answer from a
    // method answer.
    return {std::move(path), subpaths, may_block, [](const HttpRequestView& request) {
              std::string body = std::string(request.method) + " " + std::string(request.path) +
                                 " ?" + std::string(request.query) + " [" +
                                 std::string(request.body) + "] " + std::string(request.cookie);
              HttpAnswer answer{201, "text/x-test", body, {{"X-Route", "yes"}}};
              return answer;
            }};
  }

  std::shared_ptr<MethodTable<Module>> dispatcher_;
  std::shared_ptr<CallStats> stats_;
  Server server_;
};

TEST_F(RoutesAndStatsTest, RoutesAnswerTheirPathsAndLeaveTheRestToTheMethods) {
  // /metrics matches only its exact path; /status also takes subpaths but not a longer name such
  // as /statusx.
  server_.SetRoutes({Echoing("/metrics", false, false), Echoing("/status", true, true)});
  server_.Start("127.0.0.1", 0, 0);
  HttpClient client("127.0.0.1", server_.http_port());
  struct Case {
    const char* verb;
    std::string target;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"GET", "/metrics", 201, "GET /metrics ? [] "},
      {"GET", "/metrics?x=1", 201, "GET /metrics ?x=1 [] "},
      {"GET", "/metrics/more", 404, R"({"error":"Unknown path"})"},  // no subpaths asked
      {"POST", "/status/login", 201, "POST /status/login ? [body] "},
      {"GET", "/status", 201, "GET /status ? [] "},
      {"GET", "/statusx", 404, R"({"error":"Unknown path"})"},
      {"GET", Target("EchoString/a"), 200, R"({"result":["a"]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // Only POST sends a body, so only POST cases expect "[body]" in the echo.
    HttpReply reply = client.Send(c.verb, c.target, c.verb == std::string("POST") ? "body" : "");
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.body, c.body);
    EXPECT_TRUE(reply.keep_alive);  // the connection goes on after a routed answer
  }
}

TEST_F(RoutesAndStatsTest, BlockingRoutesLeaveTheNetworkThreadFree) {
  HttpRoute slow = Echoing("/status", true, true);
  // Replaces only the handler and keeps the path and may_block flag; the default HttpAnswer is
  // expected to arrive as status 200.
  slow.handler = [](const HttpRequestView&) {
    std::this_thread::sleep_for(600ms);
    return HttpAnswer{};
  };
  server_.SetRoutes({slow});
  server_.Start("127.0.0.1", 0, 0);
  auto answered = std::async(std::launch::async, [this] {
    return HttpClient("127.0.0.1", server_.http_port()).Send("POST", "/status/login").status;
  });
  // Lets the slow request reach its handler before the probe, so Responsive tests the network
  // thread while the handler sleeps.
  std::this_thread::sleep_for(150ms);
  EXPECT_TRUE(server_.Responsive(100ms));
  EXPECT_EQ(answered.get(), 200);
}

TEST_F(RoutesAndStatsTest, UnderAuthenticationRoutesAskForAnAccountUnlessTheyHaveTheirOwn) {
  Settings settings;
  // With authentication required, every route asks for an account unless the route says it does
  // its own login.
  settings.access.mode = AuthMode::kRequired;
  settings.access.accounts = {{"ana", HashPassword("certa", 10)}};
  Server server(settings, dispatcher_);
  HttpRoute status = Echoing("/status", true, true);
  // Skips the server's account check for /status and its subpaths, leaving the decision to the
  // route.
  status.own_login = true;
  server.SetRoutes({Echoing("/metrics", false, false), status});
  server.Start("127.0.0.1", 0, 0);
  ClientOptions account;
  account.user = "ana";
  account.password = "certa";
  struct Case {
    std::string target;
    ClientOptions client;
    int status;
  };
  // Without credentials /metrics gets 401; with ana's account it reaches the route (201);
  // /status/data is answered without any account.
  const Case cases[] = {
      {"/metrics", {}, 401},
      {"/metrics", account, 201},
      {"/status/data", {}, 201},  // its own cookie login decides
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HttpClient("127.0.0.1", server.http_port(), c.client).Send("GET", c.target).status,
              c.status)
        << c.target << " " << c.client.user;
  }
  server.Stop(1s);
}

TEST_F(RoutesAndStatsTest, CallsAreCountedByMethodAndOutcomeAndFailuresLogged) {
  std::vector<std::string> lines;
  std::mutex lines_mutex;
  Settings settings;
  // Called from server threads, so the shared vector is guarded by the mutex.
  settings.call_log = [&](const std::string& line) {
    std::lock_guard lock(lines_mutex);
    lines.push_back(line);
  };
  Server server(settings, dispatcher_);
  // Counting only happens for a server given a CallStats; dispatcher_ supplies the method list it
  // counts against.
  server.SetCallStats(stats_);
  server.Start("127.0.0.1", 0, 0);
  HttpClient client("127.0.0.1", server.http_port());
  client.Send("GET", Target("EchoString/a"));
  client.Send("GET", Target("EchoString/b"));
  client.Send("GET", Target("EchoString"));  // wrong number of arguments
  client.Send("GET", Target("Fail/x"));
  EXPECT_EQ(client.Send("GET", Target("Refuse/x")).body, R"({"result":[false]})");
  client.Send("GET", Target("Nope"));  // no such method: nothing to count it on
  TcpClient tcp("127.0.0.1", server.tcp_port());
  tcp.Call("EchoString", {"c"});
  // Expected counts: EchoString gets three successes (a, b and the TCP call c) and one call in the
  // second slot for the missing argument; Fail and Refuse get one failure each; Flags gets
  // nothing. Nope names no listed method, so it is counted on none of them.
  std::vector<MethodCounts> counts = stats_->Read();
  ASSERT_EQ(counts.size(), 4u);
  EXPECT_EQ(counts[0].method, "EchoString");
  EXPECT_EQ(counts[0].calls, (std::array<uint64_t, kCallOutcomes>{3, 1, 0}));
  EXPECT_EQ(counts[1].calls, (std::array<uint64_t, kCallOutcomes>{0, 0, 1}));
  EXPECT_EQ(counts[2].calls, (std::array<uint64_t, kCallOutcomes>{0, 0, 0}));
  EXPECT_EQ(counts[3].calls, (std::array<uint64_t, kCallOutcomes>{0, 0, 1}));  // false: failed
  uint64_t in_buckets = 0;
  for (uint64_t n : counts[0].buckets) in_buckets += n;
  // All four EchoString calls, including the refused one, were timed into its buckets.
  EXPECT_EQ(in_buckets, 4u);
  // HTTP replies by code (the TCP call is no HTTP reply).
  EXPECT_EQ(stats_->ReadReplies(),
            (std::vector<std::pair<int, uint64_t>>{{200, 3}, {400, 1}, {404, 1}, {500, 1}}));
  // Stopping first means every call has finished logging before the lines are read.
  server.Stop(1s);
  // The failures name the method, the session (by a digest, never its identifier) and the
  // account; successful calls are not logged without the access log.
  std::lock_guard lock(lines_mutex);
  // Only the two failures are logged: Fail with status 500 and Refuse with status 200 and a false
  // result. In both, "-" stands in the operator field because no account was used.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(std::regex_match(
      lines[0], std::regex(R"(Chamada com erro: Fail, status 500, sessão #[0-9a-f]{12}, )"
                           R"(operador -: \{"error":"x"\})")))
      << lines[0];
  EXPECT_TRUE(
      std::regex_match(lines[1], std::regex(R"(Chamada com erro: Refuse, status 200 \(resultado )"
                                            R"(false\), sessão #[0-9a-f]{12}, operador -)")))
      << lines[1];
}

// Built directly, without a server, since Methods() only reads the table.
TEST(MethodListTest, ListsMethodsInOrderWithTheirParameterKinds) {
  MethodTable<Module> table(kEntries, [] { return std::make_unique<Module>(); });
  std::vector<const Method*> methods = table.Methods();
  ASSERT_EQ(methods.size(), 4u);
  EXPECT_EQ(methods[0]->name(), "EchoString");
  // The third entry is Flags: bool, int32_t, a JSON value and an int64_t reference map to these
  // four kinds, in that order.
  EXPECT_EQ(methods[2]->parameter_kinds(),
            (std::vector<std::string_view>{"boolean", "integer", "json", "in/out integer"}));
}

}  // namespace
}  // namespace remote
