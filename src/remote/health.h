// The health path balancers and service managers poll: GET /health, answered without a session
// or credentials, and never by a remote method. 200 while the server serves and its database
// answers; 503 while it starts, stops or has lost its database, so that a balancer sends new
// sessions elsewhere. The body says which: {"status":"ok","database":"ok"}.
#pragma once

#include <functional>
#include <string_view>

namespace remote {

inline constexpr std::string_view kHealthPath = "/health";

// What a probe found; kStarting while start-up has not yet proved the database.
enum class DatabaseState { kStarting, kReachable, kUnreachable };

// Asks the database. May block; must not throw. The server runs it on a worker thread, at most
// one at a time.
using DatabaseProbe = std::function<DatabaseState()>;

// True for a request target naming the health path (a query string is ignored).
bool IsHealthTarget(std::string_view target);

}  // namespace remote
