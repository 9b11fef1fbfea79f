// One HTTP/1.1 connection: reads requests (keep-alive), maps each to a call of its session and
// writes the reply. Limits: request head max_header_bytes (431), body max_body_bytes (413),
// idle_timeout between requests, read_timeout for the rest of a request and for a reply.
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

#include "remote/rest_request.h"
#include "remote/server_runtime.h"

namespace remote {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;

namespace {

constexpr std::string_view kSessionExpiredBody = R"({"SessionExpired":"Session has expired"})";

struct Outcome {
  Reply reply;
  std::shared_ptr<Session> session;  // echoed in the Pragma header when set
};

asio::awaitable<Outcome> Handle(Server::Runtime& runtime, http::request<http::string_body>& request) {
  Outcome outcome;
  if (runtime.stopping) {
    outcome.reply = ErrorReply(Status::kUnavailable, "Server is stopping");
    co_return outcome;
  }
  Verb verb;
  switch (request.method()) {
    case http::verb::get: verb = Verb::kGet; break;
    case http::verb::post: verb = Verb::kPost; break;
    case http::verb::put: verb = Verb::kPut; break;
    case http::verb::delete_: verb = Verb::kDelete; break;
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
      if (!outcome.session) {
        outcome.reply = Reply{static_cast<int>(Status::kSessionExpired), ReplyKind::kJson,
                              std::string(kSessionExpiredBody)};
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
  if (!outcome.session) {
    outcome.session = runtime.sessions->Create(true);
    if (!outcome.session) {
      outcome.reply = ErrorReply(Status::kUnavailable, "Too many sessions");
      co_return outcome;
    }
  }
  outcome.reply = co_await RunOnSession(runtime, outcome.session, call);
  co_return outcome;
}

http::response<http::string_body> MakeResponse(Reply reply, unsigned version, bool keep_alive) {
  http::response<http::string_body> response{static_cast<http::status>(reply.status), version};
  response.set(http::field::content_type, reply.kind == ReplyKind::kJson
                                              ? "application/json"
                                              : "application/octet-stream");
  response.keep_alive(keep_alive);
  response.body() = std::move(reply.body);
  response.prepare_payload();
  return response;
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

}  // namespace

asio::awaitable<void> ServeHttp(Server::Runtime& runtime, tcp::socket socket) {
  ConnectionSlot slot(runtime);
  const Settings& settings = runtime.settings;
  beast::tcp_stream stream(std::move(socket));
  beast::flat_buffer buffer;
  boost::system::error_code ec;
  auto token = asio::redirect_error(asio::use_awaitable, ec);
  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.header_limit(static_cast<uint32_t>(settings.max_header_bytes));
    parser.body_limit(settings.max_body_bytes);
    stream.expires_after(settings.idle_timeout);
    co_await http::async_read_header(stream, buffer, parser, token);
    if (!ec && !parser.is_done()) {
      if (parser.get()[http::field::expect] == "100-continue") {
        http::response<http::empty_body> proceed{http::status::continue_, 11};
        stream.expires_after(settings.read_timeout);
        co_await http::async_write(stream, proceed, token);
        if (ec) break;
      }
      stream.expires_after(settings.read_timeout);
      co_await http::async_read(stream, buffer, parser, token);
    }
    if (ec) {
      bool parse_error = ec.category() == make_error_code(http::error::bad_target).category();
      if (parse_error && ec != http::error::end_of_stream && ec != http::error::partial_message) {
        // A malformed or oversized request gets an answer before the connection closes.
        auto response = MakeResponse(ReadFailure(ec), 11, false);
        stream.expires_after(settings.read_timeout);
        co_await http::async_write(stream, response, token);
      }
      break;
    }
    ActiveRequest active(runtime);
    auto& request = parser.get();
    bool keep_alive = request.keep_alive() && !runtime.stopping;
    unsigned version = request.version();
    Outcome outcome = co_await Handle(runtime, request);
    auto response = MakeResponse(std::move(outcome.reply), version, keep_alive);
    if (outcome.session) {
      response.set(http::field::pragma,
                   PragmaFor(outcome.session->id(), runtime.sessions->expiry().count()));
    }
    stream.expires_after(settings.read_timeout);
    co_await http::async_write(stream, response, token);
    if (ec || !keep_alive) break;
  }
  stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}

}  // namespace remote
