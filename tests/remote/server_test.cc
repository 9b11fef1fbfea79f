// The transports over real sockets on 127.0.0.1 with ephemeral ports, against a small module.
#include "remote/server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <future>
#include <regex>
#include <thread>

#include "remote/call_command.h"
#include "remote/client.h"
#include "remote/method_table.h"
#include "remote/tcp_frame.h"
#include "slow_client.h"

namespace remote {
namespace {

using namespace std::chrono_literals;

// Counters shared by every TestModule instance, written from server threads, so all fields are
// atomic.
struct Probe {
  std::atomic<int> created{0};
  std::atomic<int> destroyed{0};
  std::atomic<int> running{0};
  // Highest number of Slow calls seen running at once, across all instances.
  std::atomic<int> max_running{0};
  std::atomic<bool> overlapped{false};  // two calls of one instance at once
};

class TestModule {
 public:
  // Numbers instances from 1 in order of creation, so InstanceId tells which object served a
  // session.
  explicit TestModule(Probe& probe) : probe_(probe), id_(++probe.created) {}
  ~TestModule() { ++probe_.destroyed; }

  std::string EchoString(const std::string& value) { return value; }
  int32_t InstanceId() { return id_; }
  std::string Slow(int32_t ms) {
    // busy_ is per instance, so a second concurrent Slow on the same object sets overlapped even
    // when probe_.running is unchanged elsewhere.
    if (++busy_ > 1) probe_.overlapped = true;
    int now = ++probe_.running;
    // Raises max_running to now unless another thread has already stored a higher value; when the
    // exchange fails it reloads seen and tries again.
    for (int seen = probe_.max_running;
         now > seen && !probe_.max_running.compare_exchange_weak(seen, now);) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    --probe_.running;
    --busy_;
    return "done";
  }
  std::string Fail(const std::string& message) { throw std::runtime_error(message); }
  // Returns the text as a binary stream and reports its length through the out parameter, e.g.
  // "AB" gives 2.
  Stream Pdf(const std::string& text, int64_t& size) {
    size = static_cast<int64_t>(text.size());
    return Stream{text};
  }

 private:
  Probe& probe_;
  int id_;
  std::atomic<int> busy_{0};
};

const MethodEntry<TestModule> kEntries[] = {
    {"EchoString", &TestModule::EchoString, Blocking::kCannotBlock},
    {"InstanceId", &TestModule::InstanceId},
    {"Slow", &TestModule::Slow},
    {"Fail", &TestModule::Fail},
    {"SlowInline", &TestModule::Slow, Blocking::kCannotBlock},  // misdeclared on purpose
    {"Pdf", &TestModule::Pdf},
};

std::string Target(const std::string& rest) { return "/datasnap/rest/TServerMethods1/" + rest; }

std::string SessionOf(const HttpReply& reply) {
  std::smatch m;
  std::regex pattern("dssession=([0-9A-F]{32}),dssessionexpires=([0-9]+)");
  return std::regex_match(reply.pragma, m, pattern) ? m[1].str() : std::string();
}

class ServerTest : public testing::Test {
 protected:
  // The dispatcher creates one TestModule per session and binds it to probe_, so the tests can
  // count instances created and destroyed.
  void StartServer(Settings settings = {}) {
    auto dispatcher = std::make_shared<MethodTable<TestModule>>(
        kEntries, [this] { return std::make_unique<TestModule>(probe_); });
    server_ = std::make_unique<Server>(settings, dispatcher);
    // Port 0 for both transports asks the system for free ports, read back through http_port() and
    // tcp_port().
    server_->Start("127.0.0.1", 0, 0);
  }
  void TearDown() override {
    if (server_) server_->Stop(1s);
  }
  HttpClient Http() { return HttpClient("127.0.0.1", server_->http_port()); }
  TcpClient Tcp() { return TcpClient("127.0.0.1", server_->tcp_port()); }

