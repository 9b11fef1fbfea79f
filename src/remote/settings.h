// Limits and sizes of the transports, each with the default the server runs with.
#pragma once

#include <chrono>
#include <cstddef>

namespace remote {

struct Settings {
  // Largest request body (HTTP) or frame (TCP); uploads carry photos as Base64 text.
  size_t max_body_bytes = 64u * 1024 * 1024;
  // Largest HTTP request line plus headers.
  size_t max_header_bytes = 16u * 1024;
  // Time to receive a whole request once its first byte arrived, and to send a reply.
  std::chrono::milliseconds read_timeout{60'000};
  // Time an HTTP keep-alive connection may wait for its next request.
  std::chrono::milliseconds idle_timeout{120'000};
  // Open connections of both transports together; further ones are closed on accept.
  size_t max_connections = 1024;
  // Live sessions (HTTP sessions plus TCP connections); a new one beyond it is refused.
  size_t max_sessions = 10'000;
  // Threads that run the calls; the network threads never run a method.
  size_t worker_threads = 16;
  // Threads that serve the sockets.
  size_t network_threads = 1;
  // An HTTP session ends after this long without a request; a TCP session lives as long as its
  // connection, which is closed after this long without a frame.
  std::chrono::milliseconds session_expiry{1'200'000};
};

}  // namespace remote
