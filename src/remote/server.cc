#include "remote/server.h"

#include <openssl/evp.h>

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <future>

#include "base/call_outcome.h"
#include "remote/call_context.h"
#include "remote/json_writer.h"
#include "remote/server_runtime.h"
#include "remote/tcp_frame.h"

namespace remote {

namespace asio = boost::asio;
using asio::ip::tcp;

std::string ErrorBody(std::string_view message) {
  std::string body = "{\"error\":";
  AppendJsonString(body, message);
  body += '}';
  return body;
}

Reply ErrorReply(Status status, std::string_view message) {
  return Reply{static_cast<int>(status), ReplyKind::kJson, ErrorBody(message)};
}

namespace {

// Completion of a connection, acceptor or sweeper coroutine. An exception that escaped one (out
// of memory for a large frame, say) ends that coroutine only; rethrown from io_context::run() it
// would end a network thread.
void IgnoreFailure(std::exception_ptr) noexcept {}

// The session's object for a call that reached its method: a new session enters the store
// first (which may refuse it), then the object is created.
class SessionInstance final : public InstanceSource {
 public:
  SessionInstance(Server::Runtime& runtime, const std::shared_ptr<Session>& session)
      : runtime_(runtime), session_(session) {}
  Instance& Get() override {
    if (!session_->instance) {
      if (!session_->admitted) runtime_.sessions->Admit(session_);
      session_->instance = runtime_.dispatcher->CreateInstance();
    }
    return *session_->instance;
  }

 private:
  Server::Runtime& runtime_;
  const std::shared_ptr<Session>& session_;
};

Reply Execute(Server::Runtime& runtime, const std::shared_ptr<Session>& session,
              PendingCall& call) {
  if (runtime.stopping) return ErrorReply(Status::kUnavailable, "Server is stopping");
  std::lock_guard running(session->running);
  Reply reply;
  try {
    if (call.frame) {
      std::string frame = std::move(*call.frame);
      call.frame.reset();
      DecodeFrame(runtime, frame, call);
    }
    if (call.body) AppendBodyArguments(*call.body, call.arguments);
    call.body.reset();
    SessionInstance instance(runtime, session);
    const CallContext context{call.method->name(), session->id(), session->address(),
                              session->account()};
    ScopedCallContext current(context);
    call.method->Invoke(instance, call.arguments, call.options, reply);
    reply.status = static_cast<int>(Status::kOk);
  } catch (const CallError& e) {
    reply = ErrorReply(e.status(), e.what());
  } catch (const std::exception& e) {
    reply = ErrorReply(Status::kMethodFailed, e.what());
  } catch (...) {
    reply = ErrorReply(Status::kMethodFailed, "Unknown error");
  }
  return reply;
}

// How the log names a session: the identifier is what lets a device in, so the log carries
// only the start of its SHA-256, enough to tell sessions apart.
std::string SessionTag(const std::string& id) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(id.data(), id.size(), digest, &size, EVP_sha256(), nullptr) != 1) return "?";
  static constexpr char kHex[] = "0123456789abcdef";
  std::string tag = "#";
  for (unsigned i = 0; i < 6 && i < size; ++i) {
    tag += kHex[digest[i] >> 4];
    tag += kHex[digest[i] & 0xF];
  }
  return tag;
}

// The log line of a call that failed: one that answered 500, or did not do its work.
void LogFailedCall(const Server::Runtime& runtime, const Session& session, const Method& method,
                   const Reply& reply, bool work_failed) {
  if (!runtime.settings.call_log || (!work_failed && reply.status < 500)) return;
  std::string line = "Chamada com erro: " + std::string(method.name()) + ", status " +
                     std::to_string(reply.status) + (work_failed ? " (resultado false)" : "") +
                     ", sessão " + SessionTag(session.id()) + ", operador " +
                     (session.account().empty() ? "-" : session.account());
  if (reply.status >= 500) line += ": " + reply.body;
  runtime.settings.call_log(line);
}