  // Sends raw bytes and reads until the server closes.
  std::string Raw(const std::string& request) {
    namespace asio = boost::asio;
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), server_->http_port()});
    asio::write(socket, asio::buffer(request));
    std::string reply;
    boost::system::error_code ec;
    asio::read(socket, asio::dynamic_buffer(reply), ec);
    return reply;
  }

  template <class Predicate>
  bool Eventually(Predicate predicate) {
    // Polls for up to about two seconds, then checks the predicate one last time.
    for (int i = 0; i < 200 && !predicate(); ++i) std::this_thread::sleep_for(10ms);
    return predicate();
  }

  Probe probe_;
  std::unique_ptr<Server> server_;
};

TEST_F(ServerTest, HttpRepliesCarryResultsOrErrors) {
  StartServer();
  struct Case {
    const char* verb;
    std::string target;
    const char* body;
    int status;
    const char* content_type;
    std::string expected;
  };
  // Points to note: "null" reaches a string parameter as ""; a body may be a _parameters array or
  // a bare JSON value; POST to an unquoted name looks for the update-prefixed method; a stream
  // comes back as raw octets unless json=true, which gives its bytes and the out parameter as
  // JSON.
  const Case cases[] = {
      {"GET", Target("EchoString/abc"), "", 200, "application/json", R"({"result":["abc"]})"},
      {"GET", Target("EchoString/S%C3%A3o%20Jos%C3%A9"), "", 200, "application/json",
       R"({"result":["São José"]})"},
      {"GET", Target("EchoString/null"), "", 200, "application/json", R"({"result":[""]})"},
      {"POST", Target("%22EchoString%22"), R"({"_parameters":["x"]})", 200, "application/json",
       R"({"result":["x"]})"},
      {"PUT", Target("%22EchoString%22"), R"("y")", 200, "application/json", R"({"result":["y"]})"},
      {"POST", Target("EchoString/abc"), "", 404, "application/json",
       R"({"error":"Method not found: updateEchoString"})"},
      {"GET", Target("Nope"), "", 404, "application/json", R"({"error":"Method not found: Nope"})"},
      {"GET", "/index.html", "", 404, "application/json", R"({"error":"Unknown path"})"},
      {"GET", Target("EchoString"), "", 400, "application/json",
       R"({"error":"Wrong number of arguments for EchoString: expected 1, got 0"})"},
      {"POST", Target("%22EchoString%22"), "{bad", 400, "application/json", ""},
      {"GET", Target("EchoString/%E9"), "", 400, "application/json",
       R"({"error":"Malformed URL encoding or text that is not UTF-8"})"},
      {"GET", Target("Fail/boom"), "", 500, "application/json", R"({"error":"boom"})"},
      {"PATCH", Target("EchoString/a"), "", 405, "application/json",
       R"({"error":"Unsupported HTTP method"})"},
      {"GET", Target("Pdf/AB"), "", 200, "application/octet-stream", "AB"},
      {"GET", Target("Pdf/AB?json=true"), "", 200, "application/json", R"({"result":[[65,66],2]})"},
  };
  HttpClient client = Http();  // one kept-alive connection for every case
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    HttpReply reply = client.Send(c.verb, c.target, c.body);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.content_type, c.content_type);
    EXPECT_TRUE(reply.keep_alive);
    // An empty expected body means only the start of the JSON error message is checked, since the
    // parser's detail follows it.
    if (!c.expected.empty()) {
      EXPECT_EQ(reply.body, c.expected);
    } else {
      EXPECT_TRUE(reply.body.starts_with("{\"error\":\"Request body is not valid JSON"))
          << reply.body;
    }
  }
}

