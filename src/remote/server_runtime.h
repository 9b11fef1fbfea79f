// Internals shared by the server and its two connection kinds; not part of the interface.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include "remote/call_error.h"
#include "remote/dispatcher.h"
#include "remote/server.h"
#include "remote/session_store.h"
#include "remote/settings.h"

namespace remote {

// A call ready to run on its session's strand.
struct PendingCall {
  const Method* method = nullptr;
  Arguments arguments;
  std::optional<std::string> body;  // HTTP body, decoded into further arguments on the worker
  CallOptions options;
};

// Member order is destruction order in reverse: the network context (holding connection
// coroutines and their sessions) goes before the sessions and the pool whose strands they use.
struct Server::Runtime {
  Runtime(const Settings& settings, std::shared_ptr<const Dispatcher> dispatcher);

  const Settings settings;
  const std::shared_ptr<const Dispatcher> dispatcher;
  std::unique_ptr<boost::asio::thread_pool> pool;
  std::unique_ptr<SessionStore> sessions;
  std::unique_ptr<boost::asio::io_context> io;
  std::optional<boost::asio::ip::tcp::acceptor> http_acceptor;
  std::optional<boost::asio::ip::tcp::acceptor> tcp_acceptor;
  std::vector<std::thread> network_threads;
  uint16_t http_port = 0;
  uint16_t tcp_port = 0;

  std::atomic<bool> stopping{false};
  std::atomic<size_t> connections{0};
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

// Releases one open connection from the count (taken by the acceptor) at the end of its life.
class ConnectionSlot {
 public:
  explicit ConnectionSlot(Server::Runtime& runtime) : runtime_(runtime) {}
  ~ConnectionSlot() { --runtime_.connections; }
  ConnectionSlot(const ConnectionSlot&) = delete;
  ConnectionSlot& operator=(const ConnectionSlot&) = delete;

 private:
  Server::Runtime& runtime_;
};

// {"error": message}
std::string ErrorBody(std::string_view message);
Reply ErrorReply(Status status, std::string_view message);

// Runs `call` on the session's strand (a worker thread, one call of the session at a time) and
// resumes the caller on its own executor with the reply. Never throws: failures become
// {"error": ...} replies.
boost::asio::awaitable<Reply> RunOnSession(Server::Runtime& runtime,
                                           std::shared_ptr<Session> session, PendingCall& call);

boost::asio::awaitable<void> ServeHttp(Server::Runtime& runtime,
                                       boost::asio::ip::tcp::socket socket);
boost::asio::awaitable<void> ServeTcp(Server::Runtime& runtime,
                                      boost::asio::ip::tcp::socket socket);

}  // namespace remote
