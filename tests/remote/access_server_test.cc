// Authentication, the allow-list and TLS on the real transports (127.0.0.1, ephemeral ports).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/system/system_error.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "remote/access.h"
#include "remote/client.h"
#include "remote/method_table.h"
#include "remote/password_hash.h"
#include "remote/server.h"
#include "slow_client.h"
#include "text/address_range.h"

namespace remote {
namespace {

using namespace std::chrono_literals;

// Values EchoString was called with, so a test can tell whether a call reached its method.
std::mutex g_echoed_mutex;
// Guarded by g_echoed_mutex because EchoString runs on the server's side while the test reads and
// clears the list.
std::vector<std::string> g_echoed;

// Module holds no state, so what the calls received is recorded in g_echoed.
class Module {
 public:
  std::string EchoString(const std::string& value) {
    std::lock_guard lock(g_echoed_mutex);
    g_echoed.push_back(value);
    return value;
  }
};

// Maps the remote name EchoString to the member that MethodTable dispatches to.
const MethodEntry<Module> kEntries[] = {{"EchoString", &Module::EchoString}};

// The GET target for EchoString("abc"); kResult is the body a successful call of it returns.
const std::string kEcho = RestTarget("EchoString", {"abc"});
// A POST names its method in quotes; the body carries the argument.
const std::string kPostEcho = "/datasnap/rest/TServerMethods1/%22EchoString%22";
constexpr std::string_view kResult = R"({"result":["abc"]})";

class AccessServerTest : public testing::Test {
 protected:
  // Port 0 lets the system choose, and tests read the ports back through http_port() and
  // tcp_port(). Start replaces server_, so a test starting twice stops the running server first.
  void Start(Settings settings) {
    auto dispatcher =
        std::make_shared<MethodTable<Module>>(kEntries, [] { return std::make_unique<Module>(); });
    server_ = std::make_unique<Server>(settings, dispatcher);
    server_->Start("127.0.0.1", 0, 0);
  }
  // Two accounts, so tests can tell a known user with a wrong password from a valid login of
  // another account.
  static Settings WithAuth(AuthMode mode) {
    Settings settings;
    settings.access.mode = mode;
    settings.access.accounts = {{"ana", HashPassword("certa", 10)},
                                {"bia", HashPassword("outra", 10)}};
    return settings;
  }
  void TearDown() override {
    // server_ is null when a test never reached Start.
    if (server_) server_->Stop(1s);
  }
  HttpClient Http(ClientOptions options = {}) {
    return HttpClient("127.0.0.1", server_->http_port(), options);
  }
  std::unique_ptr<Server> server_;
};

// Credentials for a client; a default ClientOptions is the anonymous client in the cases below.
ClientOptions As(std::string user, std::string password) {
  ClientOptions options;
  options.user = std::move(user);
  options.password = std::move(password);
  return options;
}

TEST_F(AccessServerTest, HttpCallsAnswerByModeAndCredentials) {
  struct Case {
    AuthMode mode;
    ClientOptions client;
    int status;
  };
  // kOff answers whatever credentials come, even wrong ones; kTransition lets anonymous calls
  // through but refuses a wrong password; kRequired needs a known user with its password.
  const Case cases[] = {
      {AuthMode::kOff, {}, 200},
      {AuthMode::kOff, As("ana", "errada"), 200},
      {AuthMode::kTransition, {}, 200},
      {AuthMode::kTransition, As("ana", "certa"), 200},
      {AuthMode::kTransition, As("ana", "errada"), 401},
      {AuthMode::kRequired, {}, 401},
      {AuthMode::kRequired, As("ana", "certa"), 200},
      {AuthMode::kRequired, As("ana", "errada"), 401},
      {AuthMode::kRequired, As("zeca", "certa"), 401},
  };
  for (const Case& c : cases) {
    Start(WithAuth(c.mode));
    HttpReply reply = Http(c.client).Send("GET", kEcho);
    EXPECT_EQ(reply.status, c.status) << int(c.mode) << " " << c.client.user;
    // A refusal must carry the Basic challenge and must not open a session.
    if (c.status == 401) {
      EXPECT_EQ(reply.www_authenticate, R"(Basic realm="syncserver", charset="UTF-8")");
      EXPECT_TRUE(reply.pragma.empty());  // no session for a refused call
    } else {
      EXPECT_EQ(reply.body, kResult);
    }
    // Each case runs its own server in its own mode, so the current one is stopped before the next
    // Start.
    server_->Stop(1s);
  }
}

TEST_F(AccessServerTest, TcpConnectionAuthenticatesWithItsFirstFrame) {
  Start(WithAuth(AuthMode::kRequired));
  // Credentials travel in frames: a frame with wrong ones is refused but the connection stays
  // usable, and once a frame authenticates, later frames on that connection pass without
  // credentials.
  TcpClient anonymous("127.0.0.1", server_->tcp_port());
  EXPECT_EQ(anonymous.Call("EchoString", {"abc"}), R"({"error":"Authentication required"})");
  TcpClient wrong("127.0.0.1", server_->tcp_port(), As("ana", "errada"));
  EXPECT_EQ(wrong.Call("EchoString", {"abc"}), R"({"error":"Invalid user or password"})");
  // The connection stays open: a later frame may still bring the right credentials.
  EXPECT_EQ(
      wrong.Send(R"({"method":"EchoString","params":["abc"],"user":"ana","password":"certa"})"),
      kResult);
  TcpClient right("127.0.0.1", server_->tcp_port(), As("ana", "certa"));
  EXPECT_EQ(right.Call("EchoString", {"abc"}), kResult);
  EXPECT_EQ(right.Call("EchoString", {"abc"}), kResult);  // no credentials needed any more
}

TEST_F(AccessServerTest, ASessionServesOnlyTheAccountThatOpenedIt) {
  Start(WithAuth(AuthMode::kRequired));
  HttpReply first = Http(As("ana", "certa")).Send("GET", kEcho);
  ASSERT_EQ(first.status, 200);
  std::string pragma = first.pragma.substr(0, first.pragma.find(','));
  EXPECT_EQ(Http(As("ana", "certa")).Send("GET", kEcho, {}, pragma).status, 200);
  HttpReply other = Http(As("bia", "outra")).Send("GET", kEcho, {}, pragma);
  // Another account presenting that token is refused with 403 and a SessionExpired body instead of
  // being served under ana's session.
  EXPECT_EQ(other.status, 403);
  EXPECT_EQ(other.body, R"({"SessionExpired":"Session has expired"})");
  // Nor can a call without credentials reach it once authentication is merely in transition.
  server_->Stop(1s);
  Start(WithAuth(AuthMode::kTransition));
  first = Http(As("ana", "certa")).Send("GET", kEcho);
  pragma = first.pragma.substr(0, first.pragma.find(','));
  // In transition mode an anonymous call would otherwise pass, yet presenting ana's token without
  // credentials is refused.
  EXPECT_EQ(Http().Send("GET", kEcho, {}, pragma).status, 403);
}

TEST_F(AccessServerTest, RepeatedFailuresAreHeldOffWith429) {
  Settings settings = WithAuth(AuthMode::kRequired);
  // One free failure, then each further failure from the address is held 300 ms before its 401.
  settings.access.free_failures = 1;
  settings.access.first_hold = 300ms;
  settings.access.longest_hold = 300ms;
  Start(settings);
  HttpClient attacker = Http(As("ana", "errada"));
  EXPECT_EQ(attacker.Send("GET", kEcho).status, 401);
  auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(attacker.Send("GET", kEcho).status, 401);  // answered only after its hold
  EXPECT_GE(std::chrono::steady_clock::now() - before, 300ms);
  // While the next failure's hold lasts, even the right credentials from the address wait.
  auto third = std::async(std::launch::async, [&] { return attacker.Send("GET", kEcho).status; });
  std::this_thread::sleep_for(150ms);
  HttpReply held = Http(As("ana", "certa")).Send("GET", kEcho);
  EXPECT_EQ(held.status, 429);
  EXPECT_EQ(held.body, R"({"error":"Too many failed attempts; try again later"})");
  EXPECT_EQ(third.get(), 401);
}

TEST_F(AccessServerTest, AddressesOutsideTheAllowListAreClosedOnAccept) {
  Settings settings;
  settings.access.allowed_addresses = text::ParseAddressRanges("10.0.0.0/8").ranges;
  Start(settings);
  EXPECT_THROW(Http().Send("GET", kEcho), boost::system::system_error);
  EXPECT_THROW(TcpClient("127.0.0.1", server_->tcp_port()).Call("EchoString", {"abc"}),
               boost::system::system_error);
  server_->Stop(1s);
  settings.access.allowed_addresses = text::ParseAddressRanges("10.0.0.0/8, 127.0.0.0/8").ranges;
  Start(settings);
  EXPECT_EQ(Http().Send("GET", kEcho).status, 200);
}

// Builds only the request head, ending in the blank line; the caller appends a body of that
// length, as Post(5) followed by the five bytes "abc" with its quotes.
std::string Post(size_t length, std::string_view extra_headers = {}) {
  return "POST " + kPostEcho + " HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(length) +
         "\r\n" + std::string(extra_headers) + "\r\n";
}

TEST_F(AccessServerTest, BodiesAreBudgetedOnlyOnceTheirCredentialsAreAccepted) {
  Settings settings = WithAuth(AuthMode::kRequired);
  settings.max_body_bytes = 4096;
  settings.max_body_bytes_in_flight = 4096;
  settings.max_body_bytes_in_flight_per_address = 4096;
  Start(settings);
  // Clients without an account announce bodies that would take the whole budget: each is
  // refused from its head, before a byte of its body is read or held.
  std::vector<std::unique_ptr<SlowClient>> strangers;
  // Four clients without an account announce 4000 bytes each, far past the 4096-byte budget; each
  // sends three body bytes and stalls, so it can only be answered from its head.
  for (int i = 0; i < 4; ++i) {
    strangers.push_back(std::make_unique<SlowClient>(server_->http_port()));
    strangers.back()->Write(Post(4000) + "\"ab");
  }
  for (auto& stranger : strangers) {
    std::string reply = stranger->ReadToClose(2s);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 401 ")) << reply;
  }
  HttpReply device =
      Http(As("ana", "certa")).Send("POST", kPostEcho, "\"" + std::string(3000, 'x') + "\"");
  EXPECT_EQ(device.status, 200);
}

TEST_F(AccessServerTest, OneAddressHoldsOnlyItsShareOfTheBodyBudget) {
  Settings settings;
  settings.max_body_bytes = 4096;
  settings.max_body_bytes_in_flight = 8192;  // half of it per address
  Start(settings);
  SlowClient slow(server_->http_port());
  slow.Write(Post(4000) + "\"ab");
  // Gives the server time to read the slow client's head before the next request.
  std::this_thread::sleep_for(100ms);
  // Its own address has no room left; another address does.
  EXPECT_NE(Http().Send("POST", kEcho, std::string(300, ' ')).body.find("in flight"),
            std::string::npos);
  SlowClient other(server_->http_port(), "127.0.0.2");
  // The seven body bytes are the quoted word other; Connection: close ends the exchange so
  // ReadToClose returns.
  other.Write(Post(7, "Connection: close\r\n") + "\"other\"");
  EXPECT_NE(other.ReadToClose(2s).find(R"({"result":["other"]})"), std::string::npos);
}

TEST_F(AccessServerTest, BrowserPagesOfOtherSitesAreRefused) {
  Settings settings;
  settings.browser.allowed_origins = {"https://erp.example.com"};
  Start(settings);
  const std::string own = "127.0.0.1:" + std::to_string(server_->http_port());
  struct Case {
    std::string headers;
    int status;
  };
  // Requests without Origin or Sec-Fetch-Site pass; an Origin other than the allowed one or the
  // server's own is refused, null and same-site ones included; the allowed origin passes even
  // cross-site, as do the server's own origin and a navigation marked none.
  const Case cases[] = {
      {"", 200},  // the devices send neither header
      {"Origin: http://evil.example\r\n", 403},
      {"Origin: null\r\n", 403},
      {"Sec-Fetch-Site: cross-site\r\nOrigin: http://evil.example\r\n", 403},
      {"Sec-Fetch-Site: same-site\r\nOrigin: http://x.example\r\n", 403},
      {"Sec-Fetch-Site: cross-site\r\nOrigin: https://erp.example.com\r\n", 200},
      {"Sec-Fetch-Site: same-origin\r\nOrigin: http://" + own + "\r\n", 200},
      {"Sec-Fetch-Site: none\r\n", 200},  // typed in the address bar
  };
  for (const Case& c : cases) {
    SlowClient browser(server_->http_port());
    // text/plain keeps this a POST a browser sends across sites without a preflight, and the Host
    // is rewritten to the server's own address so the same-origin case matches it.
    std::string request = Post(5, c.headers + "Content-Type: text/plain\r\nConnection: close\r\n");
    request.replace(request.find("Host: x"), 7, "Host: " + own);
    browser.Write(request + "\"abc\"");
    std::string reply = browser.ReadToClose(2s);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 " + std::to_string(c.status) + " ")) << c.headers;
  }
  // With an allowed-Host list, a page that rebound its own name to this address is refused.
  server_->Stop(1s);
  settings.browser.allowed_hosts = {"127.0.0.1"};
  Start(settings);
  for (auto [host, status] : {std::pair{std::string("127.0.0.1"), 200},
                              std::pair{"127.0.0.1:" + std::to_string(server_->http_port()), 200},
                              std::pair{std::string("evil.example:8080"), 403}}) {
    SlowClient browser(server_->http_port());
    browser.Write("GET " + kEcho + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(browser.ReadToClose(2s).starts_with("HTTP/1.1 " + std::to_string(status) + " "))
        << host;
  }
}

// A page served by one server, opened in headless Chromium, calls another server (another
// origin of the same site) and its own.
TEST_F(AccessServerTest, HeadlessChromiumPageCannotCallAnotherOriginButItsOwn) {
  // Skipped where no chromium command is found.
  if (std::system("command -v chromium >/dev/null 2>&1") != 0) GTEST_SKIP() << "no chromium";
  Start(Settings{});
  // The first server is the target of the page's cross-origin call; its port differs from the page
  // server's, so it is another origin of the same site.
  const std::string other = "http://127.0.0.1:" + std::to_string(server_->http_port());
  auto dispatcher =
      std::make_shared<MethodTable<Module>>(kEntries, [] { return std::make_unique<Module>(); });
  Server page_server(Settings{}, dispatcher);
  const std::string page =
      "<html><body><script>"
      "fetch('" +
      other + kPostEcho +
      "', {method: 'POST', mode: 'no-cors', body: '\"cross-site\"'});"
      "fetch('" +
      RestTarget("EchoString", {"own"}) +
      "').then(r => r.text()).then(t => document.body.setAttribute('data-own', t));"
      "</script></body></html>";
  // The page server answers /page with the HTML and also serves EchoString itself, so the page's
  // own call reaches the same method table.
  page_server.SetRoutes({{"/page", false, false, [page](const HttpRequestView&) {
                            return HttpAnswer{200, "text/html", page, {}};
                          }}});
  page_server.Start("127.0.0.1", 0, 0);
  {
    std::lock_guard lock(g_echoed_mutex);
    // Cleared just before the browser runs, so only calls made by this page are counted.
    g_echoed.clear();
  }
  // virtual-time-budget lets the page's fetches finish before dump-dom prints the DOM; timeout
  // bounds the whole run.
  std::string command =
      "timeout 90 chromium --headless --no-sandbox --disable-gpu "
      "--virtual-time-budget=5000 --dump-dom http://127.0.0.1:" +
      std::to_string(page_server.http_port()) + "/page 2>/dev/null";
  std::string dom;
  // Reads all the browser printed until it exits; if popen fails, dom stays empty and the check
  // below fails.
  if (FILE* out = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, out)) dom.append(buffer, n);
    pclose(out);
  }
  page_server.Stop(1s);
  EXPECT_NE(dom.find(R"(data-own="{&quot;result&quot;:[&quot;own&quot;]}")"), std::string::npos)
      << dom;
  std::lock_guard lock(g_echoed_mutex);
  // Only the own-origin call may reach EchoString; the no-cors POST to the other server must not.
  EXPECT_EQ(g_echoed, std::vector<std::string>{"own"});
}

// A self-signed certificate for 127.0.0.1 made with the openssl command in a temporary folder.
class TlsFiles {
 public:
  TlsFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tls_test_XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place and creates the folder; a failure throws so the test
    // errors instead of running without files.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
        " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
        key().string() + "' -out '" + certificate().string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl req failed");
  }
  ~TlsFiles() { std::filesystem::remove_all(folder_); }
  std::filesystem::path certificate() const { return folder_ / "cert.pem"; }
  std::filesystem::path key() const { return folder_ / "key.pem"; }