TEST_F(ServerTest, PragmaKeepsTheSessionAndItsInstance) {
  StartServer();
  HttpClient client = Http();
  HttpReply first = client.Send("GET", Target("InstanceId"));
  std::string session = SessionOf(first);
  ASSERT_FALSE(session.empty()) << first.pragma;
  // The default expiry is reported as 1200000, the same unit as the 300 that 300ms gives in the
  // next test.
  EXPECT_EQ(first.pragma, "dssession=" + session + ",dssessionexpires=1200000");

  std::string pragma = "dssession=" + session + ",dssessionexpires=1200000";
  // A second call on the same connection with the session header reaches the same instance, so the
  // body holds the same identifier.
  EXPECT_EQ(client.Send("GET", Target("InstanceId"), {}, pragma).body, first.body);
  // Another connection, same session: same instance.
  HttpClient other = Http();
  HttpReply again = other.Send("GET", Target("InstanceId"), {}, "dssession=" + session);
  EXPECT_EQ(again.body, first.body);
  EXPECT_EQ(SessionOf(again), session);
  // No header: a new session with a new instance and a different identifier.
  HttpReply fresh = client.Send("GET", Target("InstanceId"));
  EXPECT_NE(fresh.body, first.body);
  EXPECT_NE(SessionOf(fresh), session);
  // Two instances exist: one for the first session and one for the session begun without a header.
  EXPECT_EQ(probe_.created, 2);
  EXPECT_EQ(server_->session_count(), 2u);

  // Both a well-formed unknown identifier and a malformed one get 403 SessionExpired and no new
  // session.
  for (const char* unknown : {"dssession=0123456789ABCDEF0123456789ABCDEF", "dssession=x"}) {
    HttpReply expired = client.Send("GET", Target("InstanceId"), {}, unknown);
    EXPECT_EQ(expired.status, 403);
    EXPECT_EQ(expired.body, R"({"SessionExpired":"Session has expired"})");
    EXPECT_EQ(expired.pragma, "");
  }
}

TEST_F(ServerTest, IdleSessionsExpireAndReleaseTheirInstance) {
  Settings settings;
  settings.session_expiry = 300ms;
  StartServer(settings);
  HttpClient client = Http();
  HttpReply first = client.Send("GET", Target("EchoString/a"));
  std::string pragma = "dssession=" + SessionOf(first);
  EXPECT_EQ(first.pragma, pragma + ",dssessionexpires=300");
  // Used within the expiry it lives on.
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(client.Send("GET", Target("EchoString/a"), {}, pragma).status, 200);
  }
  // After the last call the session expires on its own and its instance is destroyed without any
  // further request.
  EXPECT_TRUE(Eventually([&] { return probe_.destroyed == 1; }));
  EXPECT_EQ(server_->session_count(), 0u);
  HttpReply expired = client.Send("GET", Target("EchoString/a"), {}, pragma);
  EXPECT_EQ(expired.body, R"({"SessionExpired":"Session has expired"})");
}

TEST_F(ServerTest, OnlyCallsThatReachAMethodBeginASession) {
  StartServer();
  HttpClient client = Http();
  for (const char* refused : {"EchoString", "EchoString/a/b", "Nope", "InstanceId/%E9"}) {
    HttpReply reply = client.Send("GET", Target(refused));
    EXPECT_NE(reply.status, 200) << refused;
    EXPECT_EQ(reply.pragma, "") << refused;
  }
  EXPECT_EQ(client.Send("POST", Target("%22EchoString%22"), "{bad").pragma, "");
  TcpClient tcp = Tcp();
  EXPECT_NE(tcp.Send(R"({"method":"Nope"})").find("error"), std::string::npos);
  EXPECT_NE(tcp.Send(R"({"method":"EchoString","params":[[1]]})").find("error"), std::string::npos);
  EXPECT_EQ(server_->session_count(), 0u);
  EXPECT_EQ(probe_.created, 0);
  // The first call that reaches its method begins the session.
  EXPECT_EQ(tcp.Call("EchoString", {"t"}), R"({"result":["t"]})");
  EXPECT_FALSE(SessionOf(client.Send("GET", Target("EchoString/a"))).empty());
  EXPECT_EQ(server_->session_count(), 2u);
  EXPECT_EQ(probe_.created, 2);
}

