// The paths balancers and service managers poll, answered without a session or credentials and
// never by a remote method:
//   GET /health (liveness): 200 {"status":"ok"} while the server serves, 503
//     {"status":"stopping"} once it drains. It asks nothing of the database.
//   GET /ready (readiness): 200 while the server serves and a call could reach the database;
//     503 while it starts, stops or cannot, so that a balancer sends new sessions elsewhere.
//     The body says which: {"status":"ok","database":"ok"}. The probe borrows a connection as
//     a call does and runs a trivial statement; one that does not answer within
//     Settings::ready_time_limit is reported as "timeout".
#pragma once

#include <functional>
#include <string_view>

namespace remote {

inline constexpr std::string_view kHealthPath = "/health";
inline constexpr std::string_view kReadyPath = "/ready";

// What a probe found; kStarting while start-up has not yet proved the database.
enum class DatabaseState { kStarting, kReachable, kUnreachable };

// Asks the database. May block; must not throw. The server runs it on a worker thread, at most
// one at a time.
using DatabaseProbe = std::function<DatabaseState()>;

enum class HealthPath { kNone, kLiveness, kReadiness };

// Which of the two paths a request target names (a query string is ignored).
HealthPath HealthPathOf(std::string_view target);

}  // namespace remote
