// One TCP connection = one session (tcp_frame.h has the framing). Limits: a frame of at most
// max_body_bytes (larger: error frame, then close) within max_body_bytes_in_flight (beyond:
// error frame, then close); tcp_idle_timeout between frames, body_idle_timeout and body_min_rate
// for the rest of a frame, write_timeout for a reply.
#include <algorithm>
#include <array>
#include <boost/asio/read.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <variant>

#include "remote/server_runtime.h"
#include "remote/tcp_frame.h"

namespace remote {

namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::ip::tcp;

namespace {

// Bytes asked of the socket per read; a frame's buffer grows by at most this much ahead of
// what has arrived.
constexpr size_t kReadBytes = 64 * 1024;

asio::awaitable<void> WriteFrame(beast::tcp_stream& stream, const std::string& body,
                                 std::chrono::milliseconds timeout, boost::system::error_code& ec) {
  auto header = FrameHeader(static_cast<uint32_t>(body.size()));
  std::array<asio::const_buffer, 2> buffers{asio::buffer(header), asio::buffer(body)};
  stream.expires_after(timeout);
  co_await asio::async_write(stream, buffers, asio::redirect_error(asio::use_awaitable, ec));
}

// Parses the frame of a connection not yet authenticated (on a worker when it is large) and
// judges its credentials. Fills `call` when the frame is a request, else `reply` with the error.
asio::awaitable<AccessControl::Verdict> AuthenticateFrame(Server::Runtime& runtime,
                                                          const std::string& address,
                                                          const std::string& payload,
                                                          PendingCall& call, Reply& reply) {
  auto parse = [&payload]() noexcept -> std::variant<TcpRequest, Reply> {
    try {
      return ParseTcpRequest(payload);
    } catch (const CallError& e) {
      return ErrorReply(e.status(), e.what());
    } catch (const std::exception& e) {
      return ErrorReply(Status::kBadRequest, e.what());
    }
  };
  std::variant<TcpRequest, Reply> parsed;
  if (payload.size() <= kInlineBodyBytes) {
    parsed = parse();
  } else {
    parsed = co_await OnWorker<std::variant<TcpRequest, Reply>>(runtime, parse);
  }
  if (auto* error = std::get_if<Reply>(&parsed)) {
    reply = std::move(*error);
    co_return AccessControl::Verdict{AccessControl::Outcome::kMissing, {}, {}};
  }
  TcpRequest& request = std::get<TcpRequest>(parsed);
  AccessControl::Verdict verdict = co_await Authorize(runtime, address, request.credentials);
  if (verdict.outcome != AccessControl::Outcome::kAllowed) co_return verdict;
  call.method = runtime.dispatcher->Find(request.method);
  if (!call.method) reply = ErrorReply(Status::kNotFound, "Method not found: " + request.method);
  call.arguments = std::move(request.arguments);
  co_return verdict;
}

}  // namespace

asio::awaitable<void> ServeTcp(Server::Runtime& runtime, tcp::socket socket, std::string address) {
  ConnectionSlot slot(runtime, std::move(address));
  const Settings& settings = runtime.settings;
  beast::tcp_stream stream(std::move(socket));
  boost::system::error_code ec;
  auto token = asio::redirect_error(asio::use_awaitable, ec);

  // Enters the store with the first call that reaches a method.
  std::shared_ptr<Session> session = runtime.sessions->New(false, slot.address());
  bool authenticated = !runtime.access->enabled();
  std::array<unsigned char, kFrameHeaderBytes> header;
  for (;;) {
    stream.expires_after(settings.tcp_idle_timeout);
    co_await asio::async_read(stream, asio::buffer(header), token);
    if (ec) break;
    uint32_t length = FrameLength(header);
    if (length > settings.max_body_bytes) {
      co_await WriteFrame(stream, ErrorBody("Request frame too large"), settings.write_timeout, ec);
      break;
    }
    // The frame grows as its bytes arrive, whatever length it announced.
    BodyBytes hold(runtime, slot.address());
    BodyPace pace(settings);
    std::string payload;
    bool over_budget = false;
    while (payload.size() < length) {
      size_t have = payload.size();
      if (!hold.HoldUpTo(have + std::min<size_t>(kReadBytes, length - have))) {
        over_budget = true;
        break;
      }
      payload.resize(have + std::min<size_t>(kReadBytes, length - have));
      stream.expires_after(settings.body_idle_timeout);
      size_t n = co_await stream.async_read_some(
          asio::buffer(payload.data() + have, payload.size() - have), token);
      payload.resize(have + n);
      if (ec) break;
      if (payload.size() < length && pace.TooSlow(payload.size())) {
        ec = beast::error::timeout;
        break;
      }
    }
    if (over_budget) {
      co_await WriteFrame(stream, ErrorBody(kBudgetSpent), settings.write_timeout, ec);
      break;
    }
    if (ec) break;

    ActiveRequest active(runtime);
    Reply reply;
    if (runtime.stopping) {
      reply = ErrorReply(Status::kUnavailable, "Server is stopping");
    } else {
      // A large frame is parsed on the worker, so it never holds up the network thread.
      PendingCall call;
      call.options.stream_as_json = true;  // the frame is JSON: streams travel as byte arrays
      if (!authenticated) {
        AccessControl::Verdict verdict =
            co_await AuthenticateFrame(runtime, slot.address(), payload, call, reply);
        if (verdict.outcome == AccessControl::Outcome::kAllowed) {
          authenticated = true;
          session->BindAccount(std::move(verdict.account));
        } else if (reply.body.empty()) {
          reply = ErrorReply(Status::kUnauthorized, RefusalMessage(verdict));
        }
      } else if (payload.size() <= kInlineBodyBytes) {
        try {
          DecodeFrame(runtime, payload, call);
        } catch (const CallError& e) {
          reply = ErrorReply(e.status(), e.what());
        }
      } else {
        call.frame = std::move(payload);
      }
      if (call.method || call.frame) reply = co_await RunOnSession(runtime, session, call);
    }
    co_await WriteFrame(stream, reply.body, settings.write_timeout, ec);
    if (ec || runtime.stopping) break;
  }
  runtime.sessions->Remove(session);
  stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}

}  // namespace remote