// With room for two sessions, re-using older makes newer the least recently used, so the third
// session ends newer. The 5ms sleep keeps the usage times apart.
TEST_F(ServerTest, FullTableEndsTheLeastRecentlyUsedIdleSession) {
  Settings settings;
  settings.max_sessions = 2;
  settings.worker_threads = 2;
  StartServer(settings);
  HttpClient client = Http();
  auto begin = [&] { return "dssession=" + SessionOf(client.Send("GET", Target("EchoString/a"))); };
  std::string older = begin();
  std::string newer = begin();
  std::this_thread::sleep_for(5ms);
  EXPECT_EQ(client.Send("GET", Target("EchoString/b"), {}, older).status, 200);  // now the newer
  std::string third = begin();
  EXPECT_EQ(client.Send("GET", Target("EchoString/b"), {}, newer).status, 403);
  EXPECT_EQ(client.Send("GET", Target("EchoString/b"), {}, older).status, 200);
  EXPECT_EQ(client.Send("GET", Target("EchoString/b"), {}, third).status, 200);
  EXPECT_TRUE(Eventually([&] { return probe_.destroyed == 1; }));

  // Busy sessions and TCP sessions are never ended for a newcomer.
  auto busy = std::async(std::launch::async,
                         [&] { return Http().Send("GET", Target("Slow/400"), {}, older).body; });
  ASSERT_TRUE(Eventually([&] { return probe_.running == 1; }));
  TcpClient tcp = Tcp();
  // The table holds older and third; older is busy, so third, the idle one, is ended for the TCP
  // session.
  EXPECT_EQ(tcp.Call("EchoString", {"t"}), R"({"result":["t"]})");  // ends `third`
  // Now only busy older and the TCP session remain, and neither may be ended, so new HTTP and TCP
  // sessions are both refused with 503.
  HttpReply refused = client.Send("GET", Target("EchoString/a"));
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.body, R"({"error":"Too many sessions"})");
  EXPECT_EQ(refused.pragma, "");
  EXPECT_EQ(TcpClient("127.0.0.1", server_->tcp_port()).Call("EchoString", {"u"}),
            R"({"error":"Too many sessions"})");
  EXPECT_EQ(busy.get(), R"({"result":["done"]})");
  // The kept TCP session is still served once the busy call has finished.
  EXPECT_EQ(tcp.Call("EchoString", {"v"}), R"({"result":["v"]})");
}

TEST_F(ServerTest, LimitsPerClientAddress) {
  Settings settings;
  settings.max_sessions_per_address = 2;
  settings.max_connections_per_address = 2;
  StartServer(settings);
  HttpClient client = Http();
  std::string first = "dssession=" + SessionOf(client.Send("GET", Target("EchoString/a")));
  EXPECT_EQ(client.Send("GET", Target("EchoString/a")).status, 200);
  HttpReply refused = client.Send("GET", Target("EchoString/a"));
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.body, R"({"error":"Too many sessions from this address"})");
  EXPECT_EQ(client.Send("GET", Target("EchoString/b"), {}, first).status, 200);

  HttpClient second = Http();
  EXPECT_EQ(second.Send("GET", Target("EchoString/b"), {}, first).status, 200);
  // client and second already make two connections from this address, so a third is closed without
  // any reply.
  EXPECT_EQ(Raw("GET " + Target("EchoString/c") + " HTTP/1.1\r\nHost: x\r\n\r\n"), "");
}

TEST_F(ServerTest, ConnectionLimitClosesExtraConnections) {
  Settings settings;
  settings.max_connections = 1;
  StartServer(settings);
  HttpClient held = Http();
  EXPECT_EQ(held.Send("GET", Target("EchoString/a")).status, 200);
  // The connection beyond the limit of one is closed with no reply, while the held connection
  // keeps working.
  EXPECT_EQ(Raw("GET " + Target("EchoString/b") + " HTTP/1.1\r\nHost: x\r\n\r\n"), "");
  EXPECT_EQ(held.Send("GET", Target("EchoString/c")).body, R"({"result":["c"]})");
}

