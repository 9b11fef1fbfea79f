// The status page and API explorer under /status, for the people who run the server: uptime,
// version, database, sessions, calls and errors per method, the last log lines, and every
// remote method of the catalogue with its parameters, callable from the page. Off unless the
// setting LOGIN_STATUS holds a login.
//
// Paths (all under /status):
//   GET  /status, /status/<file>  the page's files, served from the binary (no login needed:
//                                 they hold no data)
//   POST /status/login            {"user":..., "password":...} -> 204 and a session cookie,
//                                 401 for a wrong login, 429 while another login is checked
//                                 or while the user name, or all logins, are held off after
//                                 failures (then with Retry-After)
//   POST /status/logout           ends the cookie's session
//   GET  /status/data             the figures above as JSON (401 without a valid cookie)
// The page calls the remote methods through the devices' own REST path.
//
// Thread-safe: Answer() runs on worker threads (the login's key derivation may take tens of
// milliseconds).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "infra/status_login.h"
#include "remote/call_stats.h"
#include "remote/dispatcher.h"
#include "remote/failure_holds.h"
#include "remote/http_route.h"

namespace infra {
class TDmDados;
}

namespace service {

struct StatusSources {
  const infra::TDmDados* dados = nullptr;  // must outlive the page
  std::shared_ptr<const remote::Dispatcher> dispatcher;
  std::shared_ptr<const remote::CallStats> stats;  // null when metrics are off
  std::function<size_t()> sessions;
  std::function<size_t()> connections;
};

class StatusPage {
 public:
  StatusPage(infra::StatusLogin login, StatusSources sources);

  remote::HttpAnswer Answer(const remote::HttpRequestView& request);

  // Page sessions live this long after the login; at most kMaxPageSessions at once (a new one
  // ends the oldest).
  static constexpr std::chrono::hours kPageSessionLife{8};
  static constexpr size_t kMaxPageSessions = 32;

 private:
  remote::HttpAnswer Login(const remote::HttpRequestView& request);
  bool LoggedIn(const remote::HttpRequestView& request);
  std::string DataJson() const;

  const infra::StatusLogin login_;
  const StatusSources sources_;
  const std::chrono::steady_clock::time_point started_;
  std::mutex login_mutex_;  // held while a login is checked
  std::mutex mutex_;        // guards page_sessions_ and the failure counts
  remote::FailureHolds by_user_{remote::HoldLimits{5}};
  remote::FailureHolds overall_{remote::HoldLimits{20}};
  std::unordered_map<std::string, std::chrono::steady_clock::time_point> page_sessions_;
};

}  // namespace service
