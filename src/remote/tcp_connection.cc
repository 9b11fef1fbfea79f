// One TCP connection = one session (tcp_frame.h has the framing). Limits: a frame of at most
// max_body_bytes (larger: error frame, then close), session_expiry between frames, read_timeout
// for the rest of a frame and for a reply.
#include <array>

#include <boost/asio/read.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include "remote/server_runtime.h"
#include "remote/tcp_frame.h"

namespace remote {

namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::ip::tcp;

namespace {

asio::awaitable<void> WriteFrame(beast::tcp_stream& stream, const std::string& body,
                                 std::chrono::milliseconds timeout,
                                 boost::system::error_code& ec) {
  auto header = FrameHeader(static_cast<uint32_t>(body.size()));
  std::array<asio::const_buffer, 2> buffers{asio::buffer(header), asio::buffer(body)};
  stream.expires_after(timeout);
  co_await asio::async_write(stream, buffers, asio::redirect_error(asio::use_awaitable, ec));
}

}  // namespace

asio::awaitable<void> ServeTcp(Server::Runtime& runtime, tcp::socket socket) {
  ConnectionSlot slot(runtime);
  const Settings& settings = runtime.settings;
  beast::tcp_stream stream(std::move(socket));
  boost::system::error_code ec;
  auto token = asio::redirect_error(asio::use_awaitable, ec);

  std::shared_ptr<Session> session = runtime.sessions->Create(false);
  if (!session) {
    co_await WriteFrame(stream, ErrorBody("Too many sessions"), settings.read_timeout, ec);
    co_return;
  }
  std::array<unsigned char, kFrameHeaderBytes> header;
  std::string payload;
  for (;;) {
    stream.expires_after(settings.session_expiry);
    co_await asio::async_read(stream, asio::buffer(header), token);
    if (ec) break;
    uint32_t length = FrameLength(header);
    if (length > settings.max_body_bytes) {
      co_await WriteFrame(stream, ErrorBody("Request frame too large"), settings.read_timeout, ec);
      break;
    }
    payload.resize(length);
    stream.expires_after(settings.read_timeout);
    co_await asio::async_read(stream, asio::buffer(payload), token);
    if (ec) break;

    ActiveRequest active(runtime);
    Reply reply;
    if (runtime.stopping) {
      reply = ErrorReply(Status::kUnavailable, "Server is stopping");
    } else {
      PendingCall call;
      call.options.stream_as_json = true;  // the frame is JSON: streams travel as byte arrays
      try {
        TcpRequest request = ParseTcpRequest(payload);
        call.method = runtime.dispatcher->Find(request.method);
        if (!call.method) throw CallError(Status::kNotFound, "Method not found: " + request.method);
        call.arguments = std::move(request.arguments);
      } catch (const CallError& e) {
        reply = ErrorReply(e.status(), e.what());
      }
      if (call.method) reply = co_await RunOnSession(runtime, session, call);
    }
    co_await WriteFrame(stream, reply.body, settings.read_timeout, ec);
    if (ec || runtime.stopping) break;
    if (payload.capacity() > 64 * 1024) std::string().swap(payload);
  }
  runtime.sessions->Remove(session);
  stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}

}  // namespace remote