TEST_F(ServerTest, CallsOfOneSessionRunOneAtATimeOthersInParallel) {
  Settings settings;
  settings.worker_threads = 4;
  StartServer(settings);
  std::string pragma = "dssession=" + SessionOf(Http().Send("GET", Target("EchoString/a")));
  auto slow = [&](std::string session_pragma, int ms = 150) {
    return std::async(std::launch::async, [this, session_pragma, ms] {
      return Http().Send("GET", Target("Slow/" + std::to_string(ms)), {}, session_pragma).body;
    });
  };
  // Three calls on one session, each on its own connection, must run one after another:
  // max_running stays 1 and the instance never overlaps itself.
  auto a = slow(pragma);
  auto b = slow(pragma);
  auto c = slow(pragma);
  EXPECT_EQ(a.get(), R"({"result":["done"]})");
  EXPECT_EQ(b.get(), R"({"result":["done"]})");
  EXPECT_EQ(c.get(), R"({"result":["done"]})");
  EXPECT_FALSE(probe_.overlapped);
  EXPECT_EQ(probe_.max_running, 1);

  // No session header, so each call begins its own session and instance; they run in parallel and
  // max_running reaches 2.
  auto d = slow("", 500);
  auto e = slow("", 500);
  d.get();
  e.get();
  EXPECT_EQ(probe_.max_running, 2);
}

// A five-second call occupies the only worker; calls that cannot block, of sessions that already
// have their object, are all answered meanwhile on the network thread.
TEST_F(ServerTest, CallsThatCannotBlockAreAnsweredWhileEveryWorkerIsBusy) {
  Settings settings;
  settings.worker_threads = 1;
  StartServer(settings);
  HttpClient client = Http();
  // Both the HTTP session and the TCP session are begun before the worker is taken, since only
  // sessions that already have their object are answered on the network thread.
  std::string pragma = "dssession=" + SessionOf(client.Send("GET", Target("EchoString/a")));
  TcpClient tcp = Tcp();
  EXPECT_EQ(tcp.Call("EchoString", {"t"}), R"({"result":["t"]})");
  auto slow = std::async(std::launch::async,
                         [this] { return Http().Send("GET", Target("Slow/5000")).body; });
  ASSERT_TRUE(Eventually([&] { return probe_.running == 1; }));
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(client.Send("GET", Target("EchoString/x"), {}, pragma).body, R"({"result":["x"]})");
  }
  EXPECT_EQ(tcp.Call("EchoString", {"u"}), R"({"result":["u"]})");
  // Still 1 means the 100 echoes and the TCP call finished while Slow/5000 was running.
  EXPECT_EQ(probe_.running, 1)
      << "answered only after the long call, in "
      << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << " s";
  EXPECT_EQ(slow.get(), R"({"result":["done"]})");
}

TEST_F(ServerTest, ACallOnTheNetworkThreadAndOneOnAWorkerTakeTurns) {
  Settings settings;
  // A second network thread is needed: SlowInline occupies one, and the worker call's request must
  // still be read and answered.
  settings.network_threads = 2;
  StartServer(settings);
  std::string pragma = "dssession=" + SessionOf(Http().Send("GET", Target("EchoString/a")));
  auto on_network = std::async(std::launch::async, [&] {
    return Http().Send("GET", Target("SlowInline/300"), {}, pragma).body;
  });
  ASSERT_TRUE(Eventually([&] { return probe_.running == 1; }));
  // Same session as the running SlowInline: the call waits for its turn, so max_running stays 1
  // and the instance never overlaps.
  EXPECT_EQ(Http().Send("GET", Target("Slow/10"), {}, pragma).body, R"({"result":["done"]})");
  EXPECT_EQ(on_network.get(), R"({"result":["done"]})");
  EXPECT_FALSE(probe_.overlapped);
  EXPECT_EQ(probe_.max_running, 1);
}

