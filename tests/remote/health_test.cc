// The health path, the session route and the transports' responsiveness, against a module of
// one method.
#include "remote/health.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <regex>

#include "remote/client.h"
#include "remote/method_table.h"
#include "remote/server.h"

namespace remote {
namespace {

using namespace std::chrono_literals;

// A module whose only method returns how many times it has been called on its own instance, so the
// replies show whether two calls reached the same instance: the first call on a new one answers 1.
class Counter {
 public:
  int32_t Next() { return ++calls_; }

 private:
  int32_t calls_ = 0;
};

const MethodEntry<Counter> kEntries[] = {{"Next", &Counter::Next}};

// The table makes a fresh Counter for each instance it creates. The probe is installed before
// Start, and the server listens on loopback with port 0, so the tests read the port back through
// http_port() rather than fixing one.
std::unique_ptr<Server> StartServer(Settings settings, DatabaseProbe probe = {}) {
  auto dispatcher =
      std::make_shared<MethodTable<Counter>>(kEntries, [] { return std::make_unique<Counter>(); });
  auto server = std::make_unique<Server>(settings, dispatcher);
  server->SetDatabaseProbe(std::move(probe));
  server->Start("127.0.0.1", 0, 0);
  return server;
}

// Each case starts its own server. An empty probe answers like a reachable database, and /health
// answers the same fixed body whatever the probe says.
TEST(HealthTest, LivenessAsksNothingAndReadinessAnswersWhatTheProbeFinds) {
  struct Case {
    DatabaseProbe probe;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {{}, 200, R"({"status":"ok","database":"ok"})"},
      {[] { return DatabaseState::kReachable; }, 200, R"({"status":"ok","database":"ok"})"},
      {[] { return DatabaseState::kUnreachable; }, 503,
       R"({"status":"unavailable","database":"unreachable"})"},
      {[] { return DatabaseState::kStarting; }, 503,
       R"({"status":"starting","database":"unknown"})"},
  };
  for (const Case& c : cases) {
    auto server = StartServer({}, c.probe);
    HttpClient client("127.0.0.1", server->http_port());
    HttpReply live = client.Send("GET", "/health");
    EXPECT_EQ(live.status, 200);
    EXPECT_EQ(live.body, R"({"status":"ok"})");
    for (const char* target : {"/ready", "/ready?from=balancer"}) {
      HttpReply reply = client.Send("GET", target);
      EXPECT_EQ(reply.status, c.status) << target;
      EXPECT_EQ(reply.body, c.body) << target;
      EXPECT_EQ(reply.pragma, "") << target;
    }
    EXPECT_EQ(server->session_count(), 0u);
    server->Stop(1s);
  }
}

// With two workers, the first /ready blocks inside its probe. Later /ready requests are answered
// "starting" at once instead of starting a second probe, while a method call still gets served.
TEST(HealthTest, AHangingDatabaseHoldsOneWorkerAndOtherHealthRequestsDoNotWait) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> probes{0};
  Settings settings;
  settings.worker_threads = 2;
  settings.ready_time_limit = 60s;  // the first request waits for its probe
  auto server = StartServer(settings, [&] {
    ++probes;
    released.wait();
    return DatabaseState::kReachable;
  });
  auto first = std::async(std::launch::async, [&] {
    return HttpClient("127.0.0.1", server->http_port()).Send("GET", "/ready");
  });
  while (probes == 0) std::this_thread::sleep_for(5ms);

  HttpClient client("127.0.0.1", server->http_port());
  for (int i = 0; i < 3; ++i) {
    HttpReply meanwhile = client.Send("GET", "/ready");
    EXPECT_EQ(meanwhile.status, 503);  // nothing proved yet
    EXPECT_EQ(meanwhile.body, R"({"status":"starting","database":"unknown"})");
  }
  // Three concurrent readiness requests added no probe run.
  EXPECT_EQ(probes, 1);
  // The other worker still serves calls.
  EXPECT_EQ(client.Send("GET", "/datasnap/rest/TServerMethods1/Next").body, R"({"result":[1]})");

  release.set_value();
  EXPECT_EQ(first.get().status, 200);
  EXPECT_EQ(client.Send("GET", "/ready").status, 200);
  // Once released, a new /ready runs the probe again, so the count reaches 2.
  EXPECT_EQ(probes, 2);
  server->Stop(1s);
}

// A probe that is still blocked after ready_time_limit (100 ms) is answered as a timeout, not as
// reachable or unreachable.
TEST(HealthTest, AProbeBeyondTheTimeLimitIsATimeout) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  Settings settings;
  settings.ready_time_limit = 100ms;
  auto server = StartServer(settings, [&] {
    released.wait();
    return DatabaseState::kReachable;
  });
  HttpClient client("127.0.0.1", server->http_port());
  HttpReply reply = client.Send("GET", "/ready");
  EXPECT_EQ(reply.status, 503);
  EXPECT_EQ(reply.body, R"({"status":"unavailable","database":"timeout"})");
  EXPECT_EQ(client.Send("GET", "/health").status, 200);  // liveness does not wait on it
  // Lets the probe that is still blocked return before the server is stopped.
  release.set_value();
  server->Stop(1s);
}

TEST(HealthTest, SessionIdentifiersCarryTheRouteAndStillFindTheirSession) {
  Settings settings;
  settings.session_route = "b-2";
  auto server = StartServer(settings);
  HttpClient client("127.0.0.1", server->http_port());
  const std::string target = "/datasnap/rest/TServerMethods1/Next";
  HttpReply first = client.Send("GET", target);
  EXPECT_TRUE(std::regex_match(first.pragma,
                               std::regex("dssession=[0-9A-F]{32}\\.b-2,dssessionexpires=[0-9]+")))
      << first.pragma;
  HttpReply second = client.Send("GET", target, {}, first.pragma);
  EXPECT_EQ(second.body, R"({"result":[2]})");
  server->Stop(1s);
}

// A stopped server is not responsive even when given a short 10 ms limit.
TEST(HealthTest, RunningTransportsAreResponsiveAndStoppedOnesAreNot) {
  auto server = StartServer({});
  EXPECT_TRUE(server->Responsive(2s));
  server->Stop(1s);
  EXPECT_FALSE(server->Responsive(10ms));
}

}  // namespace
}  // namespace remote