// Execute, counted in the runtime's call statistics when it has them, and logged when it failed.
Reply ExecuteCounted(Server::Runtime& runtime, const std::shared_ptr<Session>& session,
                     PendingCall& call) {
  if (!runtime.stats && !runtime.settings.call_log) return Execute(runtime, session, call);
  auto start = std::chrono::steady_clock::now();
  base::TakeCallFailed();  // a mark left by an earlier call on this thread is not this call's
  Reply reply = Execute(runtime, session, call);
  bool work_failed = base::TakeCallFailed();
  auto duration = std::chrono::steady_clock::now() - start;
  // A TCP frame names its method only once decoded; one that named none is not counted.
  if (call.method) {
    if (runtime.stats) runtime.stats->Record(*call.method, reply.status, duration, work_failed);
    LogFailedCall(runtime, *session, *call.method, reply, work_failed);
  }
  return reply;
}

// The completion half of RunOnSession as an asynchronous operation, so the worker hands the
// reply back to the connection's own executor.
template <class Token>
auto AsyncExecute(Server::Runtime& runtime, std::shared_ptr<Session> session, PendingCall& call,
                  Token&& token) {
  return asio::async_initiate<Token, void(Reply)>(
      [&runtime, &call](auto handler, std::shared_ptr<Session> session) {
        auto work = asio::make_work_guard(asio::get_associated_executor(handler));
        auto strand = session->strand();
        asio::post(strand, [&runtime, &call, session = std::move(session),
                            handler = std::move(handler), work = std::move(work)]() mutable {
          Reply reply = ExecuteCounted(runtime, session, call);
          auto executor = work.get_executor();
          asio::post(executor, [handler = std::move(handler), reply = std::move(reply)]() mutable {
            std::move(handler)(std::move(reply));
          });
          work.reset();
        });
      },
      token, std::move(session));
}

asio::awaitable<void> Accept(Server::Runtime& runtime, tcp::acceptor& acceptor, bool http) {
  // A connection's handlers run one at a time: on a strand when several network threads share
  // the I/O context, and simply on the context when one thread runs it (a strand would only add
  // a lock and reference counting to every handler).
  auto connection_executor = [&runtime]() -> asio::any_io_executor {
    if (runtime.settings.network_threads > 1) return asio::make_strand(*runtime.io);
    return runtime.io->get_executor();
  };
  for (;;) {
    boost::system::error_code ec;
    tcp::socket socket = co_await acceptor.async_accept(
        connection_executor(), asio::redirect_error(asio::use_awaitable, ec));
    if (ec == asio::error::operation_aborted || !acceptor.is_open()) co_return;
    if (ec) {
      // Out of descriptors or a connection that failed on its way in: pause instead of spinning.
      asio::steady_timer pause(acceptor.get_executor(), std::chrono::milliseconds(50));
      co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
      continue;
    }
    std::string address = socket.remote_endpoint(ec).address().to_string();
    if (ec || runtime.stopping || !runtime.access->AddressAllowed(address) ||
        !TakeConnectionSlot(runtime, address)) {
      socket.close(ec);
      continue;
    }
    socket.set_option(tcp::no_delay(true), ec);
    auto executor = socket.get_executor();
    // The slot is released by the connection's ConnectionSlot.
    asio::co_spawn(executor,
                   http ? ServeHttp(runtime, std::move(socket), std::move(address))
                        : ServeTcp(runtime, std::move(socket), std::move(address)),
                   IgnoreFailure);
  }
}

