// Internals shared by the server and its two connection kinds; not part of the interface.
#pragma once

#include <atomic>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "remote/access.h"
#include "remote/call_error.h"
#include "remote/dispatcher.h"
#include "remote/server.h"
#include "remote/session_store.h"
#include "remote/settings.h"
#include "remote/worker_pool.h"

namespace remote {

// A value the network and worker threads read while the owner replaces it (a configuration
// reload): each reader holds its own reference, so a replaced value lives on until its last
// reader lets go.
template <class T>
class Replaceable {
 public:
  explicit Replaceable(std::shared_ptr<T> value) : value_(std::move(value)) {}
  std::shared_ptr<T> Get() const { return value_.load(); }
  void Set(std::shared_ptr<T> value) { value_.store(std::move(value)); }
  std::shared_ptr<T> operator->() const { return Get(); }

 private:
  std::atomic<std::shared_ptr<T>> value_;
};

// A call ready to run on its session's strand.
struct PendingCall {
  const Method* method = nullptr;
  Arguments arguments;
  std::optional<std::string> body;   // HTTP body, decoded into further arguments on the worker
  std::optional<std::string> frame;  // TCP frame, decoded into method and arguments on the worker
  CallOptions options;
};

// Member order is destruction order in reverse: the network context (holding connection
// coroutines and their sessions) goes before the sessions and the pool whose strands they use.
struct Server::Runtime {
  Runtime(const Settings& settings, std::shared_ptr<const Dispatcher> dispatcher);

  const Settings settings;
  const std::shared_ptr<const Dispatcher> dispatcher;
  HttpRoutes routes;
  std::shared_ptr<CallStats> stats;  // may be null
  // The health path's database probe (may be empty), whether one runs, and what the last found.
  DatabaseProbe database_probe;
  std::atomic<bool> probing{false};
  std::atomic<DatabaseState> last_probe{DatabaseState::kStarting};
  std::unique_ptr<WorkerPool> pool;
  std::unique_ptr<SessionStore> sessions;
  Replaceable<AccessControl> access;
  // Set when the HTTP transport speaks TLS.
  Replaceable<boost::asio::ssl::context> tls;
  std::unique_ptr<boost::asio::io_context> io;
  std::optional<boost::asio::ip::tcp::acceptor> http_acceptor;
  std::optional<boost::asio::ip::tcp::acceptor> tcp_acceptor;
  std::vector<std::thread> network_threads;
  uint16_t http_port = 0;
  uint16_t tcp_port = 0;

  std::atomic<bool> stopping{false};
  std::atomic<size_t> connections{0};
  // Open connections per client address.
  std::mutex address_mutex;
  std::unordered_map<std::string, size_t> connections_from;
  // Bytes of request bodies and frames held now (max_body_bytes_in_flight), in all and per
  // client address.
  std::mutex body_mutex;
  size_t body_bytes = 0;
  std::unordered_map<std::string, size_t> body_bytes_from;
  // Requests read and not yet answered; Stop() waits for none.
  std::mutex active_mutex;
  std::condition_variable active_idle;
  size_t active_requests = 0;

  void BeginRequest() {
    std::lock_guard lock(active_mutex);
    ++active_requests;
  }
  void EndRequest() {
    std::lock_guard lock(active_mutex);
    if (--active_requests == 0) active_idle.notify_all();
  }
};

// Holds one request as active for its lifetime.
class ActiveRequest {
 public:
  explicit ActiveRequest(Server::Runtime& runtime) : runtime_(runtime) { runtime_.BeginRequest(); }
  ~ActiveRequest() { runtime_.EndRequest(); }
  ActiveRequest(const ActiveRequest&) = delete;
  ActiveRequest& operator=(const ActiveRequest&) = delete;

 private:
  Server::Runtime& runtime_;
};

// Takes one open connection from `address` into the counts when the limits allow it.
bool TakeConnectionSlot(Server::Runtime& runtime, const std::string& address);

// Releases one open connection from the counts (taken by the acceptor) at the end of its life.
class ConnectionSlot {
 public:
  ConnectionSlot(Server::Runtime& runtime, std::string address)
      : runtime_(runtime), address_(std::move(address)) {}
  ~ConnectionSlot();
  ConnectionSlot(const ConnectionSlot&) = delete;
  ConnectionSlot& operator=(const ConnectionSlot&) = delete;
  const std::string& address() const { return address_; }

