// EchoString over HTTP.
//
//   echo_http_bench serve PORT      the sync server (TServerMethods1 on a SQLite file) on PORT
//   echo_http_bench serve-auth PORT the same with authentication required (account bench/bench)
//   echo_http_bench bare PORT       a minimal Beast server answering the same reply, for scale
//   echo_http_bench busy N          EchoString latency (up to N calls) during a 5-second query
//   echo_http_bench [gbench flags]  in-process micro-benchmarks of decoding and encoding
//
// bench/echo_http.sh drives the first two with wrk and prints the ratio, then runs `busy` (what an
// idle session costs is bench/idle_sessions_bench).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "db/connection.h"
#include "infra/data_module.h"
#include "remote/client.h"
#include "remote/json_writer.h"
#include "remote/method_table.h"
#include "remote/password_hash.h"
#include "remote/server.h"
#include "server/catalogue.h"
#include "server/server_methods.h"
#include "service/metrics_page.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace fs = std::filesystem;

// A data module over a SQLite file in a temporary folder (log lines land there too).
struct Fixture {
  Fixture() {
    std::string pattern = (fs::temp_directory_path() / "echo_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder = pattern;
    dados = std::make_unique<infra::TDmDados>(folder);
    dados->vDataBase = "sqlite:" + (folder / "erp.db").string();
    db::CreateDatabase(dados->vDataBase);
  }
  ~Fixture() {
    dados.reset();
    fs::remove_all(folder);
  }
  fs::path folder;
  std::unique_ptr<infra::TDmDados> dados;
};

void WaitForSignal() {
  asio::io_context io;
  asio::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([](auto, auto) {});
  io.run();
}

// The sync server; with `metrics`, calls are counted and /metrics answers, as in production;
// with `authentication`, every call must carry the account's credentials.
int Serve(uint16_t port, bool metrics, bool authentication) {
  Fixture fixture;
  auto dispatcher = server::MakeDispatcher(*fixture.dados);
  remote::Settings settings;
  if (authentication) {
    settings.access.mode = remote::AuthMode::kRequired;
    settings.access.accounts = {{"bench", remote::HashPassword("bench")}};
  }
  remote::Server server(settings, dispatcher);
  if (metrics) {
    auto stats = std::make_shared<remote::CallStats>(*dispatcher);
    server.SetCallStats(stats);
    server.SetRoutes({{"/metrics", false, false, [stats, &server](const remote::HttpRequestView&) {
                         service::MetricsSnapshot snapshot{stats.get(), server.session_count(),
                                                           server.connection_count()};
                         return remote::HttpAnswer{
                             200, service::kMetricsContentType, service::MetricsText(snapshot), {}};
                       }}});
  }
  server.Start("127.0.0.1", port, 0);
  std::printf("ready\n");
  std::fflush(stdout);
  WaitForSignal();
  server.Stop(std::chrono::seconds(1));
  return 0;
}

// The bare server: reads requests on kept-alive connections and echoes the last path segment
// in the same reply shape, with no sessions, no catalogue and no worker hand-off.
asio::awaitable<void> BareConnection(asio::ip::tcp::socket socket) {
  beast::tcp_stream stream(std::move(socket));
  beast::flat_buffer buffer;
  boost::system::error_code ec;
  for (;;) {
    http::request<http::string_body> request;
    co_await http::async_read(stream, buffer, request,
                              asio::redirect_error(asio::use_awaitable, ec));
    if (ec) break;
    std::string_view target = request.target();
    std::string body = "{\"result\":[";
    remote::AppendJsonString(body, target.substr(target.rfind('/') + 1));
    body += "]}";
    http::response<http::string_body> response{http::status::ok, request.version()};
    response.set(http::field::content_type, "application/json");
    response.keep_alive(request.keep_alive());
    response.body() = std::move(body);
    response.prepare_payload();
    co_await http::async_write(stream, response, asio::redirect_error(asio::use_awaitable, ec));
    if (ec || !request.keep_alive()) break;
  }
}

asio::awaitable<void> BareListener(asio::ip::tcp::acceptor& acceptor) {
  for (;;) {
    auto socket = co_await acceptor.async_accept(asio::use_awaitable);
    socket.set_option(asio::ip::tcp::no_delay(true));
    asio::co_spawn(acceptor.get_executor(), BareConnection(std::move(socket)), asio::detached);
  }
}

int Bare(uint16_t port) {
  asio::io_context io(1);
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), port});
  asio::co_spawn(io, BareListener(acceptor), asio::detached);
  asio::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([&](auto, auto) { io.stop(); });
  std::printf("ready\n");
  std::fflush(stdout);
  io.run();
  return 0;
}

