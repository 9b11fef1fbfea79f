// Limits and sizes of the transports, each with the default the server runs with.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "remote/access.h"
#include "remote/browser_guard.h"

namespace remote {

struct Settings {
  // Largest request body (HTTP) or frame (TCP); uploads carry photos as Base64 text.
  size_t max_body_bytes = 64u * 1024 * 1024;
  // Bytes of all request bodies and frames being received or run at once; a request that would
  // go beyond it is answered 503 and its connection closed. At least max_body_bytes.
  size_t max_body_bytes_in_flight = 256u * 1024 * 1024;
  // The part of it the requests from one client address may hold at once; 0 takes half of
  // max_body_bytes_in_flight (at least max_body_bytes), so one slow client cannot hold it all.
  size_t max_body_bytes_in_flight_per_address = 0;
  // Largest HTTP request line plus headers.
  size_t max_header_bytes = 16u * 1024;
  // Time an HTTP keep-alive connection may wait for the first byte of its next request.
  std::chrono::milliseconds idle_timeout{120'000};
  // Time to receive the rest of a request line and headers once their first byte arrived.
  std::chrono::milliseconds header_timeout{20'000};
  // Longest silence while a body (HTTP) or the rest of a frame (TCP) arrives; from then on the
  // body must also have averaged body_min_rate bytes per second since it began.
  std::chrono::milliseconds body_idle_timeout{30'000};
  size_t body_min_rate = 1024;
  // Time to send a reply.
  std::chrono::milliseconds write_timeout{60'000};
  // Time a TCP connection may wait for its next frame.
  std::chrono::milliseconds tcp_idle_timeout{300'000};
  // Open connections of both transports together, and from one client address; further ones are
  // closed on accept.
  size_t max_connections = 1024;
  size_t max_connections_per_address = 256;
  // Live sessions (HTTP sessions plus TCP connections that made a call). A new session beyond
  // max_sessions ends the least recently used idle HTTP session; one beyond
  // max_sessions_per_address (sessions begun from one client address) is refused.
  size_t max_sessions = 1000;
  size_t max_sessions_per_address = 250;
  // Threads that run the calls that may block; the network threads run only those that cannot.
  size_t worker_threads = 8;
  // Threads that serve the sockets.
  size_t network_threads = 1;
  // An HTTP session ends after this long without a request; a TCP session lives as long as its
  // connection.
  std::chrono::milliseconds session_expiry{1'200'000};
  // Appended to every session identifier after a '.', so that a balancer in front of several
  // servers sends each session's requests to the server that holds it. Empty: plain identifiers.
  std::string session_route;
  // HTTPS: with both PEM files named, the HTTP transport speaks only TLS (1.2 or later).
  std::string tls_certificate_file;
  std::string tls_private_key_file;
  // Longest a readiness request (GET /ready) waits for its database probe.
  std::chrono::milliseconds ready_time_limit{2'000};
  // Allowed client addresses and the accounts that may call (access.h).
  AccessSettings access;
  // Receives one line per call that failed (answered 500, or did not do its work) naming the
  // method, the session and the account.
  std::function<void(const std::string&)> call_log;
  // Which browser pages may call (browser_guard.h).
  BrowserRules browser;
};

}  // namespace remote