 private:
  std::filesystem::path folder_;
};

TEST_F(AccessServerTest, TlsCarriesCallsAndCredentials) {
  TlsFiles files;
  Settings settings = WithAuth(AuthMode::kRequired);
  settings.tls_certificate_file = files.certificate().string();
  settings.tls_private_key_file = files.key().string();
  Start(settings);
  ClientOptions options = As("ana", "certa");
  options.tls = true;
  options.ca_file = files.certificate().string();
  HttpClient client = Http(options);
  EXPECT_EQ(client.Send("GET", kEcho).body, kResult);
  // Sending twice on one client checks that the connection is reused over TLS.
  EXPECT_EQ(client.Send("GET", kEcho).body, kResult);  // kept alive over TLS
  // Plain HTTP is answered 400 in plain HTTP, saying why; a client that does not trust the
  // certificate stops.
  HttpReply plain = Http().Send("GET", kEcho);
  EXPECT_EQ(plain.status, 400);
  EXPECT_NE(plain.body.find("This port speaks HTTPS"), std::string::npos) << plain.body;
  ClientOptions untrusting = options;
  untrusting.ca_file = "/dev/null";
  // With an empty CA file the client trusts nothing, so the handshake fails and creating the
  // client throws.
  EXPECT_THROW(Http(untrusting), boost::system::system_error);
}