TEST_F(ServerTest, OversizedAndMalformedRequestsGetAClearError) {
  Settings settings;
  settings.max_body_bytes = 1024;
  settings.max_header_bytes = 1024;
  StartServer(settings);
  // 2000 bytes against the 1024-byte limit give 413, and the connection is not kept alive.
  HttpReply big = Http().Send("POST", Target("%22EchoString%22"), std::string(2000, ' '));
  EXPECT_EQ(big.status, 413);
  EXPECT_EQ(big.body, R"({"error":"Request body too large"})");
  EXPECT_FALSE(big.keep_alive);

  std::string head = "GET " + Target("EchoString/a") +
                     " HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(2000, 'a') + "\r\n\r\n";
  std::string reply = Raw(head);
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 431 ")) << reply;
  EXPECT_NE(reply.find(R"({"error":"Request header too large"})"), std::string::npos);

  reply = Raw("GARBAGE\r\n\r\n");
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 400 ")) << reply;
  // The header and malformed cases use Raw, because the server answers and then closes.
  EXPECT_NE(reply.find(R"({"error":"Malformed HTTP request)"), std::string::npos);

  // The server is still serving.
  EXPECT_EQ(Http().Send("GET", Target("EchoString/ok")).body, R"({"result":["ok"]})");
}

TEST_F(ServerTest, TransferCodingsOtherThanChunkedAreRefused) {
  StartServer();
  std::string head = "POST " + Target("%22EchoString%22") + " HTTP/1.1\r\nHost: x\r\n";
  // A body the server would otherwise take for a second request.
  std::string smuggled = "GET " + Target("EchoString/smuggled") + " HTTP/1.1\r\nHost: x\r\n\r\n";
  // Any transfer coding other than a lone "chunked" is refused with 400, and the bytes after the
  // head are not read as a second request.
  for (const char* coding : {"gzip", "chunked, gzip", "gzip, chunked", "identity"}) {
    SCOPED_TRACE(coding);
    std::string reply = Raw(head + "Transfer-Encoding: " + coding + "\r\n\r\n" + smuggled);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 400 ")) << reply;
    EXPECT_NE(reply.find(R"({"error":"Unsupported transfer coding"})"), std::string::npos);
    EXPECT_EQ(reply.find("smuggled"), std::string::npos);
  }
  // "5" announces the five bytes "abc" with its quotes, a JSON string taken as the single
  // argument.
  std::string reply = Raw(head + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n" +
                          "5\r\n\"abc\"\r\n0\r\n\r\n");
  EXPECT_NE(reply.find(R"({"result":["abc"]})"), std::string::npos) << reply;
}

TEST_F(ServerTest, SilentOrSlowClientsAreClosedSteadyOnesServed) {
  Settings settings;
  settings.idle_timeout = 2s;
  settings.header_timeout = 200ms;
  settings.body_idle_timeout = 300ms;
  settings.body_min_rate = 20;
  settings.tcp_idle_timeout = 200ms;
  StartServer(settings);
  // A request head begun and never finished.
  SlowClient partial(server_->http_port());
  partial.Write("GET " + Target("EchoString/a") + " HTTP/1.1\r\nHo");
  // Closed by header_timeout (200ms), well within the 1500ms wait.
  EXPECT_EQ(partial.ReadToClose(1500ms), "");
  // A body that falls silent.
  std::string post = "POST " + Target("%22EchoString%22") +
                     " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 40\r\n\r\n";
  SlowClient silent(server_->http_port());
  // Content-Length 40, but only four body bytes arrive and then silence past the 300ms
  // body_idle_timeout.
  silent.Write(post + "\"abc");
  EXPECT_EQ(silent.ReadToClose(1500ms), "");
  // A body that keeps trickling below the minimum rate.
  SlowClient trickle(server_->http_port());
  trickle.Write(post);
  bool closed = false;
  // One byte every 100ms is about 10 bytes per second, below the body_min_rate of 20; the loop
  // ends as soon as a write fails on the closed connection.
  for (int i = 0; i < 38 && !closed; ++i) {
    std::this_thread::sleep_for(100ms);
    closed = !trickle.Write("a");
  }
  EXPECT_EQ(trickle.ReadToClose(1500ms), "");
  // A steady body slower than the silence limit as a whole is served.
  SlowClient steady(server_->http_port());
  // The quote, 38 'b's and the closing quote make the 40 announced bytes. At one byte per 20ms,
  // about 50 per second, the body is never silent for 300ms, though it takes about 760ms in all.
  steady.Write(post + "\"");
  for (int i = 0; i < 38; ++i) {
    std::this_thread::sleep_for(20ms);
    steady.Write("b");
  }
  steady.Write("\"");
  EXPECT_NE(steady.ReadToClose(1500ms).find(R"({"result":[")" + std::string(38, 'b')),
            std::string::npos);
  // A silent TCP connection.
  SlowClient tcp(server_->tcp_port());
  // A TCP connection that sends nothing is closed by tcp_idle_timeout.
  EXPECT_EQ(tcp.ReadToClose(1500ms), "");
  // An idle kept-alive HTTP connection waits for idle_timeout, not header_timeout.
  SlowClient idle(server_->http_port());
  // No bytes sent: the connection must still be open after 600ms, past header_timeout, because
  // idle_timeout (2s) applies until a request begins.
  EXPECT_EQ(idle.ReadToClose(600ms), "<open>");
}

TEST_F(ServerTest, BodiesInFlightShareOneBudget) {
  Settings settings;
  settings.max_body_bytes = 4096;
  settings.max_body_bytes_in_flight = 5000;
  settings.max_body_bytes_in_flight_per_address = 5000;  // every client here is 127.0.0.1
  StartServer(settings);
  // One HTTP body and one TCP frame announced and begun, not finished.
  SlowClient http(server_->http_port());
  http.Write("POST " + Target("%22EchoString%22") +
             " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 3000\r\n\r\n\"abc");
  std::string header(4, '\0');
  // The four-byte frame header announces 1,792 bytes, so 3000 + 1792 = 4792 of the 5000-byte
  // budget are held, and a 300-byte body would pass it.
  header[2] = 0x07;  // 1,792 bytes
  SlowClient tcp(server_->tcp_port());
  tcp.Write(header + "{\"method\"");
  std::this_thread::sleep_for(100ms);

  // The refused reply closes the connection, like the 413.
  HttpReply refused = Http().Send("POST", Target("%22EchoString%22"), std::string(300, ' '));
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.body, R"({"error":"Too many request bytes in flight"})");
  EXPECT_FALSE(refused.keep_alive);
  EXPECT_EQ(Tcp().Send(std::string(300, ' ')), R"({"error":"Too many request bytes in flight"})");
  // Calls without a body are not held back.
  EXPECT_EQ(Http().Send("GET", Target("EchoString/a")).status, 200);
  // Once a held body is answered, its bytes return to the budget.
  http.Write(std::string(2995, ' ') + "\"");
  EXPECT_NE(http.ReadToClose(2000ms).find("abc"), std::string::npos);
  EXPECT_EQ(Http().Send("POST", Target("%22EchoString%22"), std::string(300, ' ') + "1").status,
            200);
}

