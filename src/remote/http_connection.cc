// One HTTP/1.1 connection: reads requests (keep-alive), maps each to a call of its session and
// writes the reply. Limits: request head max_header_bytes (431), body max_body_bytes (413),
// bodies of all connections max_body_bytes_in_flight (503, then close), transfer codings other
// than a single "chunked" (400, then close); idle_timeout between requests, header_timeout for a
// request's head, body_idle_timeout and body_min_rate for its body, write_timeout for a reply.
// Paths in the runtime's route table are answered by their handlers instead of a remote method.
// With a TLS context the connection first completes a TLS handshake (within header_timeout).
// A request's head meets the browser rules (browser_guard.h, 403) and then authentication
// (access.h) before any of its body is read or budgeted: a refused request gets 401 with a
// Basic challenge (429 while held off) and never reaches a session; when its body was not read,
// the connection closes.
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include "remote/browser_guard.h"
#include "remote/health.h"
#include "remote/rest_request.h"
#include "remote/server_runtime.h"

namespace remote {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;

namespace {

constexpr std::string_view kSessionExpiredBody = R"({"SessionExpired":"Session has expired"})";
// Bytes asked of the socket per read.
constexpr size_t kReadBytes = 64 * 1024;

constexpr std::string_view kChallenge = R"(Basic realm="syncserver", charset="UTF-8")";

// What a TLS port reads first to tell a TLS client from a plain HTTP one.
constexpr size_t kTlsRecordHeaderBytes = 5;
constexpr unsigned char kTlsHandshakeRecord = 0x16;
constexpr std::string_view kPlainHttpOnTlsPort =
    "This port speaks HTTPS: plain HTTP was sent to it (use https://)";

struct Outcome {
  Reply reply;
  std::shared_ptr<Session> session;  // echoed in the Pragma header when set
  std::vector<std::pair<http::field, std::string>> headers;
};

void CountReply(const Server::Runtime& runtime, int status) {
  if (runtime.stats) runtime.stats->CountReply(status);
}

Reply SessionExpiredReply() {
  return Reply{static_cast<int>(Status::kSessionExpired), ReplyKind::kJson,
               std::string(kSessionExpiredBody)};
}

// Fills `outcome` with the refusal of a verdict that does not allow the call.
void Refuse(const AccessControl::Verdict& verdict, Outcome& outcome) {
  bool throttled = verdict.outcome == AccessControl::Outcome::kThrottled;
  outcome.reply = ErrorReply(throttled ? Status::kTooManyRequests : Status::kUnauthorized,
                             RefusalMessage(verdict));
  if (throttled) {
    auto seconds = std::chrono::ceil<std::chrono::seconds>(verdict.wait).count();
    outcome.headers.emplace_back(http::field::retry_after, std::to_string(seconds));
  } else {
    outcome.headers.emplace_back(http::field::www_authenticate, std::string(kChallenge));
  }
}

asio::awaitable<Outcome> Handle(Server::Runtime& runtime, http::request<http::string_body>& request,
                                const std::string& address, const std::string& account) {
  Outcome outcome;
  if (HealthPath health = HealthPathOf(request.target()); health != HealthPath::kNone) {
    outcome.reply = co_await AnswerHealth(runtime, health);
    co_return outcome;
  }
  if (runtime.stopping) {
    outcome.reply = ErrorReply(Status::kUnavailable, "Server is stopping");
    co_return outcome;
  }
  Verb verb;
  switch (request.method()) {
    case http::verb::get:
      verb = Verb::kGet;
      break;
    case http::verb::post:
      verb = Verb::kPost;
      break;
    case http::verb::put:
      verb = Verb::kPut;
      break;
    case http::verb::delete_:
      verb = Verb::kDelete;
      break;
    default:
      outcome.reply = ErrorReply(Status::kMethodNotAllowed, "Unsupported HTTP method");
      co_return outcome;
  }
  PendingCall call;
  try {
    RestCall rest = ParseRestTarget(verb, request.target());
    std::string session_id = SessionFromPragma(request[http::field::pragma]);
    if (!session_id.empty()) {
      outcome.session = runtime.sessions->Find(session_id);
      // Another account's session is answered as an unknown one.
      if (!outcome.session || outcome.session->account() != account) {
        outcome.session.reset();
        outcome.reply = SessionExpiredReply();
        co_return outcome;
      }
    }
    call.method = runtime.dispatcher->Find(rest.method);
    if (!call.method) throw CallError(Status::kNotFound, "Method not found: " + rest.method);
    call.arguments = std::move(rest.path_arguments);
    call.options.stream_as_json = rest.stream_as_json;
    call.body = std::move(request.body());
  } catch (const CallError& e) {
    outcome.reply = ErrorReply(e.status(), e.what());
    co_return outcome;
  }
  // A call without a session begins one, which the store keeps only if the call reaches its
  // method.
  if (!outcome.session) outcome.session = runtime.sessions->New(true, address, account);
  outcome.reply = co_await RunOnSession(runtime, outcome.session, call);
  if (!outcome.session->admitted) outcome.session.reset();
  co_return outcome;
}

// Over TLS, every reply tells browsers to come back only over TLS.
void Secure(const Server::Runtime& runtime, http::response<http::string_body>& response) {
  if (runtime.tls.Get()) response.set(http::field::strict_transport_security, "max-age=31536000");
}

http::response<http::string_body> MakeResponse(Reply reply, unsigned version, bool keep_alive) {
  http::response<http::string_body> response{static_cast<http::status>(reply.status), version};
  response.set(http::field::content_type,
               reply.kind == ReplyKind::kJson ? "application/json" : "application/octet-stream");
  response.keep_alive(keep_alive);
  response.body() = std::move(reply.body);
  response.prepare_payload();
  return response;
}

// The answer of `route` to `request`, off the network thread for a route that may block.
asio::awaitable<std::unique_ptr<http::response<http::string_body>>> AnswerRoute(
    Server::Runtime& runtime, const HttpRoute& route, http::request<http::string_body>& request,
    const std::string& address) {
  std::string_view target = request.target();
  std::string_view path = target.substr(0, target.find('?'));
  HttpRequestView view{request.method_string(),
                       path,
                       path.size() < target.size() ? target.substr(path.size() + 1) : "",
                       request.body(),
                       request[http::field::cookie],
                       address,
                       runtime.tls.Get() != nullptr};
  HttpAnswer answer;
  if (route.may_block) {
    answer = co_await OnWorker<HttpAnswer>(
        runtime, [&route, &view]() noexcept { return route.handler(view); });
  } else {
    answer = route.handler(view);
  }
  auto response = std::make_unique<http::response<http::string_body>>(
      static_cast<http::status>(answer.status), request.version());
  response->set(http::field::content_type, answer.content_type);
  for (auto& [name, value] : answer.headers) response->insert(name, value);
  response->body() = std::move(answer.body);
  co_return response;
}

// The route answering the request's path, or nullptr for a remote method.
const HttpRoute* RouteOf(const Server::Runtime& runtime,
                         const http::request<http::string_body>& request) {
  if (runtime.routes.empty() || runtime.stopping) return nullptr;
  std::string_view target = request.target();
  return FindRoute(runtime.routes, target.substr(0, target.find('?')));
}

// A request that could not be read: answered, then the connection closes.
Reply ReadFailure(const boost::system::error_code& ec) {
  if (ec == http::error::header_limit) {
    return ErrorReply(Status::kHeaderTooLarge, "Request header too large");
  }
  if (ec == http::error::body_limit) {
    return ErrorReply(Status::kPayloadTooLarge, "Request body too large");
  }
  return ErrorReply(Status::kBadRequest, "Malformed HTTP request: " + ec.message());
}

// The only transfer coding a request may carry is a single "chunked": anything else would be
// read as a request without a body, its body then taken for the next request.
bool AcceptableTransferCoding(const http::request<http::string_body>& request) {
  auto codings = request.base().equal_range(http::field::transfer_encoding);
  if (codings.first == codings.second) return true;
  if (std::next(codings.first) != codings.second) return false;
  std::string_view value = codings.first->value();
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  return beast::iequals(value, "chunked");
}

// Reads the body of the request whose head `parser` holds, keeping it within its share of the
// in-flight budget and its pace. Sets `ec` (`timeout` for a body that fell silent or too slow).
template <class Stream>
asio::awaitable<void> ReadBody(Server::Runtime& runtime, Stream& stream, beast::flat_buffer& buffer,
                               http::request_parser<http::string_body>& parser, BodyBytes& hold,
                               bool& over_budget, boost::system::error_code& ec) {
  const Settings& settings = runtime.settings;
  BodyPace pace(settings);
  auto token = asio::redirect_error(asio::use_awaitable, ec);
  while (!parser.is_done()) {
    beast::get_lowest_layer(stream).expires_after(settings.body_idle_timeout);
    co_await http::async_read_some(stream, buffer, parser, token);
    if (ec) co_return;
    size_t received = parser.get().body().size();
    if (!hold.HoldUpTo(received)) {
      over_budget = true;
      co_return;
    }
    if (!parser.is_done() && pace.TooSlow(received)) {
      ec = beast::error::timeout;
      co_return;
    }
  }
}

// Serves the requests of one connection over `stream` (plain or TLS).
template <class Stream>
asio::awaitable<void> ServeRequests(Server::Runtime& runtime, Stream& stream,
                                    const ConnectionSlot& slot) {
  const Settings& settings = runtime.settings;
  auto& lowest = beast::get_lowest_layer(stream);
  beast::flat_buffer buffer;
  boost::system::error_code ec;
  auto token = asio::redirect_error(asio::use_awaitable, ec);
  // Answers a request that cannot be served; the connection then closes.
  auto refuse = [&](Reply reply) -> asio::awaitable<void> {
    CountReply(runtime, reply.status);
    auto response = MakeResponse(std::move(reply), 11, false);
    lowest.expires_after(settings.write_timeout);
    co_await http::async_write(stream, response, token);
  };
  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.header_limit(static_cast<uint32_t>(settings.max_header_bytes));
    parser.body_limit(settings.max_body_bytes);
    if (buffer.size() == 0) {
      // Waiting for the next request: idle_timeout; once it begins, header_timeout.
      lowest.expires_after(settings.idle_timeout);
      size_t n = co_await stream.async_read_some(buffer.prepare(kReadBytes), token);
      if (ec) break;
      buffer.commit(n);
    }
    lowest.expires_after(settings.header_timeout);
    co_await http::async_read_header(stream, buffer, parser, token);
    if (!ec && !AcceptableTransferCoding(parser.get())) {
      co_await refuse(ErrorReply(Status::kBadRequest, "Unsupported transfer coding"));
      break;
    }
    std::string address = slot.address();
    std::string account;
    const HttpRoute* route = nullptr;
    if (!ec) {
      auto& head = parser.get();
      address = runtime.access->ClientAddress(address, head["X-Forwarded-For"]);
      route = RouteOf(runtime, head);
      Outcome refused;
      bool refuse_head = true;
      if (auto why = BrowserRefusal(
              settings.browser,
              {head[http::field::host], head[http::field::origin], head["Sec-Fetch-Site"]})) {
        refused.reply = Reply{403, ReplyKind::kJson, ErrorBody(*why)};
      } else if (runtime.access->enabled() && !runtime.stopping &&
                 HealthPathOf(head.target()) == HealthPath::kNone && !(route && route->own_login)) {
        AccessControl::Verdict verdict = co_await Authorize(
            runtime, address, ParseBasicAuthorization(head[http::field::authorization]));
        if (verdict.outcome == AccessControl::Outcome::kAllowed) {
          account = std::move(verdict.account);
          refuse_head = false;
        } else {
          Refuse(verdict, refused);
        }
      } else {
        refuse_head = false;
      }
      if (refuse_head) {
        // The body of a refused request is never read: the connection closes unless it has none.
        bool keep_alive = head.keep_alive() && parser.is_done() && !runtime.stopping;
        auto response = MakeResponse(std::move(refused.reply), head.version(), keep_alive);
        for (auto& [field, value] : refused.headers) response.set(field, value);
        Secure(runtime, response);
        lowest.expires_after(settings.write_timeout);
        co_await http::async_write(stream, response, token);
        if (ec || !keep_alive) break;
        continue;
      }
    }
    BodyBytes hold(runtime, address);
    bool over_budget = false;
    if (!ec && !parser.is_done()) {
      over_budget = !hold.HoldUpTo(parser.content_length().value_or(0));
      if (!over_budget && parser.get()[http::field::expect] == "100-continue") {
        http::response<http::empty_body> proceed{http::status::continue_, 11};
        lowest.expires_after(settings.write_timeout);
        co_await http::async_write(stream, proceed, token);
        if (ec) break;
      }
      if (!over_budget) co_await ReadBody(runtime, stream, buffer, parser, hold, over_budget, ec);
    }
    if (over_budget) {
      co_await refuse(ErrorReply(Status::kUnavailable, kBudgetSpent));
      break;
    }
    if (ec) {
      bool parse_error = ec.category() == make_error_code(http::error::bad_target).category();
      if (parse_error && ec != http::error::end_of_stream && ec != http::error::partial_message) {
        // A malformed or oversized request gets an answer before the connection closes.
        co_await refuse(ReadFailure(ec));
      }
      break;
    }
    ActiveRequest active(runtime);
    auto& request = parser.get();
    bool keep_alive = request.keep_alive() && !runtime.stopping;
    unsigned version = request.version();
    if (route) {
      auto routed = co_await AnswerRoute(runtime, *route, request, address);
      CountReply(runtime, routed->result_int());
      routed->keep_alive(keep_alive);
      routed->prepare_payload();
      Secure(runtime, *routed);
      lowest.expires_after(settings.write_timeout);
      co_await http::async_write(stream, *routed, token);
      if (ec || !keep_alive) break;
      continue;
    }
    Outcome outcome = co_await Handle(runtime, request, address, account);
    CountReply(runtime, outcome.reply.status);
    auto response = MakeResponse(std::move(outcome.reply), version, keep_alive);
    if (outcome.session) {
      response.set(http::field::pragma,
                   PragmaFor(outcome.session->id(), runtime.sessions->expiry().count()));
    }
    for (auto& [field, value] : outcome.headers) response.set(field, value);
    Secure(runtime, response);
    lowest.expires_after(settings.write_timeout);
    co_await http::async_write(stream, response, token);
    if (ec || !keep_alive) break;
  }
}

}  // namespace