TEST_F(AccessServerTest, TlsOffersOnlyForwardSecretAeadSuites) {
  TlsFiles files;
  Settings settings;
  settings.tls_certificate_file = files.certificate().string();
  settings.tls_private_key_file = files.key().string();
  Start(settings);
  // A TLS 1.2 client offering one suite: handshake or not.
  auto handshakes = [&](const char* suite) {
    namespace asio = boost::asio;
    asio::io_context io;
    asio::ssl::context context(asio::ssl::context::tls_client);
    // Capping at TLS 1.2 makes the cipher list decide the suite, since OpenSSL configures TLS 1.3
    // suites separately.
    SSL_CTX_set_max_proto_version(context.native_handle(), TLS1_2_VERSION);
    SSL_CTX_set_cipher_list(context.native_handle(), suite);
    asio::ssl::stream<asio::ip::tcp::socket> stream(io, context);
    stream.lowest_layer().connect({asio::ip::make_address("127.0.0.1"), server_->http_port()});
    boost::system::error_code ec;
    stream.handshake(asio::ssl::stream_base::client, ec);
    return !ec;
  };
  EXPECT_TRUE(handshakes("ECDHE-RSA-AES128-GCM-SHA256"));
  // Each refused suite lacks forward secrecy or an AEAD cipher: RSA key exchange with CBC, RSA key
  // exchange with GCM, and ECDHE with CBC.
  for (const char* weak : {"AES128-SHA", "AES256-GCM-SHA384", "ECDHE-RSA-AES128-SHA"}) {
    EXPECT_FALSE(handshakes(weak)) << weak;
  }
}

TEST_F(AccessServerTest, UnreadableTlsFilesFailTheStartNamingTheFile) {
  Settings settings;
  settings.tls_certificate_file = "/nonexistent/cert.pem";
  settings.tls_private_key_file = "/nonexistent/key.pem";
  try {
    // The exception thrown by a failed start must name the certificate path.
    Start(settings);
    FAIL() << "started without its certificate";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/cert.pem"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(server_->IsRunning());
}

}  // namespace
}  // namespace remote