TEST_F(ServerTest, TcpConnectionIsOneSession) {
  Settings settings;
  settings.max_body_bytes = 1024;
  StartServer(settings);
  {
    TcpClient tcp = Tcp();
    EXPECT_EQ(tcp.Call("EchoString", {"São"}), R"({"result":["São"]})");
    std::string id = tcp.Call("InstanceId", {});
    EXPECT_EQ(tcp.Send(R"({"method":"InstanceId"})"), id);
    EXPECT_EQ(tcp.Send(R"({"method":"Pdf","params":["AB"]})"), R"({"result":[[65,66],2]})");
    // Unknown keys are ignored, and a number passed to a string parameter arrives with its text as
    // written, "1.10" rather than 1.1.
    EXPECT_EQ(tcp.Send(R"({"x":[5.0],"method":"EchoString","params":[1.10]})"),
              R"({"result":["1.10"]})");
    EXPECT_TRUE(tcp.Send("{bad").starts_with(R"({"error":"Request is not valid JSON: )"));
    EXPECT_EQ(tcp.Send(R"({"params":[]})"),
              R"({"error":"Request must be an object with a \"method\" text"})");
    EXPECT_EQ(tcp.Send(R"({"method":"Nope"})"), R"({"error":"Method not found: Nope"})");
    EXPECT_EQ(tcp.Call("Fail", {"x"}), R"({"error":"x"})");
    // Errors do not end the TCP session: the same instance answers afterwards, while a new
    // connection gets a new one.
    EXPECT_EQ(tcp.Call("InstanceId", {}), id);  // still the same session after the errors
    EXPECT_NE(Tcp().Call("InstanceId", {}), id);
    // The oversized frame is answered and the connection is then closed, so the next call throws.
    EXPECT_EQ(tcp.Send(std::string(2000, ' ')), R"({"error":"Request frame too large"})");
    EXPECT_ANY_THROW(tcp.Call("EchoString", {"closed"}));
  }
  // Leaving the scope closes both TCP connections, which ends both sessions and destroys their two
  // instances.
  EXPECT_TRUE(Eventually([&] { return server_->session_count() == 0 && probe_.destroyed == 2; }));
}