asio::awaitable<void> ServeHttp(Server::Runtime& runtime, tcp::socket socket, std::string address) {
  ConnectionSlot slot(runtime, std::move(address));
  boost::system::error_code ec;
  auto token = asio::redirect_error(asio::use_awaitable, ec);
  // Taken once: a reload may replace the certificate while this connection lives.
  std::shared_ptr<asio::ssl::context> tls = runtime.tls.Get();
  if (!tls) {
    beast::tcp_stream stream(std::move(socket));
    co_await ServeRequests(runtime, stream, slot);
    stream.socket().shutdown(tcp::socket::shutdown_send, ec);
    co_return;
  }
  beast::tcp_stream plain(std::move(socket));
  plain.expires_after(runtime.settings.header_timeout);
  // A TLS client speaks first with a handshake record (content type 22); anything else is a
  // client that forgot the https:// and gets a plain answer saying so instead of a silent close.
  unsigned char first[kTlsRecordHeaderBytes];
  size_t got = co_await plain.async_read_some(asio::buffer(first), token);
  if (ec || got == 0) co_return;
  if (first[0] != kTlsHandshakeRecord) {
    CountReply(runtime, static_cast<int>(Status::kBadRequest));
    auto response = MakeResponse(ErrorReply(Status::kBadRequest, kPlainHttpOnTlsPort), 11, false);
    plain.expires_after(runtime.settings.write_timeout);
    co_await http::async_write(plain, response, token);
    plain.socket().shutdown(tcp::socket::shutdown_send, ec);
    co_return;
  }
  beast::ssl_stream<beast::tcp_stream> stream(std::move(plain), *tls);
  beast::get_lowest_layer(stream).expires_after(runtime.settings.header_timeout);
  co_await stream.async_handshake(asio::ssl::stream_base::server, asio::buffer(first, got), token);
  if (ec) co_return;
  co_await ServeRequests(runtime, stream, slot);
  beast::get_lowest_layer(stream).expires_after(runtime.settings.write_timeout);
  co_await stream.async_shutdown(token);
}

}  // namespace remote