// Stands for a long database query: holds a worker for five seconds.
class LongQuery final : public remote::Method {
 public:
  std::string_view name() const override { return "LongQuery"; }
  void Invoke(remote::InstanceSource& instance, remote::Arguments&, const remote::CallOptions&,
              remote::Reply& reply) const override {
    instance.Get();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    reply.body = "{\"result\":[]}";
  }
};

// The server's catalogue plus LongQuery.
class WithLongQuery final : public remote::Dispatcher {
 public:
  explicit WithLongQuery(std::shared_ptr<const remote::Dispatcher> inner)
      : inner_(std::move(inner)) {}
  const remote::Method* Find(std::string_view name) const override {
    return name == "LongQuery" ? &long_query_ : inner_->Find(name);
  }
  std::unique_ptr<remote::Instance> CreateInstance() const override {
    return inner_->CreateInstance();
  }

 private:
  std::shared_ptr<const remote::Dispatcher> inner_;
  LongQuery long_query_;
};

// EchoString of one session, one call after another, while a five-second query of another
// session runs: latency percentiles of the calls made meanwhile.
int Busy(int count) {
  Fixture fixture;
  remote::Server server(remote::Settings{},
                        std::make_shared<WithLongQuery>(server::MakeDispatcher(*fixture.dados)));
  server.Start("127.0.0.1", 0, 0);
  remote::HttpClient client("127.0.0.1", server.http_port());
  std::string pragma = client.Send("GET", remote::RestTarget("EchoString", {"x"})).pragma;
  pragma = pragma.substr(0, pragma.find(','));
  std::thread long_query([&] {
    remote::HttpClient other("127.0.0.1", server.http_port());
    other.Send("GET", remote::RestTarget("LongQuery", {}));
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::vector<double> ms;
  auto begin = std::chrono::steady_clock::now();
  while (static_cast<int>(ms.size()) < count &&
         std::chrono::steady_clock::now() - begin < std::chrono::seconds(4)) {
    auto start = std::chrono::steady_clock::now();
    auto reply = client.Send("GET", remote::RestTarget("EchoString", {"x"}), {}, pragma);
    if (reply.status != 200) {
      std::fprintf(stderr, "call failed: %s\n", reply.body.c_str());
      return 1;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  long_query.join();
  server.Stop(std::chrono::seconds(1));
  std::sort(ms.begin(), ms.end());
  std::printf("calls=%zu p50_ms=%.3f p99_ms=%.3f max_ms=%.3f (target p99 < 10)\n", ms.size(),
              ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back());
  return 0;
}

// In-process: decoding, the call and encoding of EchoString on an instance.
void BM_DispatchEchoString(benchmark::State& state) {
  Fixture fixture;
  auto dispatcher = server::MakeDispatcher(*fixture.dados);
  auto instance = dispatcher->CreateInstance();
  const remote::Method* method = dispatcher->Find("EchoString");
  remote::Reply reply;
  for (auto _ : state) {
    remote::Arguments arguments{std::string("abc")};
    remote::ExistingInstance source(*instance);
    method->Invoke(source, arguments, {}, reply);
    benchmark::DoNotOptimize(reply.body.data());
  }
}
BENCHMARK(BM_DispatchEchoString);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3) {
    std::string mode = argv[1];
    int value = std::atoi(argv[2]);
    if (mode == "serve") return Serve(static_cast<uint16_t>(value), false, false);
    if (mode == "metrics") return Serve(static_cast<uint16_t>(value), true, false);
    if (mode == "serve-auth") return Serve(static_cast<uint16_t>(value), false, true);
    if (mode == "bare") return Bare(static_cast<uint16_t>(value));
    if (mode == "busy") return Busy(value);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