TEST_F(ServerTest, StopLetsRunningCallsFinishAndEndsSessions) {
  StartServer();
  auto call = std::async(std::launch::async,
                         [this] { return Http().Send("GET", Target("Slow/300")).body; });
  ASSERT_TRUE(Eventually([&] { return probe_.running == 1; }));
  // Stop waits up to 5s, so the 300ms call completes with its result, and every instance is
  // destroyed.
  server_->Stop(5s);
  EXPECT_EQ(call.get(), R"({"result":["done"]})");
  EXPECT_EQ(probe_.destroyed, probe_.created);
  EXPECT_FALSE(server_->IsRunning());
  // Restart works on fresh ports.
  server_->Start("127.0.0.1", 0, 0);
  EXPECT_EQ(Http().Send("GET", Target("EchoString/again")).body, R"({"result":["again"]})");
}

TEST_F(ServerTest, PortInUseFailsTheStartAndLeavesTheServerStopped) {
  StartServer();
  Server second(Settings{}, std::make_shared<MethodTable<TestModule>>(
                                kEntries, [this] { return std::make_unique<TestModule>(probe_); }));
  try {
    // The last argument is the first server's HTTP port, so listening fails.
    second.Start("127.0.0.1", 0, server_->http_port());
    ADD_FAILURE() << "started on a port in use";
  } catch (const boost::system::system_error& e) {
    // Told as the operator needs it, not as the place in Asio that failed.
    EXPECT_EQ(std::string(e.what()),
              "cannot listen on 127.0.0.1:" + std::to_string(server_->http_port()) +
                  ": Address already in use");
  }
  // The failed start leaves the second server stopped, and the first keeps serving.
  EXPECT_FALSE(second.IsRunning());
  EXPECT_EQ(Http().Send("GET", Target("EchoString/a")).status, 200);
}

TEST_F(ServerTest, CallCommandPrintsTheReplyOfEitherTransport) {
  StartServer();
  std::string http_port = std::to_string(server_->http_port());
  std::string tcp_port = std::to_string(server_->tcp_port());
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  // The exit status is 0 for a result, 1 for an error reply (including an expired session) and 2
  // when the command line is refused: no port, or 99999, which is above the TCP port range. "a/b
  // c" comes back unchanged, so the slash and space survive the target.
  const Case cases[] = {
      {{"--port", http_port, "EchoString", "a/b c"}, 0, "{\"result\":[\"a/b c\"]}\n"},
      {{"--tcp", "--port", tcp_port, "EchoString", "x"}, 0, "{\"result\":[\"x\"]}\n"},
      {{"--host", "127.0.0.1", "--port", http_port, "Fail", "no"}, 1, "{\"error\":\"no\"}\n"},
      {{"--tcp", "--port", tcp_port, "Nope"}, 1, "{\"error\":\"Method not found: Nope\"}\n"},
      {{"--port", http_port, "--session", "FFFF", "EchoString", "x"},
       1,
       "{\"SessionExpired\":\"Session has expired\"}\n"},
      {{"EchoString"}, 2, ""},
      {{"--port", "99999", "EchoString"}, 2, ""},
  };
  for (const auto& c : cases) {
    std::vector<char*> argv;
    // The arguments are passed exactly as listed, with no program name in front.
    for (const auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = CallCommand(static_cast<int>(argv.size()), argv.data());
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status) << err;
    EXPECT_EQ(out, c.out);
  }
}

}  // namespace
}  // namespace remote
