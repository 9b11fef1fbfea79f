// Blocking clients of both transports: the `syncserver call` command and the tests use them.
// Each object owns one connection and is used by one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace remote {

// Percent-encodes everything but unreserved characters (RFC 3986).
std::string UrlEncode(std::string_view text);

// "/datasnap/rest/TServerMethods1/<method>/<arg>/..." with every part URL-encoded, and a final
// "/" when the last argument is empty (one trailing "/" ends the path without an argument).
std::string RestTarget(std::string_view method, const std::vector<std::string>& arguments);

// What a client sends besides its calls: HTTP Basic credentials (in the TCP transport's first
// frame), and for HTTP whether to speak TLS, trusting the certificates of `ca_file` (PEM; empty:
// the system's) and checking the server's name.
struct ClientOptions {
  std::string user = {};  // none sent when empty
  std::string password = {};
  bool tls = false;
  std::string ca_file = {};
};

struct HttpReply {
  int status = 0;
  std::string content_type;
  std::string pragma;            // the Pragma header, empty when absent
  std::string www_authenticate;  // the WWW-Authenticate header, empty when absent
  bool keep_alive = false;
  std::string body;
};

class HttpClient {
 public:
  // Connects at once; throws boost::system::system_error when it cannot.
  HttpClient(const std::string& host, uint16_t port, const ClientOptions& options = {});
  ~HttpClient();

  // Sends one request on the kept-alive connection. `pragma` is sent when not empty.
  HttpReply Send(std::string_view verb, std::string_view target, std::string_view body = {},
                 std::string_view pragma = {});

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class TcpClient {
 public:
  TcpClient(const std::string& host, uint16_t port, const ClientOptions& options = {});
  ~TcpClient();

  // Sends one frame and reads the reply frame's payload.
  std::string Send(std::string_view payload);
  // {"method": method, "params": [texts...]}, with "user" and "password" in the first frame
  // when the options name a user.
  std::string Call(std::string_view method, const std::vector<std::string>& arguments);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace remote
