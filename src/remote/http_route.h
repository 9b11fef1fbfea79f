// Paths of the HTTP transport that are not remote methods (the metrics, the status page, a
// health check): a small table of paths, each answered by a handler, looked up before the
// remote-method path. Handlers are pure functions of the request.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace remote {

struct HttpRequestView {
  std::string_view method;  // "GET", "POST", ...
  std::string_view path;    // the target before '?'
  std::string_view query;   // after '?', without it
  std::string_view body;
  std::string_view cookie;   // the Cookie header
  std::string_view address;  // the client's address
  bool secure = false;       // the request came over TLS
};

struct HttpAnswer {
  int status = 200;
  std::string content_type = "text/plain; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // added as they are
};

struct HttpRoute {
  // Answers `path` itself and, with `subpaths`, every path under "<path>/".
  std::string path;
  bool subpaths = false;
  // A handler that may wait (hashing a password, reading a file) runs on a worker thread; one
  // that cannot runs on the network thread. Must be thread-safe and must not throw.
  bool may_block = false;
  std::function<HttpAnswer(const HttpRequestView&)> handler;
  // With authentication on, a route asks for an account's credentials as a remote method does,
  // unless it has a login of its own.
  bool own_login = false;
};

using HttpRoutes = std::vector<HttpRoute>;

// The route answering `path`, or nullptr (the request is then a remote-method call).
inline const HttpRoute* FindRoute(const HttpRoutes& routes, std::string_view path) {
  for (const HttpRoute& route : routes) {
    if (path == route.path) return &route;
    if (route.subpaths && path.size() > route.path.size() && path.starts_with(route.path) &&
        path[route.path.size()] == '/') {
      return &route;
    }
  }
  return nullptr;
}

}  // namespace remote
