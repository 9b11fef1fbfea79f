/*
 * Blocking clients that each own one connection, opened in the constructor. HttpClient optionally
 * wraps its socket in a verified TLS stream, then sends keep-alive requests and parses the replies
 * into HttpReply, reusing one read buffer across calls. TcpClient writes length-prefixed frames
 * and reads one reply frame per call. Its Call() builds the JSON request and attaches the stored
 * credentials only to the first call.
 */
#include "remote/client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "remote/access.h"
#include "remote/json_writer.h"
#include "remote/tcp_frame.h"

namespace remote {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using asio::ip::tcp;

namespace {

// asio::connect tries each resolved endpoint in turn and throws when none accepts. no_delay turns
// off Nagle's algorithm so a small request leaves at once instead of waiting to be batched.
tcp::socket Connect(asio::io_context& io, const std::string& host, uint16_t port) {
  tcp::resolver resolver(io);
  tcp::socket socket(io);
  asio::connect(socket, resolver.resolve(host, std::to_string(port)));
  socket.set_option(tcp::no_delay(true));
  return socket;
}

}  // namespace

std::string UrlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    // Anything outside the unreserved set becomes %XX from the byte's two hex digits. For example,
    // "a b/" becomes "a%20b%2F", and the unsigned char keeps a byte like 0xC3 from indexing kHex
    // with a negative value.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::string RestTarget(std::string_view method, const std::vector<std::string>& arguments) {
  std::string target = "/datasnap/rest/TServerMethods1/" + UrlEncode(method);
  for (const auto& argument : arguments) target += "/" + UrlEncode(argument);
  // The server reads one trailing "/" as the end of the path, not as an empty argument.
  if (!arguments.empty() && arguments.back().empty()) target += '/';
  return target;
}

struct HttpClient::Impl {
  // io is declared before socket, and socket before tls, so each member is destroyed before the
  // one it refers to.
  asio::io_context io;
  tcp::socket socket{io};
  std::optional<asio::ssl::context> tls_context;
  std::optional<asio::ssl::stream<tcp::socket&>> tls;
  boost::beast::flat_buffer buffer;
  std::string host;
  std::string authorization;

  template <class Exchange>
  void OnStream(Exchange exchange) {
    if (tls) {
      exchange(*tls);
    } else {
      exchange(socket);
    }
  }
};

HttpClient::HttpClient(const std::string& host, uint16_t port, const ClientOptions& options)
    : impl_(std::make_unique<Impl>()) {
  impl_->socket = Connect(impl_->io, host, port);
  // The Host header carries the port as well as the name.
  impl_->host = host + ":" + std::to_string(port);
  if (!options.user.empty()) {
    impl_->authorization = BasicAuthorization(options.user, options.password);
  }
  if (options.tls) {
    auto& context = impl_->tls_context.emplace(asio::ssl::context::tls_client);
    if (options.ca_file.empty()) {
      context.set_default_verify_paths();
    } else {
      context.load_verify_file(options.ca_file);
    }
    // With verify_peer the handshake fails on a certificate that does not chain to the trusted
    // roots.
    context.set_verify_mode(asio::ssl::verify_peer);
    auto& stream = impl_->tls.emplace(impl_->socket, context);
    // The certificate's names must match `host`, and the SNI name lets a server holding several
    // certificates present the right one.
    stream.set_verify_callback(asio::ssl::host_name_verification(host));
    SSL_set_tlsext_host_name(stream.native_handle(), host.c_str());
    // Throws on a failed handshake, so a constructed client is always ready to send.
    stream.handshake(asio::ssl::stream_base::client);
  }
  // Beast sizes each read by the buffer's free capacity (at least 512 bytes); an empty buffer
  // would read a large reply 512 bytes per system call.
  impl_->buffer.reserve(64 * 1024);
}

HttpClient::~HttpClient() = default;

HttpReply HttpClient::Send(std::string_view verb, std::string_view target, std::string_view body,
                           std::string_view pragma) {
  http::request<http::string_body> request{http::string_to_verb(verb), target, 11};
  request.set(http::field::host, impl_->host);
  request.keep_alive(true);
  if (!pragma.empty()) request.set(http::field::pragma, pragma);
  if (!impl_->authorization.empty()) request.set(http::field::authorization, impl_->authorization);
  if (!body.empty()) {
    request.set(http::field::content_type, "application/json");
    request.body() = std::string(body);
  }
  request.prepare_payload();
  http::response_parser<http::string_body> parser;
  // Lifts the parser's default body limit so a reply of any size is read whole.
  parser.body_limit(std::numeric_limits<std::uint64_t>::max());
  impl_->OnStream([&](auto& stream) {
    http::write(stream, request);
    // Bytes read past this reply stay in the shared buffer and are parsed first by the next
    // Send().
    http::read(stream, impl_->buffer, parser);
  });
  auto& response = parser.get();
  HttpReply reply;
  reply.status = static_cast<int>(response.result_int());
  reply.content_type = std::string(response[http::field::content_type]);
  reply.pragma = std::string(response[http::field::pragma]);
  reply.www_authenticate = std::string(response[http::field::www_authenticate]);
  reply.keep_alive = response.keep_alive();
  reply.body = std::move(response.body());
  return reply;
}

struct TcpClient::Impl {
  asio::io_context io;
  tcp::socket socket{io};
  std::optional<Credentials> credentials;  // sent with the next call, then dropped
};

TcpClient::TcpClient(const std::string& host, uint16_t port, const ClientOptions& options)
    : impl_(std::make_unique<Impl>()) {
  impl_->socket = Connect(impl_->io, host, port);
  if (!options.user.empty()) impl_->credentials = Credentials{options.user, options.password};
}

TcpClient::~TcpClient() = default;

std::string TcpClient::Send(std::string_view payload) {
  auto header = FrameHeader(static_cast<uint32_t>(payload.size()));
  std::array<asio::const_buffer, 2> buffers{asio::buffer(header), asio::buffer(payload)};
  asio::write(impl_->socket, buffers);
  // The reply's length prefix is read into the same array that carried the request's prefix.
  asio::read(impl_->socket, asio::buffer(header));
  std::string reply(FrameLength(header), '\0');
  // An empty payload makes this read return at once without touching the socket.
  asio::read(impl_->socket, asio::buffer(reply));
  return reply;
}

std::string TcpClient::Call(std::string_view method, const std::vector<std::string>& arguments) {
  std::string payload = "{\"method\":";
  AppendJsonString(payload, method);
  payload += ",\"params\":[";
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i) payload += ',';
    AppendJsonString(payload, arguments[i]);
  }
  payload += "]";
  // Credentials ride only on the first frame. For example, the first Call("Echo", {"a"}) sends
  // method, params, user and password, and every later call sends method and params only.
  if (impl_->credentials) {
    payload += ",\"user\":";
    AppendJsonString(payload, impl_->credentials->user);
    payload += ",\"password\":";
    AppendJsonString(payload, impl_->credentials->password);
    impl_->credentials.reset();
  }
  payload += "}";
  return Send(payload);
}

}  // namespace remote