asio::awaitable<void> SweepSessions(Server::Runtime& runtime) {
  auto interval = std::clamp(runtime.settings.session_expiry / 4, std::chrono::milliseconds(20),
                             std::chrono::milliseconds(10'000));
  asio::steady_timer timer(*runtime.io);
  for (;;) {
    timer.expires_after(interval);
    boost::system::error_code ec;
    co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    if (ec || runtime.stopping) co_return;
    runtime.sessions->SweepExpired();
  }
}

// TLS 1.2 suites offered: forward-secret key exchange and authenticated encryption only (no
// static RSA, no CBC). TLS 1.3's own suites are all of that kind.
constexpr const char* kTls12Ciphers =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

// The HTTP transport's TLS context: the certificate chain and key of the settings, TLS 1.2 on;
// null without TLS.
std::shared_ptr<asio::ssl::context> TlsContext(const Settings& settings) {
  if (settings.tls_certificate_file.empty() && settings.tls_private_key_file.empty()) {
    return nullptr;
  }
  auto shared = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_server);
  asio::ssl::context& context = *shared;
  context.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                      asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                      asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use);
  SSL_CTX_set_options(context.native_handle(), SSL_OP_CIPHER_SERVER_PREFERENCE);
  if (SSL_CTX_set_cipher_list(context.native_handle(), kTls12Ciphers) != 1) {
    throw std::runtime_error("TLS: the cipher list was refused");
  }
  auto load = [](const std::string& path, const char* what, auto&& use) {
    try {
      if (path.empty()) throw std::runtime_error("not set");
      use(path);
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string("TLS ") + what + " '" + path + "': " + e.what());
    }
  };
  load(settings.tls_certificate_file, "certificate",
       [&](const std::string& path) { context.use_certificate_chain_file(path); });
  load(settings.tls_private_key_file, "private key", [&](const std::string& path) {
    context.use_private_key_file(path, asio::ssl::context::pem);
  });
  return shared;
}

// A port that cannot be bound, told as the operator needs it: "cannot listen on 0.0.0.0:211:
// Address already in use", not where in Asio it failed.
class ListenError final : public boost::system::system_error {
 public:
  ListenError(const boost::system::error_code& ec, std::string text)
      : boost::system::system_error(ec), text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

tcp::acceptor Listen(asio::io_context& io, const asio::ip::address& address, uint16_t port) {
  tcp::endpoint endpoint(address, port);
  tcp::acceptor acceptor(io);
  boost::system::error_code ec;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    std::string where = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
    throw ListenError(
        ec, "cannot listen on " + where + ":" + std::to_string(port) + ": " + ec.message());
  }
  return acceptor;
}

}  // namespace

void DecodeFrame(Server::Runtime& runtime, std::string_view frame, PendingCall& call) {
  TcpRequest request = ParseTcpRequest(frame);
  call.method = runtime.dispatcher->Find(request.method);
  if (!call.method) throw CallError(Status::kNotFound, "Method not found: " + request.method);
  call.arguments = std::move(request.arguments);
}

asio::awaitable<AccessControl::Verdict> Authorize(Server::Runtime& runtime,
                                                  const std::string& address,
                                                  const std::optional<Credentials>& credentials) {
  if (auto verdict = runtime.access->Check(address, credentials)) co_return *verdict;
  AccessControl::Verdict verdict =
      co_await OnWorker<AccessControl::Verdict>(runtime, [&]() noexcept {
        try {
          return runtime.access->Verify(address, *credentials);
        } catch (const std::exception&) {
          return AccessControl::Verdict{AccessControl::Outcome::kDenied, {}, {}};
        }
      });
  if (verdict.outcome == AccessControl::Outcome::kDenied && verdict.wait.count() > 0) {
    asio::steady_timer hold(co_await asio::this_coro::executor, verdict.wait);
    boost::system::error_code ec;
    co_await hold.async_wait(asio::redirect_error(asio::use_awaitable, ec));
  }
  co_return verdict;
}

std::string_view RefusalMessage(const AccessControl::Verdict& verdict) {
  switch (verdict.outcome) {
    case AccessControl::Outcome::kMissing:
      return "Authentication required";
    case AccessControl::Outcome::kThrottled:
      return "Too many failed attempts; try again later";
    default:
      return "Invalid user or password";
  }
}