 private:
  Server::Runtime& runtime_;
  std::string address_;
};

// The share of max_body_bytes_in_flight one request holds until it is answered. One client
// address holds at most max_body_bytes_in_flight_per_address of it.
class BodyBytes {
 public:
  BodyBytes(Server::Runtime& runtime, std::string address)
      : runtime_(runtime), address_(std::move(address)) {}
  ~BodyBytes();
  BodyBytes(const BodyBytes&) = delete;
  BodyBytes& operator=(const BodyBytes&) = delete;

  // Grows the hold to `total` bytes; false (holding what it held) when the budget is spent.
  bool HoldUpTo(size_t total);

 private:
  Server::Runtime& runtime_;
  std::string address_;
  size_t held_ = 0;
};

// The pace of one body or frame: it may not fall silent for body_idle_timeout, and from then on
// must have averaged body_min_rate bytes per second since it began.
class BodyPace {
 public:
  explicit BodyPace(const Settings& settings)
      : settings_(settings), start_(std::chrono::steady_clock::now()) {}
  bool TooSlow(size_t received) const;

 private:
  const Settings& settings_;
  std::chrono::steady_clock::time_point start_;
};

inline constexpr std::string_view kBudgetSpent = "Too many request bytes in flight";

// {"error": message}
std::string ErrorBody(std::string_view message);
Reply ErrorReply(Status status, std::string_view message);

// Fills the method and arguments of `call` from a TCP frame. Throws CallError (400, 404).
void DecodeFrame(Server::Runtime& runtime, std::string_view frame, PendingCall& call);

// Largest body or frame a call that cannot block decodes on the network thread.
inline constexpr size_t kInlineBodyBytes = 16 * 1024;

// Runs `call` on the session's strand (a worker thread, one call of the session at a time) and
// resumes the caller on its own executor with the reply; a call that cannot block, of an idle
// session that has its object, runs at once on the caller's thread instead. A session not yet
// in the store enters it when the call reaches its method. Never throws: failures become
// {"error": ...} replies.
boost::asio::awaitable<Reply> RunOnSession(Server::Runtime& runtime,
                                           std::shared_ptr<Session> session, PendingCall& call);

// The answer to GET /health or /ready (health.h). A readiness request that arrives while a probe
// runs gets the last probe's finding instead of waiting, so a database that hangs holds one
// worker at most.
boost::asio::awaitable<Reply> AnswerHealth(Server::Runtime& runtime, HealthPath path);
// Runs `work` (which must not throw) on a worker and resumes the caller on its own executor.
template <class Result, class Work>
boost::asio::awaitable<Result> OnWorker(Server::Runtime& runtime, Work work) {
  co_return co_await boost::asio::async_initiate<decltype(boost::asio::use_awaitable),
                                                 void(Result)>(
      [&runtime, work = std::move(work)](auto handler) mutable {
        auto guard = boost::asio::make_work_guard(boost::asio::get_associated_executor(handler));
        boost::asio::post(*runtime.pool, [work = std::move(work), handler = std::move(handler),
                                          guard = std::move(guard)]() mutable {
          Result result = work();
          auto executor = guard.get_executor();
          boost::asio::post(executor,
                            [handler = std::move(handler), result = std::move(result)]() mutable {
                              std::move(handler)(std::move(result));
                            });
          guard.reset();
        });
      },
      boost::asio::use_awaitable);
}

// The verdict on a call's credentials (access.h); a password to derive is derived on a worker,
// and a refusal is answered only after the hold the failure earned.
boost::asio::awaitable<AccessControl::Verdict> Authorize(
    Server::Runtime& runtime, const std::string& address,
    const std::optional<Credentials>& credentials);

// The error text of a refused verdict.
std::string_view RefusalMessage(const AccessControl::Verdict& verdict);

boost::asio::awaitable<void> ServeHttp(Server::Runtime& runtime,
                                       boost::asio::ip::tcp::socket socket, std::string address);
boost::asio::awaitable<void> ServeTcp(Server::Runtime& runtime, boost::asio::ip::tcp::socket socket,
                                      std::string address);

}  // namespace remote