bool TakeConnectionSlot(Server::Runtime& runtime, const std::string& address) {
  std::lock_guard lock(runtime.address_mutex);
  if (runtime.connections >= runtime.settings.max_connections) return false;
  size_t& from = runtime.connections_from[address];
  if (from >= runtime.settings.max_connections_per_address) return false;
  ++from;
  ++runtime.connections;
  return true;
}

ConnectionSlot::~ConnectionSlot() {
  std::lock_guard lock(runtime_.address_mutex);
  --runtime_.connections;
  if (auto it = runtime_.connections_from.find(address_);
      it != runtime_.connections_from.end() && --it->second == 0) {
    runtime_.connections_from.erase(it);
  }
}

bool BodyBytes::HoldUpTo(size_t total) {
  if (total <= held_) return true;
  size_t more = total - held_;
  const Settings& settings = runtime_.settings;
  size_t per_address =
      settings.max_body_bytes_in_flight_per_address > 0
          ? settings.max_body_bytes_in_flight_per_address
          : std::max(settings.max_body_bytes, settings.max_body_bytes_in_flight / 2);
  std::lock_guard lock(runtime_.body_mutex);
  if (runtime_.body_bytes + more > settings.max_body_bytes_in_flight) return false;
  size_t& from = runtime_.body_bytes_from[address_];
  if (from + more > per_address) {
    if (from == 0) runtime_.body_bytes_from.erase(address_);
    return false;
  }
  from += more;
  runtime_.body_bytes += more;
  held_ = total;
  return true;
}

BodyBytes::~BodyBytes() {
  if (held_ == 0) return;
  std::lock_guard lock(runtime_.body_mutex);
  runtime_.body_bytes -= held_;
  if (auto it = runtime_.body_bytes_from.find(address_);
      it != runtime_.body_bytes_from.end() && (it->second -= held_) == 0) {
    runtime_.body_bytes_from.erase(it);
  }
}

bool BodyPace::TooSlow(size_t received) const {
  auto elapsed = std::chrono::steady_clock::now() - start_;
  if (elapsed < settings_.body_idle_timeout) return false;
  double seconds = std::chrono::duration<double>(elapsed).count();
  return static_cast<double>(received) < seconds * static_cast<double>(settings_.body_min_rate);
}

asio::awaitable<Reply> RunOnSession(Server::Runtime& runtime, std::shared_ptr<Session> session,
                                    PendingCall& call) {
  // A call that cannot block, of an idle session that has its object, runs here.
  bool small = (!call.body || call.body->size() <= kInlineBodyBytes) && !call.frame;
  if (small && call.method && call.method->blocking() == Blocking::kCannotBlock &&
      session->TryClaim()) {
    if (session->instance) {
      Reply reply = ExecuteCounted(runtime, session, call);
      session->Touch();
      --session->calls;
      co_return reply;
    }
    --session->calls;
  }
  ++session->calls;
  Reply reply = co_await AsyncExecute(runtime, session, call, asio::use_awaitable);
  session->Touch();
  --session->calls;
  co_return reply;
}

Server::Runtime::Runtime(const Settings& s, std::shared_ptr<const Dispatcher> d)
    : settings(s),
      dispatcher(std::move(d)),
      pool(std::make_unique<WorkerPool>(std::max<size_t>(1, s.worker_threads))),
      sessions(std::make_unique<SessionStore>(
          pool->get_executor(), SessionLimits{s.max_sessions, s.max_sessions_per_address,
                                              s.session_expiry, s.session_route})),
      access(std::make_shared<AccessControl>(s.access)),
      tls(TlsContext(s)),
      io(std::make_unique<asio::io_context>(static_cast<int>(s.network_threads))) {}

Server::Server(Settings settings, std::shared_ptr<const Dispatcher> dispatcher)
    : settings_(settings), dispatcher_(std::move(dispatcher)) {}

Server::~Server() { Stop(); }

void Server::Start(const std::string& address, uint16_t http_port, uint16_t tcp_port) {
  Stop();
  auto runtime = std::make_unique<Runtime>(settings_, dispatcher_);
  runtime->routes = routes_;
  runtime->stats = stats_;
  runtime->database_probe = database_probe_;
  auto ip = asio::ip::make_address(address.empty() ? "0.0.0.0" : address);
  runtime->http_acceptor.emplace(Listen(*runtime->io, ip, http_port));
  runtime->tcp_acceptor.emplace(Listen(*runtime->io, ip, tcp_port));
  runtime->http_port = runtime->http_acceptor->local_endpoint().port();
  runtime->tcp_port = runtime->tcp_acceptor->local_endpoint().port();
  Runtime& r = *runtime;
  asio::co_spawn(*r.io, Accept(r, *r.http_acceptor, true), IgnoreFailure);
  asio::co_spawn(*r.io, Accept(r, *r.tcp_acceptor, false), IgnoreFailure);
  asio::co_spawn(*r.io, SweepSessions(r), IgnoreFailure);
  // Set before the first request can run: a route's handler may ask for the counts.
  runtime_ = std::move(runtime);
  for (size_t i = 0; i < std::max<size_t>(1, settings_.network_threads); ++i) {
    r.network_threads.emplace_back([&r] { r.io->run(); });
  }
}

void Server::Reload(const Settings& settings) {
  std::shared_ptr<asio::ssl::context> tls = TlsContext(settings);  // may throw: nothing changed
  if (runtime_ && (runtime_->tls.Get() != nullptr) != (tls != nullptr)) {
    throw std::runtime_error("turning TLS on or off takes a restart");
  }
  settings_.access = settings.access;
  settings_.tls_certificate_file = settings.tls_certificate_file;
  settings_.tls_private_key_file = settings.tls_private_key_file;
  if (!runtime_) return;
  runtime_->access.Set(std::make_shared<AccessControl>(settings.access));
  runtime_->tls.Set(std::move(tls));
}

size_t Server::Stop(std::chrono::milliseconds drain) {
  if (!runtime_) return 0;
  Runtime& r = *runtime_;
  r.stopping = true;
  asio::post(*r.io, [&r] {
    boost::system::error_code ec;
    r.http_acceptor->close(ec);
    r.tcp_acceptor->close(ec);
  });
  size_t unfinished = 0;
  {
    std::unique_lock lock(r.active_mutex);
    r.active_idle.wait_for(lock, drain, [&r] { return r.active_requests == 0; });
    unfinished = r.active_requests;
  }
  r.io->stop();
  for (auto& thread : r.network_threads) thread.join();
  // Calls still running finish; queued ones answer "stopping" without running.
  r.pool->join();
  // Session objects (and their database connections) end here, then the connections.
  r.sessions->TakeAll().clear();
  r.http_acceptor.reset();
  r.tcp_acceptor.reset();
  r.io.reset();
  runtime_.reset();
  return unfinished;
}

bool Server::Responsive(std::chrono::milliseconds timeout) const {
  if (!runtime_) return false;
  auto ran = std::make_shared<std::promise<void>>();
  std::future<void> done = ran->get_future();
  asio::post(*runtime_->io, [ran] { ran->set_value(); });
  return done.wait_for(timeout) == std::future_status::ready;
}

uint16_t Server::http_port() const { return runtime_ ? runtime_->http_port : 0; }

uint16_t Server::tcp_port() const { return runtime_ ? runtime_->tcp_port : 0; }

size_t Server::connection_count() const { return runtime_ ? runtime_->connections.load() : 0; }

size_t Server::session_count() const { return runtime_ ? runtime_->sessions->size() : 0; }

}  // namespace remote
